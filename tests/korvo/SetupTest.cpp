/*
 * Checks settings kept as text in INI files, one store per user and one for the installation.
 * CSetup goes to the store on each Get, while CCacheSetup keeps its value until Invalidate, and
 * CSetupBatch gathers changes of its thread until the outermost Commit writes them at once. The
 * later tests kill writers, plant leftover files and damage the store to show that old values
 * survive. Child processes, mostly this same executable started with a switch, play the other
 * program. Tests that change environment variables or the warning handler restore them, since the
 * whole process shares them.
 */
#include "FileWriteCounter.h"
#include "KException.h"
#include "KSetup.h"
#include "SetupTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

// Each test gets sections of its own under a fresh name, so that the tests
// of one process do not see each other's values.
class Setup : public ::testing::Test {
protected:
    void SetUp() override
    {
        section = QStringLiteral("Test\\%1")
                      .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // Writes behind the library's back, as an editor or another program would.
    static void WriteRaw(int setupType, const QString& key, const QString& value)
    {
        QSettings raw(GetSetupLocation(setupType), QSettings::IniFormat);
        raw.setValue(key, value);
        // Forces the text to disk now, so that the status below covers the write as well.
        raw.sync();
        ASSERT_EQ(raw.status(), QSettings::NoError);
    }
    // QSettings separates groups with slashes, so section "Test\X" and name "Flag" become
    // "Test/X/Flag". The section is copied first because replace changes its string in place.
    QString Key(const QString& name) const { return QString(section).replace(u'\\', u'/') + u'/' + name; }
    QString section;
};

} // namespace

TEST_F(Setup, MissingOrUnparsableValuesReadAsTheDefault)
{
    // The defaults differ from false, 0 and the empty string, so a failed conversion cannot pass
    // for a default.
    const CSetup<bool> flag(section, QStringLiteral("Flag"), ST_User, true);
    const CSetup<int32> number(section, QStringLiteral("Number"), ST_User, -1);
    const CSetup<CUnicodeString> text(section, QStringLiteral("Text"), ST_User, QStringLiteral("dflt"));
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(number.Get(), -1);
    EXPECT_EQ(text.Get(), QStringLiteral("dflt"));
    EXPECT_FALSE(flag.Exists());

    WriteRaw(ST_User, Key(QStringLiteral("Flag")), QStringLiteral("maybe"));
    // A number must parse as a whole: "12abc" gives the default -1, not 12.
    WriteRaw(ST_User, Key(QStringLiteral("Number")), QStringLiteral("12abc"));
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(number.Get(), -1);

    WriteRaw(ST_User, Key(QStringLiteral("Flag")), QStringLiteral("false"));
    WriteRaw(ST_User, Key(QStringLiteral("Number")), QStringLiteral("1049"));
    // The same objects see the new text without being told, because CSetup keeps no value between
    // calls.
    EXPECT_FALSE(flag.Get());
    EXPECT_EQ(number.Get(), 1049);
}

TEST_F(Setup, ValuesRoundTripAsText)
{
    const CSetup<bool> flag(section, QStringLiteral("Flag"), ST_User, true);
    const CSetup<int32> number(section, QStringLiteral("Number"), ST_User, 0);
    const CSetup<CUnicodeString> text(section, QStringLiteral("Text"), ST_User, {});
    flag.Set(false);
    // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int
    // before the minus sign is applied.
    number.Set(-2147483647 - 1);
    // Holds characters that have a meaning in INI files, a non-ASCII letter and a line break; all
    // of them must survive the trip.
    const QString odd = QStringLiteral("a=b, c; [d] \\e\" ü %1 \n second line");
    text.Set(odd);
    EXPECT_FALSE(flag.Get());
    EXPECT_EQ(number.Get(), -2147483647 - 1);
    EXPECT_EQ(text.Get(), odd);

    QSettings raw(GetSetupLocation(ST_User), QSettings::IniFormat);
    // Reads the file without the library to pin down the stored form, which is plain text for
    // flags and numbers too.
    EXPECT_EQ(raw.value(Key(QStringLiteral("Flag"))).toString(), UnicodeStr(false));
    EXPECT_EQ(raw.value(Key(QStringLiteral("Number"))).toString(), QStringLiteral("-2147483648"));

    text.Remove();
    EXPECT_FALSE(text.Exists());
    EXPECT_EQ(text.Get(), QString());
}

TEST_F(Setup, HandEditedFileIsReadAsText)
{
    CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Set(1); // creates the file
    const QString path = GetSetupLocation(ST_User);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    // QSettings takes an unquoted comma for a list separator, so Address must be put together
    // again as one text. The blank before 42 and the capitals of TRUE must not matter either.
    file.write("\n[HandEdited]\nAddress=host1, host2\nNumber= 42\nFlag=TRUE\n");
    file.close();
    EXPECT_EQ(CSetup<CUnicodeString>(QStringLiteral("HandEdited"), QStringLiteral("Address"), ST_User, {}).Get(),
              QStringLiteral("host1, host2"));
    EXPECT_EQ(CSetup<int32>(QStringLiteral("HandEdited"), QStringLiteral("Number"), ST_User, 0).Get(), 42);
    EXPECT_TRUE(CSetup<bool>(QStringLiteral("HandEdited"), QStringLiteral("Flag"), ST_User, false).Get());
}

TEST_F(Setup, StoresAreSeparateFilesUnderTheXdgFolders)
{
    const QString user = GetSetupLocation(ST_User);
    const QString installation = GetSetupLocation(ST_Installation);
    EXPECT_EQ(user, qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Veltrix/Docuvane/10.0.ini"));
    // XDG_CONFIG_DIRS is a list separated by colons; the installation store lives under its first
    // entry.
    EXPECT_EQ(installation, qEnvironmentVariable("XDG_CONFIG_DIRS").section(u':', 0, 0) +
                                QStringLiteral("/Veltrix/Docuvane/10.0.ini"));
    EXPECT_EQ(GetSetupRoot(), QStringLiteral("Software\\Veltrix\\Docuvane\\10.0"));

    const CSetup<int32> perUser(section, QStringLiteral("Language"), ST_User, -1);
    const CSetup<int32> installationWide(section, QStringLiteral("Language"), ST_Installation, 0);
    installationWide.Set(1049);
    // The value set in the installation store does not show through in the user store, which still
    // gives its own default.
    EXPECT_EQ(perUser.Get(), -1);
    EXPECT_EQ(installationWide.Get(), 1049);
    EXPECT_TRUE(QFile::exists(installation));
}

TEST_F(Setup, SubKeysOfASection)
{
    EXPECT_TRUE(GetSetupSubKeys(section).isEmpty());
    for (const char* sub : {"Column3", "Column1", "Column10"})
        CSetup<int32>(section + u'\\' + QLatin1String(sub), QStringLiteral("Tag"), ST_User, -1).Set(1);
    // A key two levels down and a plain value are added to show what is left out: only direct
    // sub-keys count, and Column1 appears once although it holds both a value and a sub-key.
    CSetup<int32>(section + QStringLiteral("\\Column1\\Deeper"), QStringLiteral("X"), ST_User, 0).Set(1);
    CSetup<int32>(section, QStringLiteral("NotAKey"), ST_User, 0).Set(1);

    QStringList keys = GetSetupSubKeys(section);
    // Sorting makes the comparison independent of the order returned. It sorts as text, so
    // Column10 comes before Column3.
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Column1", "Column10", "Column3"}));
    EXPECT_EQ(GetSetupSubKeys(section + QStringLiteral("\\Column1")), QStringList({"Deeper"}));
    EXPECT_TRUE(GetSetupSubKeys(section, ST_Installation).isEmpty());
    EXPECT_TRUE(GetSetupSubKeys(section + QStringLiteral("\\Missing")).isEmpty());
}

TEST_F(Setup, UncachedSeesAnotherProcessAtOnceCachedOnlyAfterInvalidate)
{
    const CSetup<bool> uncached(section, QStringLiteral("Flag"), ST_User, true);
    CCacheSetup<bool> cached(section, QStringLiteral("Flag"), ST_User, true);
    EXPECT_TRUE(uncached.Get());
    // The first Get fills the cache; without it the later cached read would go to the store and
    // see the change.
    EXPECT_TRUE(cached.Get());

    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("Flag"), UnicodeStr(false)));
    EXPECT_FALSE(uncached.Get());
    EXPECT_TRUE(cached.Get());
    cached.Invalidate();
    EXPECT_FALSE(cached.Get());

    // The same again, back the other way and in quick succession, so that a
    // file that keeps its size and time stamp is still read again.
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("Flag"), UnicodeStr(true)));
    EXPECT_TRUE(uncached.Get());
    // Still the false from the last read, since nothing has invalidated the cache since then.
    EXPECT_FALSE(cached.Get());
    cached.Invalidate();
    EXPECT_TRUE(cached.Get());
}

TEST_F(Setup, CachedSetThenGetDoesNotReadTheStore)
{
    CCacheSetup<int32> cached(section, QStringLiteral("Number"), ST_User, 0);
    cached.Set(5);
    // An uncached reader finds 5, so Set on a cached setting writes through to the store as well.
    EXPECT_EQ(CSetup<int32>(section, QStringLiteral("Number"), ST_User, 0).Get(), 5);
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("Number"), QStringLiteral("6")));
    // A Get that went to the store would return 6 here.
    EXPECT_EQ(cached.Get(), 5);
    cached.Invalidate();
    EXPECT_EQ(cached.Get(), 6);
}

TEST_F(Setup, CachedSettingsShareOneLock)
{
    CCacheSetup<bool> cached(section, QStringLiteral("Flag"), ST_User, true);
    bool done = false;
    // The thread uses a cached setting while this one holds the lock common to all of them, so it
    // has to block.
    QThread* other = QThread::create([&] {
        cached.Invalidate();
        done = cached.Get();
    });
    {
        // The block around the lock must end before the long wait below, or the thread could never
        // finish.
        QMutexLocker lock(&GetCacheSetupSection());
        other->start();
        EXPECT_FALSE(other->wait(100)) << "the other thread got past the held lock";
    }
    EXPECT_TRUE(other->wait(10000));
    // Nothing was stored under Flag, so the thread reads the default true. The variable is read
    // after the thread has ended, so the two do not race for it.
    EXPECT_TRUE(done);
    // QThread::create hands the thread to the caller, who must delete it once it has finished.
    delete other;
}

TEST_F(Setup, UnwritableStoreRaisesNamingIt)
{
    // A file in place of the folder of the installation store.
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    QDir().mkpath(dirs);
    const QString blocker = dirs + QStringLiteral("/blocked");
    // The temporary QFile closes itself at the end of the statement and leaves an empty file
    // behind.
    QFile(blocker).open(QIODevice::WriteOnly);
    // No folder can be created below a regular file, so the write fails even for a user with full
    // rights.
    qputenv("XDG_CONFIG_DIRS", blocker.toLocal8Bit());
    const CSetup<int32> setting(section, QStringLiteral("Number"), ST_Installation, 0);
    try {
        setting.Set(1);
        // Unlike FAIL, this does not return from the test, so the variable is still restored
        // below.
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_TRUE(e.GetText().contains(blocker)) << e.what();
    }
    qputenv("XDG_CONFIG_DIRS", dirs.toLocal8Bit());
    // The other store still works.
    const CSetup<int32> other(section, QStringLiteral("Number"), ST_User, 0);
    other.Set(2);
    EXPECT_EQ(other.Get(), 2);
}

namespace {

// The values a store file holds, read by a QSettings of its own on a copy,
// so that nothing this process has cached answers instead.
struct StoredFile {
    // Stays false when the file could not be copied, so a missing store never counts as a readable
    // one.
    bool parses = false;
    QHash<QString, QString> values;
};

StoredFile ReadStoredFile(const QString& path)
{
    StoredFile stored;
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("copy.ini"));
    if (!QFile::copy(path, copy))
        return stored;
    const QSettings settings(copy, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        stored.values.insert(key, settings.value(key).toString());
    stored.parses = settings.status() == QSettings::NoError;
    return stored;
}

// Leftovers of a writer beside the store file: its lock file and temporary
// files (QSaveFile's "<name>.XXXXXX").
QStringList Leftovers(const QString& location)
{
    const QFileInfo info(location);
    QStringList found;
    // Matches "10.0.ini.lock" and "10.0.ini.Xy12Zq". Copies named "10.0.ini.bad-..." do not match
    // because of their hyphens, so they are not counted as leftovers.
    static const QRegularExpression leftover(QStringLiteral("\\.(lock|[A-Za-z0-9]{6})$"));
    for (const QString& name : info.dir().entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(info.fileName() + u'.') && leftover.match(name).hasMatch())
            found.append(name);
    return found;
}

// Points to the list of the running test, since the warning handler is a plain function that
// cannot carry one. While it is null, warnings are dropped.
QStringList* warningsSeen = nullptr;

void RecordWarning(const CException& exception)
{
    if (warningsSeen)
        warningsSeen->append(exception.GetText());
}

} // namespace

TEST_F(Setup, ABatchReachesTheFileInOneWriteOrNotAtAll)
{
    // Creates the file before the counter starts to watch it, and gives the batch a value to
    // remove.
    CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Set(1);
    const QString location = GetSetupLocation(ST_User);
    SetupTest::FileWriteCounter writes(location);
    ASSERT_TRUE(writes.IsWatching());

    // Spreads the values over sub-sections of ten: 42 is stored as N42 in Part4. The default -1 is
    // no value that the first batch writes.
    auto number = [this](int i) {
        return CSetup<int32>(section + QStringLiteral("\\Part%1").arg(i / 10), QStringLiteral("N%1").arg(i), ST_User,
                             -1);
    };
    {
        CSetupBatch batch;
        for (int i = 0; i < 70; ++i)
            number(i).Set(i);
        CCacheSetup<bool> cached(section, QStringLiteral("Cached"), ST_User, true);
        cached.Set(false);
        CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Remove();
        // This thread sees what the batch holds; the file does not have it yet.
        EXPECT_EQ(number(42).Get(), 42);
        EXPECT_FALSE(CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Exists());
        // With the cache dropped, the value must come from the pending batch; the file has no such
        // key yet and would give the default true.
        cached.Invalidate();
        EXPECT_FALSE(cached.Get());
        // Take counts the writes since the previous Take, so each check below stands for one step.
        EXPECT_EQ(writes.Take(), 0);
        EXPECT_FALSE(ReadStoredFile(location).values.contains(Key(QStringLiteral("Part4/N42"))));
        batch.Commit();
    }
    EXPECT_EQ(writes.Take(), 1);
    const StoredFile stored = ReadStoredFile(location);
    EXPECT_TRUE(stored.parses);
    EXPECT_EQ(stored.values.value(Key(QStringLiteral("Part6/N69"))), QStringLiteral("69"));
    EXPECT_EQ(stored.values.value(Key(QStringLiteral("Cached"))), UnicodeStr(false));
    EXPECT_FALSE(stored.values.contains(Key(QStringLiteral("Seed"))));

    // Nested: the inner batch leaves the write to the outer one.
    {
        CSetupBatch outer;
        number(1).Set(100);
        {
            CSetupBatch inner;
            number(2).Set(200);
            inner.Commit();
        }
        // The inner Commit has already run, yet the file has not been touched.
        EXPECT_EQ(writes.Take(), 0);
        outer.Commit();
    }
    EXPECT_EQ(writes.Take(), 1);
    EXPECT_EQ(number(2).Get(), 200);

    // Left by an exception: nothing is written, the old values stay.
    try {
        CSetupBatch batch;
        // The batch is destroyed during unwinding without a Commit, which discards the -5.
        number(1).Set(-5);
        throw CException(QStringLiteral("on the way"));
    } catch (const CException&) {
    }
    EXPECT_EQ(writes.Take(), 0);
    EXPECT_EQ(number(1).Get(), 100);

    // Another process's write between two batches is kept, not overwritten.
    ASSERT_TRUE(SetupTest::WriteInChild(ST_User, section, QStringLiteral("FromChild"), QStringLiteral("x")));
    {
        CSetupBatch batch;
        number(3).Set(300);
        batch.Commit();
    }
    // The commit merged its change with the current file; writing back an older picture of the
    // store would have lost this value.
    EXPECT_EQ(CSetup<CUnicodeString>(section, QStringLiteral("FromChild"), ST_User, {}).Get(), QStringLiteral("x"));
}

TEST_F(Setup, AKillWhileSavingLeavesTheOldOrTheNewFileAndNothingThatBlocksTheNextStart)
{
    const QString location = GetSetupLocation(ST_User);
    constexpr int values = 120;
    // A fixed seed gives the same series of delays in each run, though the exact moment of a kill
    // still depends on the machine.
    QRandomGenerator random(20261218);
    int lastGeneration = 0;
    int killedWithLeftovers = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        // Starts this executable again with a switch that makes it save in a loop and print the
        // number of each finished save.
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(SetupTest::SaveLoopSwitch), QString::number(values)});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Most rounds after a few saves, some before the first one ends.
        if (round % 4 != 0) {
            // Output means that at least one save is complete. Rounds 0, 4 and 8 skip this wait
            // and may hit the very first save.
            ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        }
        // Waits less than 20 ms, so that the kills fall at different points of a save.
        QThread::usleep(random.bounded(20000u));
        // The process gets no chance to clean up, so a lock or a temporary file may stay behind.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const QList<QByteArray> saved = child.readAllStandardOutput().split('\n');
        if (!Leftovers(location).isEmpty())
            ++killedWithLeftovers;

        // The file may not exist yet when the child died before its first save.
        if (QFile::exists(location)) {
            const StoredFile stored = ReadStoredFile(location);
            ASSERT_TRUE(stored.parses) << "round " << round;
            // One generation throughout: never a file half old, half new.
            QSet<QString> generations;
            // A value missing from the file adds an empty string to the set, so an incomplete file
            // is noticed like a mixed one.
            for (int i = 0; i < values; ++i)
                generations.insert(stored.values.value(QStringLiteral("%1/Part%2/Value%3")
                                                           .arg(QLatin1String(SetupTest::SaveLoopSection))
                                                           .arg(i / 10)
                                                           .arg(i)));
            ASSERT_EQ(generations.size(), 1)
                << "round " << round << ": " << QStringList(generations.values()).join(u' ').toStdString();
            const int generation = generations.values().first().toInt();
            // Every save the child reported is in the file (or a later one is).
            int reported = 0;
            // The last line that is not empty holds the newest reported save; the split leaves an
            // empty piece after the final line break.
            for (const QByteArray& line : saved)
                if (!line.isEmpty())
                    reported = line.toInt();
            // The child may have died between replacing the file and printing the number, so the
            // file can be ahead of the report but never behind it.
            EXPECT_GE(generation, reported) << "round " << round;
            lastGeneration = generation;
        }

        // The next start writes at once and leaves nothing behind.
        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        next.start(QCoreApplication::applicationFilePath(),
                   {QString::fromLatin1(SetupTest::WriterSwitch), QString::number(ST_User), section,
                    QStringLiteral("Round"), QString::number(round)});
        // The limit is below the 30 s that QSettings would wait for a stale lock, so such a wait
        // shows up as a failure.
        ASSERT_TRUE(next.waitForFinished(15000)) << "round " << round << ": the next start is blocked";
        ASSERT_EQ(next.exitCode(), 0);
        EXPECT_EQ(Leftovers(location), QStringList()) << "round " << round;
    }
    // Guards against a run in which no round ever saw a finished save.
    EXPECT_GT(lastGeneration, 0);
    // Only recorded and not checked, because timing decides whether a kill leaves files behind.
    RecordProperty("KillsWithLeftovers", killedWithLeftovers);
}

TEST_F(Setup, LeftoversOfAKilledWriterAreClearedAtTheNextStart)
{
    CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Set(1);
    const QString location = GetSetupLocation(ST_User);
    // A writer killed right after creating its lock file (so it is empty,
    // which QSettings would wait 30 s for) and before renaming its new file.
    struct Case {
        const char* what;
        QByteArray lockContent; // null: no lock file
    };
    // The second lock uses a process number above the range Linux hands out. It names this host,
    // because a lock from another machine could not be checked for a living owner.
    const Case cases[] = {
        {"empty lock and a temporary file", QByteArray("")},
        {"lock of a process that is gone", "999999999\nKorvoTests\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"temporary file only", QByteArray()},
    };
    for (const Case& c : cases) {
        // An empty array and a null one differ here: the first creates an empty lock file, the
        // second creates none. The file is closed at the end of the block, before the child
        // starts.
        if (!c.lockContent.isNull()) {
            QFile lock(location + QStringLiteral(".lock"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(c.lockContent);
        }
        QFile temporary(location + QStringLiteral(".Xy12Zq"));
        ASSERT_TRUE(temporary.open(QIODevice::WriteOnly));
        // Half a section line stands for a save cut short; it must be thrown away and never take
        // the place of the store.
        temporary.write("[half\nwritten=");
        temporary.close();

        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        next.start(QCoreApplication::applicationFilePath(),
                   {QString::fromLatin1(SetupTest::WriterSwitch), QString::number(ST_User), section,
                    QStringLiteral("After"), QString::fromLatin1(c.what)});
        ASSERT_TRUE(next.waitForFinished(15000)) << c.what << ": the next start is blocked";
        EXPECT_EQ(next.exitCode(), 0) << c.what;
        EXPECT_EQ(Leftovers(location), QStringList()) << c.what;
        EXPECT_EQ(CSetup<CUnicodeString>(section, QStringLiteral("After"), ST_User, {}).Get(),
                  QString::fromLatin1(c.what));
        // The old value is still there, so clearing the leftovers did not touch the store itself.
        EXPECT_EQ(CSetup<int32>(section, QStringLiteral("Seed"), ST_User, 0).Get(), 1) << c.what;
    }
}

TEST_F(Setup, AFileThatDoesNotParseIsCopiedAsideBeforeAnythingIsWrittenAndToldOnce)
{
    QStringList warnings;
    warningsSeen = &warnings;
    const TWarningHandler previous = SetWarningHandler(&RecordWarning);
    const CSetup<int32> kept(section, QStringLiteral("Kept"), ST_User, 0);
    kept.Set(7);
    const QString location = GetSetupLocation(ST_User);
    const QFileInfo info(location);
    auto copies = [&info] {
        return info.dir().entryList({info.fileName() + QStringLiteral(".bad-*")}, QDir::Files, QDir::Name);
    };
    // Appends the junk and returns the bytes of the whole file, which the copy is later compared
    // with. It uses EXPECT because a fatal assertion cannot return from a function with a result.
    auto breakFile = [&location](const QByteArray& junk) {
        QFile file(location);
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.write(junk);
        file.close();
        QFile whole(location);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        return whole.readAll();
    };
    // Other tests may have left copies beside the store, so the new one is found by taking the
    // earlier names away.
    const QStringList before = copies();

    const QByteArray broken = breakFile("\n[Hand edited\nthis line has no equals sign\n");
    // This read is what notices the damage and makes the copy, so the list of copies is taken
    // after it.
    EXPECT_EQ(kept.Get(), 7); // what parsed is still there
    QStringList made = copies();
    for (const QString& name : before)
        made.removeOne(name);
    ASSERT_EQ(made.size(), 1);
    // The name carries eight digits, a hyphen and six digits, with an optional number after them.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^10\\.0\\.ini\\.bad-\\d{8}-\\d{6}(-\\d+)?$")).match(made[0]).hasMatch())
        << made[0].toStdString();
    const QString copy = info.dir().filePath(made[0]);
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), broken);
    ASSERT_EQ(warnings.size(), 1);
    // The warning names both the damaged file and its copy.
    EXPECT_TRUE(warnings[0].contains(location) && warnings[0].contains(copy)) << warnings[0].toStdString();

    // Writing goes on from what could be read; the copy stays as it was, and
    // the user is not told again.
    CSetup<int32>(section, QStringLiteral("Later"), ST_User, 0).Set(8);
    EXPECT_EQ(kept.Get(), 7);
    // The write replaced the damaged text with a file that parses again, while Kept was carried
    // over.
    EXPECT_TRUE(ReadStoredFile(location).parses);
    EXPECT_EQ(copied.size(), broken.size());
    EXPECT_EQ(warnings.size(), 1);

    // At start-up the notice waits for the interface language.
    {
        CSetupNoticeHold hold;
        const QByteArray again = breakFile("\n[Broken again\n");
        CSetup<int32>(section, QStringLiteral("Later"), ST_User, 0).Set(9);
        // The copy is made at once, but its warning is held back until the hold goes out of scope;
        // the count then rises to 2.
        EXPECT_EQ(warnings.size(), 1);
        // One copy for each of the two damaged states, on top of those found at the start.
        EXPECT_EQ(copies().size(), before.size() + 2);
    }
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(CSetup<int32>(section, QStringLiteral("Later"), ST_User, 0).Get(), 9);
    // The handler and the pointer must not outlive the local list they lead to.
    SetWarningHandler(previous);
    warningsSeen = nullptr;
}

TEST_F(Setup, AFileThatDoesNotParseAndCannotBeCopiedIsNotWritten)
{
    // A folder of its own whose entries cannot change (chattr +i): neither a
    // copy nor a new file can be made there.
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("XDG_CONFIG_HOME");
    // The store location follows the variable at each call, so the user store now lies in the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString location = GetSetupLocation(ST_User);
    const QString folder = QFileInfo(location).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The value comes before the damaged part and differs from the default true used below, so
    // reading false proves that the file was read.
    const QByteArray broken("[ServerMonitor]\nLogInfoMessages=false\n[Hand edited\nno equals sign\n");
    {
        QFile file(location);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    // Returns true when the command succeeded. A command that is missing or refused gives a result
    // other than 0 and leads to the skip below.
    auto immutable = [&folder](bool on) {
        return QProcess::execute(QStringLiteral("chattr"),
                                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
    };
    if (!immutable(true)) {
        // GTEST_SKIP returns from the test, so the variable has to be restored first.
        qputenv("XDG_CONFIG_HOME", previousHome);
        GTEST_SKIP() << "chattr +i is not allowed here";
    }
    QStringList warnings;
    warningsSeen = &warnings;
    const TWarningHandler previous = SetWarningHandler(&RecordWarning);
    const CSetup<bool> info(QStringLiteral("ServerMonitor"), QStringLiteral("LogInfoMessages"), ST_User, true);

    EXPECT_FALSE(info.Get()); // reading goes on
    QString refusal;
    try {
        // Setting the value must be refused: writing would replace the damaged text while no copy
        // of it exists.
        info.Set(true);
    } catch (const CError& e) {
        refusal = e.GetText();
        EXPECT_EQ(e.GetId(), QStringLiteral("ERR_ZOL_SETTINGS_FILE_NOT_SET_ASIDE"));
    }
    // Stays empty when nothing was thrown, so this check also catches a write that went through
    // silently.
    EXPECT_TRUE(refusal.contains(location)) << refusal.toStdString();
    // The folder must be changeable again for the second attempt and for removing the temporary
    // folder at the end.
    ASSERT_TRUE(immutable(false));
    QFile file(location);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
    // The warning tells of a copy, and none was made, so the error is the sole message so far.
    EXPECT_TRUE(warnings.isEmpty());

    // Once a copy can be made, it is, and the write goes through.
    info.Set(true);
    // The second Set makes the copy first, which brings the one warning, and then writes.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("10.0.ini.bad-*")}).size(), 1);
    EXPECT_TRUE(info.Get());
    SetWarningHandler(previous);
    warningsSeen = nullptr;
    qputenv("XDG_CONFIG_HOME", previousHome);
}
