// The enter-text dialog: OK's rules for both callers, OK refusing a text the
// rules reject, and the fixed height.

#include "DialogFixture.h"

#include "SizableEnterTextDlg.h"

namespace {

using Dlg = CSizableEnterTextDlg;

class EnterTextDlgTest : public DialogFixture {
protected:
    // Create must succeed before ShowWindow. The idle pass lets the dialog settle before a test
    // reads its controls.
    void Open(Dlg& dialog)
    {
        ASSERT_TRUE(dialog.Create(QString::fromLatin1(Dlg::resourceName)));
        dialog.ShowWindow(Gadra::SW_SHOW);
        app.RunIdle();
    }
};

// The last four fields are passed to the dialog's constructor in this order, after the caption and
// the prompt. The name only labels failures.
struct TCaller {
    const char* name;
    bool allowEmpty;
    const char* initial;
    bool allowUnchanged;
    bool requireUrl;
};
const TCaller addStation{"add station", false, "", true, false};
const TCaller changeAppServer{"change application server", true, "http://apps:8080", false, true};

TEST_F(EnterTextDlgTest, OkFollowsTheCallersRules)
{
    // The caller is held by reference, which works because both callers are namespace constants
    // that outlive the table.
    struct TCase {
        const TCaller& caller;
        QString text;
        bool okEnabled;
    };
    const TCase cases[] = {
        {addStation, {}, false},
        {addStation, QStringLiteral("   "), false},
        {addStation, QStringLiteral("ws-01"), true},
        {addStation, QStringLiteral("ftp://anything"), true},
        {changeAppServer, QStringLiteral("http://apps:8080"), false}, // unchanged
        {changeAppServer, {}, true},                                  // none
        {changeAppServer, QStringLiteral("ftp://apps"), false},
        {changeAppServer, QStringLiteral("apps:8080"), false},
        {changeAppServer, QStringLiteral("https://apps"), true},
        {changeAppServer, QStringLiteral("http://other"), true},
        {changeAppServer, QStringLiteral("http:/"), false},
    };
    for (const TCase& c : cases) {
        // A new dialog for each case keeps the text and the result of one case out of the next.
        Dlg dialog(QStringLiteral("Caption"), QStringLiteral("Prompt"), c.caller.allowEmpty,
                   QString::fromLatin1(c.caller.initial), c.caller.allowUnchanged, c.caller.requireUrl);
        Open(dialog);
        EXPECT_EQ(Edit(dialog, Dlg::IDC_TEXT)->text(), QString::fromLatin1(c.caller.initial));
        Type(dialog, Dlg::IDC_TEXT, c.text);
        EXPECT_EQ(dialog.IsDlgItemEnabled(Gadra::IDC_OK), c.okEnabled)
            << c.caller.name << ": '" << c.text.toStdString() << "'";
        // The command goes straight to the dialog because click() on a disabled button does
        // nothing. Sent this way, OK must refuse a bad text by itself, and the result then stays
        // 0.
        dialog.ExecuteCommand(Gadra::IDC_OK);
        EXPECT_EQ(dialog.GetResult(), c.okEnabled ? Gadra::IDC_OK : 0) << c.caller.name << ": " << c.text.toStdString();
        if (c.okEnabled) {
            EXPECT_EQ(dialog.GetEnteredText(), c.text.trimmed());
        }
    }
}

TEST_F(EnterTextDlgTest, CaptionPromptAndInitialFocus)
{
    Dlg dialog(QStringLiteral("Add Station"), QStringLiteral("Name:"), false, {}, true, false);
    Open(dialog);
    EXPECT_EQ(dialog.GetWindowText(), QStringLiteral("Add Station"));
    EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_PROMPT), QStringLiteral("Name:"));
    // QApplication::focusWidget() reports a widget only while a window of the application is
    // active, so the test waits for activation first.
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    EXPECT_EQ(QApplication::focusWidget(), Edit(dialog, Dlg::IDC_TEXT));
}

TEST_F(EnterTextDlgTest, WiderButNeverTaller)
{
    Dlg dialog(QStringLiteral("Caption"), QStringLiteral("Prompt"), false, {}, true, false);
    Open(dialog);
    QWidget* window = dialog.GetWidget();
    const QSize initial = window->size();
    // The minimum fixes both directions but the maximum only the height, so the width alone can
    // grow.
    EXPECT_EQ(window->minimumSize(), initial);
    EXPECT_EQ(window->maximumHeight(), initial.height());
    // These rectangles are copies taken before the resize and serve as the base for the
    // comparisons after it.
    const QRect edit = Edit(dialog, Dlg::IDC_TEXT)->geometry();
    const QRect ok = Button(dialog, Gadra::IDC_OK)->geometry();
    const QRect cancel = Button(dialog, Gadra::IDC_CANCEL)->geometry();
    const QRect grip = dialog.GetDlgItem(Dlg::IDC_SIZE_GRIP)->geometry();
    // The 100 extra pixels of height are cut off by the maximum height, and the 150 of width are
    // granted.
    window->resize(initial.width() + 150, initial.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(window->height(), initial.height());
    // adjusted(0, 0, 150, 0) moves only the right edge, so the edit stretches. The buttons and the
    // grip keep their size and shift right by the same 150.
    EXPECT_EQ(Edit(dialog, Dlg::IDC_TEXT)->geometry(), edit.adjusted(0, 0, 150, 0));
    EXPECT_EQ(Button(dialog, Gadra::IDC_OK)->geometry(), ok.translated(150, 0));
    EXPECT_EQ(Button(dialog, Gadra::IDC_CANCEL)->geometry(), cancel.translated(150, 0));
    EXPECT_EQ(dialog.GetDlgItem(Dlg::IDC_SIZE_GRIP)->geometry(), grip.translated(150, 0));
    // A request 50 below the initial width is held at the minimum.
    window->resize(initial.width() - 50, initial.height());
    EXPECT_EQ(window->width(), initial.width());
}

} // namespace
