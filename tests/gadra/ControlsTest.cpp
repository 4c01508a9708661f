// Controls: the tree's order, images and notifications; the combo box and
// list box notifications going to their parent; help for a missing file.

#include "GadraFixture.h"
#include "KBlocking.h"

#include "CCheckListBox.h"
#include "CComboBox.h"
#include "CDialog.h"
#include "CHtmlHelp.h"
#include "CTrayIcon.h"
#include "CTreeCtrl.h"
#include "KMessage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <thread>

namespace GadraTest {

namespace {

// Works the control wrappers through the Qt widgets behind them and checks what they report.
// Notifications take different paths: the test tree handles its own through NotifyReflect, while
// combo box and list box codes go to the message map of the parent window or dialog, matched by
// control id. The tray icon calls a virtual method of its owner, and help goes through a
// replaceable launcher. Handlers write to logs, which the tests compare to tell a user's action
// from a change made by the program.
class CTestTree : public CTreeCtrl {
public:
    const CMessageMap* GetMessageMap() const override
    {
        static const CMessageMap map = CMessageMap(CTreeCtrl::GetMessageMap())
                                           .NotifyReflect(TVN_SELCHANGED, &CTestTree::OnSelChanged)
                                           .NotifyReflect(NM_RCLICK, &CTestTree::OnRightClick);
        return &map;
    }
    // Reads the selection back from the tree, so the new item must already be selected when the
    // notification arrives.
    void OnSelChanged() { log.append(QStringLiteral("selected ") + GetItemText(GetSelectedItem())); }
    void OnRightClick()
    {
        // The notification brings no position. The message position is in screen coordinates,
        // while HitTest expects the tree's own, so it has to be mapped first.
        const QPoint client = GetTreeWidget()->mapFromGlobal(GadraGetMessagePos());
        HTREEITEM hit = HitTest(client);
        log.append(hit ? QStringLiteral("right ") + GetItemText(hit) : QStringLiteral("right nothing"));
    }
    QStringList log;
};

class CParentWnd : public CWnd {
public:
    const CMessageMap* GetMessageMap() const override
    {
        // An entry matches on code and control id together: 1013 appears twice, and the code
        // decides between OnListChange and OnCheckChange.
        static const CMessageMap map = CMessageMap(CWnd::GetMessageMap())
                                           .Notify(CBN_SELCHANGE, 1026, &CParentWnd::OnComboChange)
                                           .Notify(LBN_SELCHANGE, 1013, &CParentWnd::OnListChange)
                                           .Notify(CLBN_CHKCHANGE, 1013, &CParentWnd::OnCheckChange);
        return &map;
    }
    void OnComboChange() { log.append(QStringLiteral("combo")); }
    void OnListChange() { log.append(QStringLiteral("list")); }
    void OnCheckChange() { log.append(QStringLiteral("check")); }
    QStringList log;
};

class ControlsTest : public GadraFixture {
protected:
    void SetUp() override
    {
        auto* widget = new QWidget;
        // Large enough to hold the 300 by 280 tree in full, so that its rows and the empty space
        // below them can both be clicked.
        widget->resize(400, 300);
        parent.Attach(widget, true);
    }
    CParentWnd parent;
};

TEST_F(ControlsTest, TreeOrderImagesAndReflectedNotifications)
{
    CTestTree tree;
    ASSERT_TRUE(tree.Create(parent, QRect(0, 0, 300, 280), WS_CHILD | WS_VISIBLE | TVS_LINESATROOT, 0));
    CImageList images;
    ASSERT_TRUE(images.LoadBitmap(QStringLiteral("TEST_STRIP")));
    EXPECT_EQ(images.GetImageCount(), 2);
    tree.SetImageList(images);

    HTREEITEM root = tree.InsertItem(QStringLiteral("Root"), 1, 1);
    // The order grows step by step: beta; then Alpha sorted in before it; then "first" put at the
    // front regardless of its text; then "after beta" directly behind the beta handle.
    HTREEITEM beta = tree.InsertItem(QStringLiteral("beta"), 0, 0, root, TVI_SORT);
    tree.InsertItem(QStringLiteral("Alpha"), 0, 0, root, TVI_SORT);
    tree.InsertItem(QStringLiteral("first"), 0, 0, root, TVI_FIRST);
    tree.InsertItem(QStringLiteral("after beta"), 0, 0, root, beta);
    QStringList order;
    for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child))
        order.append(tree.GetItemText(child));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                                  QStringLiteral("after beta")}));
    // insertAfter must be a child of the parent.
    EXPECT_EQ(tree.InsertItem(QStringLiteral("bad"), 0, 0, beta, tree.GetChildItem(root)), nullptr);
    tree.SetItemData(beta, 42);
    EXPECT_EQ(tree.GetItemData(beta), 42);
    // -1 is no valid image index, so a getter that returned true without writing its result would
    // fail the check on image.
    int image = -1, selected = -1;
    tree.SetItemImage(beta, 1, 1);
    ASSERT_TRUE(tree.GetItemImage(beta, image, selected));
    EXPECT_EQ(image, 1);

    tree.Expand(root);
    // Selecting from code does notify the tree, unlike the combo box below. The single log entry
    // also shows that inserting and expanding sent no selection change.
    tree.SelectItem(beta);
    EXPECT_EQ(tree.log, QStringList{QStringLiteral("selected beta")});

    parent.ShowWindow(SW_SHOW);
    // The rows must be laid out before their rectangles are read and clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    QWidget* viewport = tree.GetTreeWidget()->viewport();
    // visualItemRect() answers in viewport coordinates, so the clicks go to the viewport and not
    // to the tree widget around it.
    const QRect rootRect = tree.GetTreeWidget()->visualItemRect(root);
    tree.log.clear();
    QTest::mouseClick(viewport, Qt::RightButton, {}, rootRect.center());
    // Five rows are showing, the root and four children, so a point 5 pixels above the bottom of
    // the viewport lies below the last one and hits no item.
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(10, viewport->height() - 5));
    EXPECT_EQ(tree.log, (QStringList{QStringLiteral("right Root"), QStringLiteral("right nothing")}));
    // A right click does not move the selection by itself.
    EXPECT_EQ(tree.GetSelectedItem(), beta);
}

TEST_F(ControlsTest, ComboSelectionByTheUserNotifiesTheParent)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(parent, QRect(0, 0, 40, 100), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 1026));
    // Item texts equal their indexes, 0 to 64, which gives 65 items and lets the search for "12"
    // below expect index 12.
    for (int i = 0; i <= 64; ++i)
        combo.AddString(QString::number(i));
    EXPECT_EQ(combo.GetCount(), 65);
    // A plain QComboBox selects the first item it is given; this wrapper has to keep the selection
    // empty until someone makes one.
    EXPECT_EQ(combo.GetCurSel(), -1);
    combo.SetCurSel(5);
    combo.SetItemData(5, 500);
    EXPECT_EQ(combo.GetItemData(5), 500);
    EXPECT_TRUE(parent.log.isEmpty()); // the program's own change is quiet
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so emitting it
    // stands for a pick from the list.
    emit combo.GetComboBox()->activated(7);
    EXPECT_EQ(parent.log, QStringList{QStringLiteral("combo")});
    combo.SetCurSel(-1);
    EXPECT_EQ(combo.GetComboBox()->currentText(), QString());
    EXPECT_EQ(combo.FindStringExact(0, QStringLiteral("12")), 12);
}

TEST_F(ControlsTest, CheckListBoxNotifiesUserChangesOnly)
{
    CCheckListBox list;
    ASSERT_TRUE(list.Create(parent, QRect(0, 0, 200, 200), WS_CHILD | WS_VISIBLE, 1013));
    list.AddString(QStringLiteral("one"));
    list.AddString(QStringLiteral("two"));
    list.SetCheck(1, BST_CHECKED);
    list.SetCurSel(0);
    EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
    EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED);
    EXPECT_TRUE(parent.log.isEmpty());
    // Changes made directly on the Qt widget bypass the wrapper's setters and so count as the
    // user's. Row 0 is already current, so row 1 is needed for a real selection change.
    list.GetListWidget()->item(0)->setCheckState(Qt::Checked);
    list.GetListWidget()->setCurrentRow(1);
    EXPECT_EQ(parent.log, (QStringList{QStringLiteral("check"), QStringLiteral("list")}));
}

TEST_F(ControlsTest, HelpSaysWhenTheFileIsMissingAndOpensItOtherwise)
{
    QTemporaryDir dir;
    QUrl opened;
    CUnicodeString openedTopic;
    // Replaces the viewer with a recorder, so no window opens. SetLauncher returns the former
    // launcher, which is kept for the end of the test.
    CHtmlHelp::TLauncher previous = CHtmlHelp::SetLauncher([&](const QUrl& url, const CUnicodeString& topic) {
        opened = url;
        openedTopic = topic;
        return true;
    });
    CHtmlHelp help;
    // The program names the .chm; its compiled Qt help file is what is read.
    help.SetHelpFile(dir.filePath(QStringLiteral("Help1033.chm")));
    const QString path = dir.filePath(QStringLiteral("Help1033.qch"));
    EXPECT_EQ(help.GetViewerFile(), path);
    EXPECT_EQ(CHtmlHelp::GetCurrent(), &help);
    // With no file the call returns false, shows one error box naming the .qch path, and does not
    // reach the launcher, so opened stays empty.
    EXPECT_FALSE(help.ShowTopic(&parent, QStringLiteral("Architecture/ProcServer")));
    ASSERT_EQ(prompts.GetCount(), 1);
    EXPECT_EQ(prompts.Last().text, KObj::CMessage("MSG_GADRA_HELP_FILE_MISSING", path).GetText());
    // The flags also carry button bits; the mask leaves just the icon to compare.
    EXPECT_EQ(prompts.Last().flags & MB_ICONMASK, unsigned(MB_ICONERROR));
    EXPECT_TRUE(opened.isEmpty());

    // An empty file is enough: the help object looks for its presence and leaves the content to
    // the viewer.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(help.ShowTopic(&parent, QStringLiteral("Architecture/ProcServer")));
    EXPECT_EQ(opened, QUrl::fromLocalFile(path));
    EXPECT_EQ(openedTopic, QStringLiteral("Architecture/ProcServer"));
    // The launcher is static and its lambda refers to locals of this test, so it must be replaced
    // before they go out of scope.
    CHtmlHelp::SetLauncher(previous);
}

class CListDialog : public CDialog {
public:
    const CMessageMap* GetMessageMap() const override
    {
        static const CMessageMap map = CMessageMap(CDialog::GetMessageMap())
                                           .Notify(LBN_SELCHANGE, 1013, &CListDialog::OnSelChange)
                                           .Notify(EN_CHANGE, 1015, &CListDialog::OnNameChange)
                                           .Command(1014, &CListDialog::OnAdd);
        return &map;
    }
    bool OnInitDialog() override
    {
        // 1013 is a list box and attaches; 1014 is a push button, so a combo box must refuse it.
        // Both results start at the opposite value, so a call that did not happen would show up.
        attached = names.AttachToDlgItem(*this, 1013);
        wrongKind = combo.AttachToDlgItem(*this, 1014);
        return CDialog::OnInitDialog();
    }
    void OnSelChange() { log.append(QStringLiteral("selection")); }
    void OnNameChange() { log.append(QStringLiteral("name")); }
    // The count is read before adding, so two clicks give "added 0" and "added 1".
    void OnAdd() { names.AddString(QStringLiteral("added %1").arg(names.GetCount())); }

    CListBox names;
    CComboBox combo;
    bool attached = false;
    bool wrongKind = true;
    QStringList log;
};

TEST_F(ControlsTest, ControlAttachedToADialogItemNotifiesTheDialogOnce)
{
    CListDialog dialog;
    ASSERT_TRUE(dialog.Create(QStringLiteral("TEST_LIST_DIALOG")));
    EXPECT_TRUE(dialog.attached);
    EXPECT_FALSE(dialog.wrongKind);
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1014))->click();
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1014))->click();
    EXPECT_EQ(dialog.names.GetCount(), 2);
    EXPECT_TRUE(dialog.log.isEmpty()); // the program's own additions are quiet
    // Row 1 exists because of the two clicks above. One entry in the log means that the attached
    // wrapper and the dialog's own wiring do not both report the same change.
    dialog.names.GetListWidget()->setCurrentRow(1);
    qobject_cast<QLineEdit*>(dialog.GetDlgItem(1015))->setText(QStringLiteral("x"));
    EXPECT_EQ(dialog.log, (QStringList{QStringLiteral("selection"), QStringLiteral("name")}));
}

class CTrayOwner : public CWnd {
public:
    void OnTrayNotify(int trayId, unsigned event) override
    {
        // Recorded before the throw, so the double click is in the list although its handler
        // fails. The exception must be caught before it leaves the signal, since Qt does not
        // support exceptions passing through emit; it ends up in app.exceptions.
        events.append({trayId, event});
        if (event == TN_LBUTTONDBLCLK)
            throw KObj::CException(QStringLiteral("tray handler failed"));
    }
    KObj::CArray<std::pair<int, unsigned>> events;
};

TEST_F(ControlsTest, TrayIconKeepsItsStateAndNotifiesItsOwner)
{
    CTrayOwner owner;
    owner.Attach(new QWidget, true);
    CTrayIcon tray;
    CIcon icon;
    ASSERT_TRUE(tray.Create(owner, 7, icon, QStringLiteral("Idle")));
    EXPECT_FALSE(tray.IsShown());
    // A balloon for a hidden icon is dropped, not queued: the count below is 1 and not 2.
    tray.ShowBalloon(QStringLiteral("ignored"), QStringLiteral("before show"), 1000, NIIF_INFO);
    tray.Show(true);
    tray.ShowBalloon(QStringLiteral("Task finished"), QStringLiteral("Docuvane"), 5000, NIIF_WARNING);
    EXPECT_TRUE(tray.IsShown());
    EXPECT_TRUE(tray.IsBalloonShown());
    EXPECT_EQ(tray.GetBalloonText(), QStringLiteral("Task finished"));
    EXPECT_EQ(tray.GetBalloonIcon(), unsigned(NIIF_WARNING));
    EXPECT_EQ(tray.GetBalloonCount(), 1);
    tray.SetTip(QStringLiteral("Working"));
    EXPECT_EQ(tray.GetTip(), QStringLiteral("Working"));

    // A click on the balloon closes it and also reaches the owner, as the first of the two
    // expected events.
    emit tray.GetSystemTrayIcon()->messageClicked();
    EXPECT_FALSE(tray.IsBalloonShown());
    emit tray.GetSystemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(owner.events, (KObj::CArray<std::pair<int, unsigned>>{{7, TN_BALLOONUSERCLICK}, {7, TN_LBUTTONDBLCLK}}));
    EXPECT_EQ(app.exceptions, QStringList{QStringLiteral("tray handler failed")});
    // While the GUI thread waits for long work a click does nothing.
    const auto before = owner.events;
    // Atomic because the GUI thread sets it while the blocking work polls it from another thread.
    std::atomic<bool> clicked{false};
    // A zero timer needs a running event loop, and the next one runs inside RunBlocking, so the
    // click lands in the middle of the wait.
    QTimer::singleShot(0, [&] {
        emit tray.GetSystemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        clicked = true;
    });
    // A bound so that a broken runner fails the test instead of hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    KObj::RunBlocking([&] {
        while (!clicked && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Proves that the signal was really emitted during the wait; without it the unchanged event
    // list would prove nothing.
    EXPECT_TRUE(clicked);
    EXPECT_EQ(owner.events, before);
    tray.Show(false);
    EXPECT_FALSE(tray.IsShown());
}

} // namespace

} // namespace GadraTest
