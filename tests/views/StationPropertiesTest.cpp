// The station properties dialog on one or several stations of a reference
// server: the maximum-executors field, three-state boxes, task-type groups,
// the name rule and the priority, read back from the server after OK.

#include "CDataExchange.h"
#include "KMessage.h"
#include "MonitorStationsUpdater.h"
#include "StationPropertiesDlg.h"
#include "ViewsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace viewstest;
using KObj::CArray;
using KObj::CGuid;
using D = CStationPropertiesDlg;

namespace {

// Opens the station properties dialog on stations with known settings, works its controls, presses
// OK and checks what was stored. MakeStations writes the settings and remembers the ids in the
// same order, Open creates the dialog on some of them, Ok runs the command and reports whether the
// dialog ended, and Station refreshes before it reads. The dialog belongs to the fixture, so it
// can still be questioned after OK, and its window has to go before the next one opens or the
// console is taken down.
struct StationSetup {
    StationSetup(int maxExecutors_, bool autoStart_ = false, KObj::int32 priority_ = Quellar::PriorityNormal,
                 CArray<KObj::int32> taskTypes_ = {})
        : maxExecutors(maxExecutors_), autoStart(autoStart_), priority(priority_), taskTypes(std::move(taskTypes_))
    {
    }
    int maxExecutors;
    bool autoStart;
    KObj::int32 priority;
    CArray<KObj::int32> taskTypes; // empty: every type
};

class StationPropertiesTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        StartConsole();
    }
    void TearDown() override
    {
        // A failed assertion can leave the dialog open. Its window goes first, then the object,
        // and both before the base class takes down the frame that is its parent.
        if (dialog && dialog->IsWindow())
            dialog->DestroyWindow();
        dialog.reset();
        ViewsFixture::TearDown();
    }
    MonitorStationsUpdater& Updater() { return *app->GetServerStations(0); }
    void MakeStations(std::initializer_list<StationSetup> setups)
    {
        int port = 2;
        for (const StationSetup& setup : setups) {
            const CGuid id = Updater().AddStation(QStringLiteral("127.0.0.1:%1").arg(port));
            // The new station's record has to be read from the server before its settings can be
            // copied.
            Updater().Refresh();
            // The changes go into a duplicate that is then applied as a whole, so the updater's
            // own record is not edited behind its back.
            auto copy = KObj::DuplicateAs(Updater().GetStation(id).settings);
            copy->SetName(QStringLiteral("station %1").arg(port++));
            copy->SetMaxExecutors(setup.maxExecutors);
            copy->SetAutoStart(setup.autoStart);
            copy->SetPriority(setup.priority);
            copy->SetAllowedTaskTypes(setup.taskTypes);
            Updater().ApplyStationSettings(id, copy);
            ids.append(id);
        }
        Updater().Refresh();
    }
    D& Open(const CArray<CGuid>& which)
    {
        dialog = std::make_unique<D>(which, &Updater());
        EXPECT_TRUE(dialog->Create(QStringLiteral("IDD_ZOL_STATION_PROPERTIES"), &Frame()));
        return *dialog;
    }
    QCheckBox* Box(int id) { return qobject_cast<QCheckBox*>(dialog->GetDlgItem(id)); }
    // OK; true when the dialog ended.
    bool Ok()
    {
        // Runs the command directly instead of clicking the button, so the dialog's own checks are
        // tested even while OK is disabled. A refused OK leaves the result different from IDC_OK.
        dialog->ExecuteCommand(Gadra::IDC_OK);
        return dialog->GetResult() == Gadra::IDC_OK;
    }
    const StationRecord& Station(int i)
    {
        // Without this refresh the record could still show the values from before OK.
        Updater().Refresh();
        return Updater().GetStation(ids.at(i));
    }

    CArray<CGuid> ids;
    std::unique_ptr<D> dialog;
};

TEST_F(StationPropertiesTest, MixedMaximumExecutorsStayUnlessTyped)
{
    const QString undefined = KObj::CMessage("MSG_ZOL_UNDEFINED_EXEC_NUMBER").GetText();
    // A null text and an empty one are different cases: null leaves the mixed field alone and
    // every station keeps its value, while "" clears the field and is refused. With 4, 4 and 8 to
    // start from, "6" gives 6, 6, 6.
    const struct {
        const char* typed; // null: left as shown
        bool ends;
        const char* message;
        int expected[3];
    } cases[] = {
        {nullptr, true, nullptr, {4, 4, 8}}, {"6", true, nullptr, {6, 6, 6}},      {"65", false, "out", {4, 4, 8}},
        {"", false, "empty", {4, 4, 8}},     {"six", false, "invalid", {4, 4, 8}},
    };
    MakeStations({{4}, {4}, {8}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(untouched)");
        for (int i = 0; i < 3; ++i) {
            auto copy = KObj::DuplicateAs(Station(i).settings);
            // The case before may have written 6 to all three, so each round starts again from 4,
            // 4, 8.
            copy->SetMaxExecutors(i < 2 ? 4 : 8);
            Updater().ApplyStationSettings(ids.at(i), copy);
        }
        Updater().Refresh();
        // Messages of the previous case must not count towards this one.
        prompts.Clear();
        D& d = Open(ids);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_MAX_EXECUTORS), undefined);
        if (c.typed)
            d.SetDlgItemText(D::IDC_MAX_EXECUTORS, QString::fromLatin1(c.typed));
        EXPECT_EQ(Ok(), c.ends);
        if (c.message) {
            // Stops here if nothing was asked, because Last() below needs a message to read.
            ASSERT_EQ(prompts.GetCount(), 1);
            // The range message names 0 and 64 as its bounds, so the 65 in the table is the first
            // value too high.
            const QString expected = QLatin1String(c.message) == QLatin1String("out")
                                         ? KObj::CMessage("MSG_GADRA_VALUE_OUT_OF_RANGE", 0, 64).GetText()
                                     : QLatin1String(c.message) == QLatin1String("empty")
                                         ? KObj::CMessage("MSG_GADRA_NEED_NOT_EMPTY_TEXT").GetText()
                                         : KObj::CMessage("MSG_GADRA_INVALID_VALUE").GetText();
            EXPECT_EQ(prompts.Last().text, expected);
        } else {
            EXPECT_EQ(prompts.GetCount(), 0);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Station(i).maxExecutors, c.expected[i]) << "station " << i;
        // A refused OK leaves the window open, so it is closed here before the next round replaces
        // the dialog.
        dialog->DestroyWindow();
    }
}

TEST_F(StationPropertiesTest, MixedAutoStartTurnsOffThenOnAndIsWrittenToAll)
{
    MakeStations({{2, true}, {2, false}});
    D& d = Open(ids);
    QCheckBox* box = Box(D::IDC_AUTO_START);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // The first click leaves the mixed state for off, and later clicks only alternate between on
    // and off. The fourth click ends on "checked", which is what OK then writes to both stations.
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Unchecked) << "never mixed again";
    box->click();
    ASSERT_TRUE(Ok());
    EXPECT_TRUE(Station(0).autoStart);
    EXPECT_TRUE(Station(1).autoStart);
    EXPECT_EQ(d.GetAutoStartState(), Gadra::BST_CHECKED);
}

TEST_F(StationPropertiesTest, TheLastAllowedTaskGroupCannotBeTurnedOff)
{
    // Types 0, 1 and 2 together make up the input group, so that box starts checked and the other
    // four unchecked.
    MakeStations({{2, false, Quellar::PriorityNormal, {0, 1, 2}}});
    Open(ids);
    const int groups[] = {D::IDC_GROUP_INPUT, D::IDC_GROUP_PROCESS, D::IDC_GROUP_OUTPUT, D::IDC_GROUP_CHECK,
                          D::IDC_GROUP_OTHER};
    for (int id : groups)
        EXPECT_EQ(Box(id)->checkState(), id == D::IDC_GROUP_INPUT ? Qt::Checked : Qt::Unchecked) << id;
    Box(D::IDC_GROUP_INPUT)->click();
    EXPECT_EQ(Box(D::IDC_GROUP_INPUT)->checkState(), Qt::Checked) << "refused";

    // The order matters: with the check group on, input is no longer the last group and can be
    // turned off.
    Box(D::IDC_GROUP_CHECK)->click();
    Box(D::IDC_GROUP_INPUT)->click();
    EXPECT_EQ(Box(D::IDC_GROUP_INPUT)->checkState(), Qt::Unchecked) << "another group is on";
    ASSERT_TRUE(Ok());
    CArray<KObj::int32> types;
    Station(0).settings->GetAllowedTaskTypes(types);
    // Types 0, 1 and 2 are gone and the check group has contributed type 13.
    EXPECT_EQ(types, CArray<KObj::int32>{13});
}

TEST_F(StationPropertiesTest, NameOfOneStationOnlyAndNeverEmpty)
{
    MakeStations({{2}, {2}});
    D& several = Open(ids);
    // The enabled states are brought up to date by this call, so it comes before each look at
    // them.
    several.DoUpdateUI();
    EXPECT_FALSE(several.IsDlgItemEnabled(D::IDC_NAME));
    EXPECT_EQ(several.GetDlgItemText(D::IDC_NAME), QStringLiteral("station 2; station 3"));
    EXPECT_TRUE(several.GetDlgItemText(D::IDC_CONNECTION).isEmpty());
    // The name field holds the joined text "station 2; station 3" at this point. OK must not write
    // that to either station.
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Station(0).name, QStringLiteral("station 2")) << "names of several stations stay";
    dialog->DestroyWindow();

    D& one = Open({ids.at(1)});
    one.DoUpdateUI();
    EXPECT_TRUE(one.IsDlgItemEnabled(D::IDC_NAME));
    EXPECT_TRUE(one.GetDlgItemText(D::IDC_CONNECTION).startsWith(KObj::CMessage("MSG_ZOL_CANT_CONNECT").GetText()))
        << "nothing answers at the station's address";
    EXPECT_EQ(one.GetDlgItemText(D::IDC_LOCATION), QStringLiteral("127.0.0.1:3"));
    one.SetDlgItemText(D::IDC_NAME, QStringLiteral("   "));
    one.DoUpdateUI();
    EXPECT_FALSE(one.IsDlgItemEnabled(Gadra::IDC_OK));
    // The rule is enforced by the command itself and not just by the disabled button, since Ok()
    // bypasses the button.
    EXPECT_FALSE(Ok()) << "blanks are no name";
    // The surrounding blanks are cut off when the name is stored, so "  scanner  " becomes
    // "scanner".
    one.SetDlgItemText(D::IDC_NAME, QStringLiteral("  scanner  "));
    one.DoUpdateUI();
    EXPECT_TRUE(one.IsDlgItemEnabled(Gadra::IDC_OK));
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Station(1).name, QStringLiteral("scanner"));
}

TEST_F(StationPropertiesTest, PriorityAndNumericOptionChangeOnlyWhenDetermined)
{
    MakeStations({{2, false, Quellar::PriorityBelowNormal}, {2, false, Quellar::PriorityAboveNormal}});
    D& d = Open(ids);
    auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(D::IDC_PRIORITY));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), -1) << "mixed";
    // With no entry chosen, OK must leave both priorities as they are instead of writing a
    // default.
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Station(0).priority, Quellar::PriorityBelowNormal);
    EXPECT_EQ(Station(1).priority, Quellar::PriorityAboveNormal);
    dialog->DestroyWindow();

    Open(ids);
    // The combo box fetched earlier belonged to the dialog just destroyed, so it has to be looked
    // up again in the new one.
    combo = qobject_cast<QComboBox*>(dialog->GetDlgItem(D::IDC_PRIORITY));
    combo->setCurrentIndex(1);
    // Eleven nines are far above 2,147,483,647, the largest signed 32-bit number.
    dialog->SetDlgItemText(D::IDC_NUMERIC_OPTION, QStringLiteral("99999999999"));
    EXPECT_FALSE(Ok()) << "a number the option cannot hold is refused";
    // The refusal left the dialog open with the chosen priority in it, so correcting the number is
    // enough for OK to store both values on both stations.
    dialog->SetDlgItemText(D::IDC_NUMERIC_OPTION, QStringLiteral("12"));
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Station(0).priority, Quellar::PriorityNormal);
    EXPECT_EQ(Station(1).priority, Quellar::PriorityNormal);
    EXPECT_EQ(Station(1).settings->GetNumericOption(), 12);
}

} // namespace
