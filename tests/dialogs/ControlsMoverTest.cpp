// The controls mover keeps each control's distance to the right and bottom
// edges by moving or stretching it, and leaves everything alone while the
// client area is empty.

#include "ControlsMover.h"

#include "CWnd.h"
#include "KException.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ControlsMoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* dialog = new QWidget;
        dialog->resize(300, 200);
        wnd.Attach(dialog, true);
        Add(10, QRect(200, 10, 80, 24));  // a button in the top-right corner
        Add(11, QRect(10, 40, 180, 100)); // a list
        Add(12, QRect(10, 170, 100, 20)); // a note along the bottom
        Add(13, QRect(10, 10, 50, 20));   // a label that stays
    }
    void Add(int id, const QRect& rect)
    {
        auto* control = new QWidget(wnd.GetWidget());
        control->setGeometry(rect);
        Gadra::CWnd::SetControlId(control, id);
    }
    QRect Rect(int id) const { return wnd.GetDlgItem(id)->geometry(); }

    Gadra::CWnd wnd;
};

const TAnchorEntry table[] = {
    {10, AF_Right | AF_Top},
    {11, AF_Left | AF_Right | AF_Top | AF_Bottom},
    {12, AF_Left | AF_Bottom},
    {13, AF_Left | AF_Top},
    {0, 0},
};

TEST_F(ControlsMoverTest, AnchorsMoveAndStretch)
{
    ControlsMover mover(table, wnd);
    EXPECT_EQ(mover.GetControlCount(), 4);
    struct TCase {
        QSize size;
        QRect button, list, note;
    };
    const TCase cases[] = {
        {{400, 300}, {300, 10, 80, 24}, {10, 40, 280, 200}, {10, 270, 100, 20}},
        {{400, 200}, {300, 10, 80, 24}, {10, 40, 280, 100}, {10, 170, 100, 20}},
        {{250, 260}, {150, 10, 80, 24}, {10, 40, 130, 160}, {10, 230, 100, 20}},
        {{300, 200}, {200, 10, 80, 24}, {10, 40, 180, 100}, {10, 170, 100, 20}},
    };
    for (const TCase& c : cases) {
        wnd.GetWidget()->resize(c.size);
        mover.MoveControls();
        EXPECT_EQ(Rect(10), c.button) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(Rect(11), c.list) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(Rect(12), c.note) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(Rect(13), QRect(10, 10, 50, 20));
    }
}

TEST_F(ControlsMoverTest, EmptyClientAreaLeavesEverything)
{
    ControlsMover mover(table, wnd);
    wnd.GetWidget()->resize(400, 300);
    mover.MoveControls();
    const QRect list = Rect(11);
    for (const QSize size : {QSize(0, 0), QSize(400, 0), QSize(0, 300)}) {
        wnd.GetWidget()->resize(size);
        mover.MoveControls();
        EXPECT_EQ(Rect(11), list);
        EXPECT_EQ(Rect(10), QRect(300, 10, 80, 24));
    }
}

TEST_F(ControlsMoverTest, MissingControlOrWindowIsADefect)
{
    const TAnchorEntry missing[] = {{10, AF_Right}, {99, AF_Right}, {0, 0}};
    EXPECT_THROW(ControlsMover(missing, wnd), KObj::CInternalError);
    Gadra::CWnd noWindow;
    EXPECT_THROW(ControlsMover(table, noWindow), KObj::CInternalError);
    // A control that goes away after registration is a defect too.
    ControlsMover mover(table, wnd);
    delete wnd.GetDlgItem(12);
    EXPECT_THROW(mover.MoveControls(), KObj::CInternalError);
}

} // namespace
