// Data exchange: bounds, trimming, numbers, check boxes and three-state
// boxes, the texts of failures, and the quiet pass of DoUpdateUI.

#include "GadraFixture.h"

#include "CDataExchange.h"
#include "CDialog.h"
#include "KMessage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

namespace GadraTest {

namespace {

// Moves values between dialog controls and class members and checks both directions.
// DoDataExchange holds the one list of bindings: creating the dialog fills the controls from the
// members, and SaveData writes them back in the order listed. A failed save started by the program
// or by OK shows a box, while one run from DoUpdateUI on idle stays quiet. The modal tests run the
// same dialog class in its own event loop and check the result it ends with.
class CTestDialog : public CDialog {
public:
    void DoDataExchange(CDataExchange& dx) override
    {
        // The order of these calls is the order of validation. A save that prompts stops at the
        // first bad field, so later members keep their values; the quiet idle save goes on past
        // it. For text, 1 and 10 bound the length after trimming; for the number, 1 and 64 bound
        // the value.
        dx.Text(1001, name, 1, 10, TM_Both);
        dx.Number(1002, count, 1, 64);
        dx.Check(1003, flag);
        dx.ThreeState(1004, mixed);
    }
    // Keeps the result of the idle save, because a failure there shows no box that a test could
    // look for.
    void DoUpdateUI() override { idleSaveResults.append(SaveData()); }

    CUnicodeString name = QStringLiteral("start");
    int32 count = 4;
    bool flag = true;
    int mixed = BST_INDETERMINATE;
    KObj::CArray<bool> idleSaveResults;
};

class DataExchangeTest : public GadraFixture {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.Create(QStringLiteral("TEST_DIALOG"))); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)); }
    CTestDialog dialog;
};

TEST_F(DataExchangeTest, InitDialogLoadsTheMembers)
{
    EXPECT_EQ(Edit(1001)->text(), QStringLiteral("start"));
    EXPECT_EQ(Edit(1001)->maxLength(), 10);
    EXPECT_EQ(Edit(1002)->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog.IsDlgButtonChecked(1003), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1004), BST_INDETERMINATE);
}

TEST_F(DataExchangeTest, SaveValidatesInOrder)
{
    Edit(1001)->setMaxLength(100); // let the table type past the bound
    const QString notEmpty = KObj::CMessage("MSG_GADRA_NEED_NOT_EMPTY_TEXT").GetText();
    const QString invalid = KObj::CMessage("MSG_GADRA_INVALID_VALUE").GetText();
    struct TCase {
        QString name, count;
        bool ok;
        QString message; // empty: no box
        int failedControl;
        QString savedName;
        int savedCount;
    };
    // "  two words " is trimmed to 9 characters and fits; "eleven char" has 11 and does not.
    // Blanks alone get their own message, not the range one. Where the name fails, the valid count
    // 5 is not stored and stays 4; where the count fails, the name "ok" has already been saved.
    const TCase cases[] = {
        {QStringLiteral("  two words "), QStringLiteral("64"), true, {}, 0, QStringLiteral("two words"), 64},
        {QStringLiteral("   "), QStringLiteral("5"), false, notEmpty, 1001, QStringLiteral("start"), 4},
        {QStringLiteral("eleven char"), QStringLiteral("5"), false,
         KObj::CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", 1, 10).GetText(), 1001, QStringLiteral("start"), 4},
        {QStringLiteral("ok"), QStringLiteral("12abc"), false, invalid, 1002, QStringLiteral("ok"), 4},
        {QStringLiteral("ok"), QStringLiteral(""), false, invalid, 1002, QStringLiteral("ok"), 4},
        {QStringLiteral("ok"), QStringLiteral("65"), false,
         KObj::CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", 1, 64).GetText(), 1002, QStringLiteral("ok"), 4},
        {QStringLiteral("ok"), QStringLiteral(" 1 "), true, {}, 0, QStringLiteral("ok"), 1},
    };
    for (const TCase& c : cases) {
        // Reset for each row, since a successful row changes the members and the failing rows
        // expect to find "start" and 4 untouched.
        dialog.name = QStringLiteral("start");
        dialog.count = 4;
        prompts.Clear();
        Edit(1001)->setText(c.name);
        Edit(1002)->setText(c.count);
        EXPECT_EQ(dialog.SaveData(), c.ok) << c.name.toStdString() << "/" << c.count.toStdString();
        EXPECT_EQ(dialog.name, c.savedName) << c.name.toStdString();
        EXPECT_EQ(dialog.count, c.savedCount) << c.count.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompts.GetCount(), 0);
        } else {
            ASSERT_EQ(prompts.GetCount(), 1) << c.name.toStdString();
            EXPECT_EQ(prompts.Last().text, c.message);
            EXPECT_EQ(prompts.Last().flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
            EXPECT_EQ(prompts.Last().owner, &dialog);
        }
    }
}

TEST_F(DataExchangeTest, CheckAndThreeStateBoxes)
{
    dialog.CheckDlgButton(1003, BST_UNCHECKED);
    // The box is clicked out of its third state through Qt; the lines after the save then cover
    // the way back, from member to control.
    qobject_cast<QCheckBox*>(dialog.GetDlgItem(1004))->setCheckState(Qt::Checked);
    ASSERT_TRUE(dialog.SaveData());
    EXPECT_FALSE(dialog.flag);
    EXPECT_EQ(dialog.mixed, BST_CHECKED);
    dialog.mixed = BST_INDETERMINATE;
    dialog.LoadData();
    EXPECT_EQ(dialog.IsDlgButtonChecked(1004), BST_INDETERMINATE);
}

TEST_F(DataExchangeTest, IdlePassIsQuietAndSavesTheValidFields)
{
    dialog.ShowWindow(SW_SHOW);
    Edit(1002)->setText(QStringLiteral("zero"));
    dialog.CheckDlgButton(1003, BST_UNCHECKED);
    // Showing the dialog may already have run an idle pass. Idle may also run more than once, so
    // just the last result is judged.
    dialog.idleSaveResults.clear();
    app.RunIdle();
    ASSERT_FALSE(dialog.idleSaveResults.isEmpty());
    EXPECT_FALSE(dialog.idleSaveResults.constLast());
    EXPECT_EQ(prompts.GetCount(), 0);
    // The text "zero" is no number, so the member keeps its last good value while the edit goes on
    // showing what was typed.
    EXPECT_EQ(dialog.count, 4);
    EXPECT_FALSE(dialog.flag); // after the invalid field
}

TEST_F(DataExchangeTest, OkEndsOnlyWithValidData)
{
    Edit(1002)->setText(QStringLiteral("x"));
    // Runs the OK command without a modal loop, so the result can be read directly: it stays 0
    // while the data is invalid and becomes IDC_OK once the save succeeds.
    dialog.ExecuteCommand(IDC_OK);
    EXPECT_EQ(dialog.GetResult(), 0);
    EXPECT_EQ(prompts.GetCount(), 1);
    Edit(1002)->setText(QStringLiteral("7"));
    dialog.ExecuteCommand(IDC_OK);
    EXPECT_EQ(dialog.GetResult(), IDC_OK);
    EXPECT_EQ(dialog.count, 7);
}

using ModalTest = GadraFixture;

TEST_F(ModalTest, DoModalReturnsTheButton)
{
    struct TCase {
        int button;
        int expected;
    };
    // Each button gets a fresh dialog, because DoModal destroys the window before it returns.
    for (const TCase c : {TCase{IDC_OK, IDC_OK}, TCase{IDC_CANCEL, IDC_CANCEL}}) {
        CTestDialog dialog;
        ASSERT_TRUE(dialog.Create(QStringLiteral("TEST_DIALOG")));
        // Queued before DoModal, which blocks: the timer fires inside its event loop. The
        // references stay valid because DoModal returns before the locals go.
        QTimer::singleShot(0, [&] { qobject_cast<QAbstractButton*>(dialog.GetDlgItem(c.button))->click(); });
        EXPECT_EQ(dialog.DoModal(), c.expected);
        EXPECT_FALSE(dialog.IsWindow());
    }
}

TEST_F(ModalTest, EscapeIsCancel)
{
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create(QStringLiteral("TEST_DIALOG")));
    // QDialog calls reject() when Escape is pressed, so this takes the same way out without a key
    // event.
    QTimer::singleShot(0, [&] { qobject_cast<QDialog*>(dialog.GetWidget())->reject(); });
    EXPECT_EQ(dialog.DoModal(), IDC_CANCEL);
    EXPECT_EQ(dialog.name, QStringLiteral("start"));
}

TEST_F(ModalTest, MissingTemplateIsADefect)
{
    CTestDialog dialog;
    // A wrong template name is a mistake in the program, so Create throws; the false result that
    // callers check is not used for it.
    EXPECT_THROW(dialog.Create(QStringLiteral("NO_SUCH_TEMPLATE")), KObj::CInternalError);
}

} // namespace

} // namespace GadraTest
