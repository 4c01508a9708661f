// The tray icon on a real X server: with an X11 tray host (trayer) the icon
// appears when there is a task and changes colour with the tasks' state;
// without a host the window comes up by itself and quitting ends it. Each
// case runs this test program again inside its own Xvfb session.

#include "TaskManagerFixture.h"

#include "KMessage.h"
#include "TestWait.h"
#include "XvfbSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

using namespace taskmgrtest;
using D = CBackgroundTaskDialog;
using xvfbtest::InSession;
using xvfbtest::RunInXvfb;

namespace {

// The average colour of the screen where the icon sits.
QColor Average(const QRect& at)
{
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

bool BalloonShown()
{
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qstrcmp(top->metaObject()->className(), "QBalloonTip") == 0)
            return true;
    return false;
}

} // namespace

class TrayHostTest : public TaskManagerFixture {
protected:
    void SetUp() override
    {
        TaskManagerFixture::SetUp();
        Gadra::CTrayIcon::SetTrayAvailableForTesting(-1); // the platform decides here
    }
    // Processes events until done holds; false after the time.
    static bool Wait(const std::function<bool()>& done, int ms = 10000) { return WaitFor(done, ms); }
};

TEST_F(TrayHostTest, TheIconAppearsAndChangesInATrayHost)
{
    RunInXvfb("TrayHostTest", "IconInsideTheTrayHost",
              QStringLiteral("trayer --edge top --align right --widthtype pixel --width 96 --heighttype pixel "
                             "--height 32 --transparent false --tint 0xffffff & sleep 1"),
              {QStringLiteral("trayer")});
}

TEST_F(TrayHostTest, WithoutATrayHostTheWindowComesUpAndQuitEnds)
{
    RunInXvfb("TrayHostTest", "WindowWithoutATrayHost");
}

TEST_F(TrayHostTest, IconInsideTheTrayHost)
{
    if (!InSession("IconInsideTheTrayHost"))
        GTEST_SKIP() << "runs inside the Xvfb session of TheIconAppearsAndChangesInATrayHost";
    ASSERT_TRUE(Wait([] { return Gadra::CTrayIcon::IsTrayAvailable(); })) << "trayer did not come up";
    StartUserService();
    SetPreferences(true, true, false);
    D& d = Open(RM_User);
    ASSERT_TRUE(d.UsesTray());
    QSystemTrayIcon* tray = d.GetTrayIcon().GetSystemTrayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->isVisible()) << "no task, no icon";

    Workload(
        QStringLiteral("tray"), 1,
        {QStringLiteral("--pages"), QStringLiteral("2000"), QStringLiteral("--page-millis"), QStringLiteral("100")});
    ASSERT_TRUE(RefreshUntil([&] { return d.GetTrayState() == D::TRAY_WORKING; }));
    ASSERT_TRUE(Wait([&] { return tray->isVisible() && tray->geometry().width() > 4; })) << "not embedded";
    ASSERT_TRUE(Wait([&] {
        const QColor c = Average(tray->geometry());
        return c.blue() > c.red() + 40;
    })) << "the working icon is blue";
    EXPECT_FALSE(d.IsWindowVisible()) << "user mode stays in the tray";

    // The start balloon is Qt's own window here; its five seconds over, it goes.
    ASSERT_TRUE(Wait([] { return BalloonShown(); })) << "no balloon on screen";
    clock.now = clock.now + KObj::CTimeSpan(D::BalloonLifetime);
    d.Refresh();
    EXPECT_TRUE(Wait([] { return !BalloonShown(); })) << "the balloon stayed";

    Workload(QStringLiteral("failing"), 1,
             {QStringLiteral("--pages"), QStringLiteral("2"), QStringLiteral("--outcome"), QStringLiteral("fail")});
    ASSERT_TRUE(RefreshUntil([&] { return d.GetTrayState() == D::TRAY_ERRORS; }));
    ASSERT_TRUE(Wait([&] {
        const QColor c = Average(tray->geometry());
        return c.red() > c.blue() + 40;
    })) << "the errors icon is red";

    // A double click on the icon brings the window up.
    d.OnTrayNotify(D::TRAY_ICON_ID, Gadra::TN_LBUTTONDBLCLK);
    EXPECT_TRUE(Wait([&] { return d.IsWindowVisible(); }));
}

TEST_F(TrayHostTest, WindowWithoutATrayHost)
{
    if (!InSession("WindowWithoutATrayHost"))
        GTEST_SKIP() << "runs inside the Xvfb session of WithoutATrayHostTheWindowComesUpAndQuitEnds";
    EXPECT_FALSE(Gadra::CTrayIcon::IsTrayAvailable());
    StartUserService();
    D& d = Open(RM_User);
    EXPECT_FALSE(d.UsesTray());
    bool shown = false;
    QTimer::singleShot(200, d.GetWidget(), [&] {
        shown = d.IsWindowVisible();
        d.OnCancel();
        prompts.Answer(Gadra::IDYES);
        d.OnQuit();
    });
    QTimer::singleShot(20000, d.GetWidget(), [&] { d.EndModalLoop(99); });
    EXPECT_EQ(d.DoModal(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompts.GetCount(), 1);
}
