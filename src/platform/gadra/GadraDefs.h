#pragma once
// Numbers the program passes to the window library: Windows-style message,
// notification, style and flag values, so that code written against the
// library reads like the resource and message tables it mirrors. Only the
// values the library looks at have an effect; the others are accepted and
// ignored.

#include "KTypes.h"

#include <cstdint>

class QWidget;

namespace Gadra {

using KObj::CUnicodeString;
using KObj::int32;
using KObj::uint32;

// Window messages, as seen by PreTranslateMessage and the exception handler.
enum : unsigned {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_SHOWWINDOW = 0x0018,
    WM_CLOSE = 0x0010,
    WM_GETMINMAXINFO = 0x0024,
    WM_NOTIFY = 0x004E,
    WM_CONTEXTMENU = 0x007B,
    WM_NCDESTROY = 0x0082,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_INITMENUPOPUP = 0x0117,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_IDLEUPDATECMDUI = 0x0363,
};

// Virtual keys (the ones PreTranslateMessage handlers test).
enum : unsigned {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_APPS = 0x5D,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

// Notification codes in message maps. Code 0 is a command (menu item,
// toolbar button, accelerator, button click); CN_UPDATE_COMMAND_UI marks an
// update handler.
enum : int {
    CN_COMMAND = 0,
    CN_UPDATE_COMMAND_UI = -1,
    BN_CLICKED = 0,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    CLBN_CHKCHANGE = 0x0028,
    EN_CHANGE = 0x0300,
    NM_CLICK = -2,
    NM_DBLCLK = -3,
    NM_RETURN = -4,
    NM_RCLICK = -5,
    NM_SETFOCUS = -7,
    TVN_SELCHANGED = -451,
    TVN_ITEMEXPANDED = -455,
};

// ShowWindow commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10
};

// Window styles (accepted for the record; Qt decides the look).
enum : uint32 {
    WS_OVERLAPPED = 0x00000000,
    WS_TABSTOP = 0x00010000,
    WS_GROUP = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000,
    WS_HSCROLL = 0x00100000,
    WS_VSCROLL = 0x00200000,
    WS_DLGFRAME = 0x00400000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
    WS_POPUP = 0x80000000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    WS_EX_CLIENTEDGE = 0x00000200,
    WS_EX_WINDOWEDGE = 0x00000100,
};

// Common control styles.
enum : uint32 {
    CCS_TOP = 0x0001,
    CCS_NORESIZE = 0x0004,
    CCS_NOPARENTALIGN = 0x0008,
    CCS_BOTTOM = 0x0003,
    CCS_NODIVIDER = 0x0040,
    SBARS_SIZEGRIP = 0x0100,
    SBARS_TOOLTIPS = 0x0800,
    TBSTYLE_TOOLTIPS = 0x0100,
    TBSTYLE_FLAT = 0x0800,
    RBS_TOOLTIPS = 0x0100,
    RBS_VARHEIGHT = 0x0200,
    RBS_BANDBORDERS = 0x0400,
    RBS_AUTOSIZE = 0x2000,
    RBS_DBLCLKTOGGLE = 0x8000,
    RBBS_BREAK = 0x0001,
    RBBS_VARIABLEHEIGHT = 0x0040,
    RBBS_GRIPPERALWAYS = 0x0080,
    RBBS_USECHEVRON = 0x0200,
    TVS_HASBUTTONS = 0x0001,
    TVS_HASLINES = 0x0002,
    TVS_LINESATROOT = 0x0004,
    TVS_SHOWSELALWAYS = 0x0020,
    CBS_DROPDOWN = 0x0002,
    CBS_DROPDOWNLIST = 0x0003,
    CBS_SORT = 0x0100,
    LBS_NOTIFY = 0x0001,
    LBS_SORT = 0x0002,
    LBS_MULTIPLESEL = 0x0008,
    LBS_EXTENDEDSEL = 0x0800,
};

// Menu flags.
enum : uint32 {
    MF_BYCOMMAND = 0x0000,
    MF_STRING = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
    MFT_RADIOCHECK = 0x0200,
};

// TrackPopupMenu flags.
enum : uint32 {
    TPM_LEFTALIGN = 0x0000,
    TPM_RIGHTBUTTON = 0x0002,
    TPM_NONOTIFY = 0x0080,
    TPM_RETURNCMD = 0x0100,
};

// Button states (check boxes, three-state boxes, radio buttons).
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// RedrawWindow flags.
enum : uint32 { RDW_INVALIDATE = 0x0001, RDW_ERASE = 0x0004, RDW_ALLCHILDREN = 0x0080, RDW_UPDATENOW = 0x0100 };

// SetIcon: the small or the big icon of a window.
enum : int { ICON_SMALL = 0, ICON_BIG = 1 };

// The command IDs of the standard dialog buttons.
enum : int { IDC_OK = 1, IDC_CANCEL = 2 };

// A message as PreTranslateMessage sees it. For key messages wParam is the
// virtual key (0 when the key has none) and qtKey the Qt key.
struct TMsg {
    unsigned message = WM_NULL;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    int qtKey = 0;
    unsigned modifiers = 0; // Qt::KeyboardModifiers
    QWidget* target = nullptr;
};

// Minimum and maximum tracking size of a resizable window.
struct TMinMaxInfo {
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    int maxTrackWidth = 16777215;
    int maxTrackHeight = 16777215;
};

} // namespace Gadra
