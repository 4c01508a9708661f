/*
 * Checks how a message identifier and its parameters become text, and how the language of that
 * text is chosen. CMessage and FormatMessage look the identifier up in the installed catalogues
 * and then fill in the numbered placeholders; an identifier that no catalogue knows comes out as
 * it is. The current language and the registered resource modules belong to the whole process, so
 * the Language fixture puts English back after each of its tests. Cases that depend on locale
 * variables run in a child process with an environment of its own.
 */
#include "KException.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "KResource.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace KObj;

namespace {

// A catalogue of its own with placeholders in every shape.
class MessageFormat : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test compares texts without
    // its catalogue.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.load(QStringLiteral(KORVO_TEST_QM)));
        QCoreApplication::installTranslator(&fixture);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&fixture); }
    // The application keeps a pointer and does not own the translator, so it must stay alive until
    // TearDown has removed it.
    QTranslator fixture;
};

} // namespace

TEST_F(MessageFormat, SubstitutesParametersInOrderInOnePass)
{
    EXPECT_EQ(CMessage("KORVOTEST_TWO", QStringLiteral("a"), QStringLiteral("b")).GetText(),
              QStringLiteral("a then b"));
    // The number in a placeholder picks the parameter, not the place where the placeholder stands
    // in the text.
    EXPECT_EQ(CMessage("KORVOTEST_REVERSED", QStringLiteral("a"), QStringLiteral("b")).GetText(),
              QStringLiteral("b before a"));
    // A parameter's own placeholders are text, not placeholders.
    EXPECT_EQ(CMessage("KORVOTEST_TWO", QStringLiteral("%2"), QStringLiteral("%1")).GetText(),
              QStringLiteral("%2 then %1"));
    // Numbers can be passed directly and mixed with strings.
    EXPECT_EQ(CMessage("KORVOTEST_TWO", 7, QStringLiteral("x")).GetText(), QStringLiteral("7 then x"));
    // With one parameter given, just %1 is replaced. A bare percent sign, %0, a number beyond the
    // parameters and a percent sign at the very end all come through unchanged.
    EXPECT_EQ(CMessage("KORVOTEST_ODD", QStringLiteral("p")).GetText(),
              QStringLiteral("100% of p, %3 stays, %0 stays, trailing %"));
    QStringList ten;
    // Fills the list with p1 to p10, so that the last parameter has a number of two digits.
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("p%1").arg(i);
    EXPECT_EQ(FormatMessage("KORVOTEST_TEN", ten), QStringLiteral("p10/p1"));
}

TEST_F(MessageFormat, MissingParametersLeaveTheirPlaceholders)
{
    // The second placeholder has no value here. It stays visible instead of turning into an empty
    // string.
    EXPECT_EQ(CMessage("KORVOTEST_TWO", QStringLiteral("a")).GetText(), QStringLiteral("a then %2"));
}

TEST(Message, UnknownIdentifierShowsItself)
{
    EXPECT_EQ(CMessage("MSG_ZOL_NOT_IN_ANY_CATALOGUE").GetText(), QStringLiteral("MSG_ZOL_NOT_IN_ANY_CATALOGUE"));
    // The fallback text has no placeholders, so the parameter leaves no trace in it.
    EXPECT_EQ(CMessage("MSG_ZOL_NOT_IN_ANY_CATALOGUE", QStringLiteral("x")).GetText(),
              QStringLiteral("MSG_ZOL_NOT_IN_ANY_CATALOGUE"));
    EXPECT_EQ(FormatMessage(""), QString());
}

TEST(Message, ErrorTextIsItsMessage)
{
    try {
        // GenerateCheck has to throw; reaching the next line fails the test.
        GenerateCheck(CError(QStringLiteral("MSG_ZOL_CONNECTION_LOST"), {QStringLiteral("srv:9")}));
        FAIL() << "GenerateCheck returned";
    } catch (const CError& e) {
        EXPECT_EQ(e.GetId(), QStringLiteral("MSG_ZOL_CONNECTION_LOST"));
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("srv:9"))) << e.GetText().toStdString();
        // An unknown identifier would be shown as its own text, so the difference proves that a
        // catalogue supplied the message.
        EXPECT_NE(e.GetText(), e.GetId());
        EXPECT_EQ(QString::fromUtf8(e.what()), e.GetText());
    }
}

namespace {

class Language : public ::testing::Test {
protected:
    // Later tests of the same process would otherwise read their texts in the language set last.
    void TearDown() override { SetCurrentLanguageCode(LANG_English); }
};

} // namespace

TEST_F(Language, KnowsTheCataloguesOfTheModule)
{
    EXPECT_EQ(FindLanguageIndex(LANG_English), 0);
    EXPECT_GE(FindLanguageIndex(LANG_German), 1);
    EXPECT_EQ(FindLanguageIndex(1049), -1);
    EXPECT_EQ(FindLanguageIndex(-1), -1);
    // Code 0 stands for the system's language, which differs between machines, so the test asks
    // for some valid index and not for a particular one.
    EXPECT_GE(FindLanguageIndex(0), 0);
    ASSERT_GE(GetLanguageCount(), 2);
    EXPECT_EQ(GetLanguageCode(0), LANG_English);
    EXPECT_EQ(GetLanguageCode(FindLanguageIndex(LANG_German)), LANG_German);
    // Valid indexes run from 0 to the count less one; the count itself is already out of range and
    // gives -1.
    EXPECT_EQ(GetLanguageCode(GetLanguageCount()), -1);
}

TEST_F(Language, GermanFallsBackToEnglishForMissingTexts)
{
    // A module whose catalogue is English only.
    AddResourcePrefix(QStringLiteral("KorvoTest"), QCoreApplication::applicationDirPath());
    // The English texts are taken first and serve as the reference for the comparisons after each
    // switch.
    SetCurrentLanguageCode(LANG_English);
    const QString englishTitle = CMessage("MSG_ZOL_ADD_SERVER_TITLE");
    const QString englishOnly = CMessage("KORVOTEST_TWO", QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(englishOnly, QStringLiteral("a then b"));

    SetCurrentLanguageCode(LANG_German);
    EXPECT_EQ(GetCurrentLanguageCode(), LANG_German);
    // CMessage is built anew after the switch, so its text comes from the language now in use.
    EXPECT_NE(CMessage("MSG_ZOL_ADD_SERVER_TITLE").GetText(), englishTitle);
    // No German text: English, not the identifier.
    EXPECT_EQ(CMessage("KORVOTEST_TWO", QStringLiteral("a"), QStringLiteral("b")).GetText(), englishOnly);

    SetCurrentLanguageCode(LANG_English);
    EXPECT_EQ(CMessage("MSG_ZOL_ADD_SERVER_TITLE").GetText(), englishTitle);
}

TEST(SystemLanguage, CodeZeroFollowsTheLocaleVariables)
{
    // Each case gives the variables, the code passed to the probe and the line expected back. In
    // the last one 1049 has no catalogue, so the choice falls back to the locale, which is German.
    const struct {
        const char* variables; // NAME=value, space-separated; all others unset
        int32 code;
        const char* chosen; // the code in use and the text of MSG_ZOL_READY
    } cases[] = {
        {"LANG=de_DE.UTF-8", 0, "1031 Bereit"},
        {"LANG=de_AT.UTF-8", 0, "1031 Bereit"},
        {"LANG=en_US.UTF-8", 0, "1033 Ready"},
        {"LANG=C", 0, "1033 Ready"},
        {"", 0, "1033 Ready"},
        {"LANG=fr_FR.UTF-8", 0, "1033 Ready"},
        {"LANG=en_US.UTF-8 LC_MESSAGES=de_DE.UTF-8", 0, "1031 Bereit"},
        {"LANG=de_DE.UTF-8 LC_ALL=en_GB.UTF-8", 0, "1033 Ready"},
        // The first preferred language with a catalogue, as gettext does.
        {"LANG=fr_FR.UTF-8 LANGUAGE=fr:de:en", 0, "1031 Bereit"},
        // A chosen language does not depend on the locale.
        {"LANG=de_DE.UTF-8", LANG_English, "1033 Ready"},
        {"LANG=C", LANG_German, "1031 Bereit"},
        {"LANG=de_DE.UTF-8", 1049, "1031 Bereit"},
    };
    for (const auto& c : cases) {
        // The rest of the environment is kept for the child; just the four variables that
        // influence the language are cleared, so the machine's own locale cannot decide a case.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QLatin1String(name));
        // "LANG=C" becomes the name LANG and the value C. Skipping empty parts lets the case with
        // an empty string set nothing at all.
        for (const QString& variable : QString::fromLatin1(c.variables).split(u' ', Qt::SkipEmptyParts))
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/LanguageProbe"),
                    {QString::number(c.code)});
        // The exit code and the output below mean something only once the child has ended, hence
        // the assertion.
        ASSERT_TRUE(probe.waitForFinished(10000)) << c.variables;
        EXPECT_EQ(probe.exitCode(), 0) << c.variables << ": " << probe.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QString::fromUtf8(c.chosen))
            << c.variables << ", code " << c.code;
    }
}

TEST_F(Language, ZeroAndUnknownCodesSelectAnAvailableLanguage)
{
    for (int32 code : {0, 1049}) {
        SetCurrentLanguageCode(code);
        const int32 current = GetCurrentLanguageCode();
        EXPECT_NE(current, 0) << code;
        EXPECT_GE(FindLanguageIndex(current), 0) << code;
        // Both codes must end up at the language that code 0 resolves to, so an unknown code
        // behaves like the system's choice.
        EXPECT_EQ(FindLanguageIndex(current), FindLanguageIndex(0)) << code;
    }
}

TEST(Resource, MissingModuleIsAClearError)
{
    // The folder holds no module file, so the lookup of Saxtrel2.rcc in it must fail.
    QTemporaryDir empty;
    try {
        AddResourcePrefix(QStringLiteral("Saxtrel2"), empty.path());
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_TRUE(e.GetText().contains(empty.path() + QStringLiteral("/Saxtrel2.rcc"))) << e.what();
    }
    // A failed call must not leave the prefix half registered, and the module registered earlier
    // must still work.
    EXPECT_FALSE(IsResourcePrefixRegistered(QStringLiteral("Saxtrel2")));
    EXPECT_TRUE(IsResourcePrefixRegistered(QStringLiteral("Saxtrel")));
    EXPECT_EQ(GetResourceRoot(QStringLiteral("Saxtrel")), QStringLiteral(":/Saxtrel/"));
    EXPECT_TRUE(QFile::exists(GetResourcePath(QStringLiteral("Saxtrel"), QStringLiteral("lang/saxtrel_en.qm"))));
}

TEST(Resource, UnreadableModuleIsAClearError)
{
    QTemporaryDir folder;
    QFile garbage(folder.filePath(QStringLiteral("Broken.rcc")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The file exists and can be opened, so the failure has to come from its content, unlike in
    // the test above.
    garbage.write("not a resource module");
    // Closing flushes the bytes to disk before the module is loaded from the path.
    garbage.close();
    EXPECT_THROW(AddResourcePrefix(QStringLiteral("Broken"), folder.path()), CException);
    EXPECT_FALSE(IsResourcePrefixRegistered(QStringLiteral("Broken")));
}
