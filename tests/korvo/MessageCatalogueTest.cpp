// The text catalogues: every message identifier that the sources, the dialog
// templates and the menus use has an English and a German text in the
// compiled catalogues of the resource module, and the two catalogues agree
// on each text's parameters and mnemonic.

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "KResource.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

// Anchored at both ends, so a text counts only when it is an identifier as a whole, not when it
// mentions one within a sentence.
const QRegularExpression& IdPattern()
{
    static const QRegularExpression id(QStringLiteral("^(?:MSG_ZOL|ERR_ZOL|MSG_GADRA|MSG_EN)_[A-Z0-9_]+$"));
    return id;
}

// The text with its comments blanked out (line breaks kept), string and
// character literals untouched: an identifier named in a comment is no use.
QString WithoutComments(const QString& code)
{
    // Literals are listed before comments, and each match uses up its text: in "a//b" the string
    // is taken whole, so its slashes start no comment. The dot also matches line breaks, which
    // lets a block comment span several lines.
    static const QRegularExpression token(
        QStringLiteral(R"re("(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|//[^\n]*|/\*.*?\*/)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QString result = code;
    // The search runs over the untouched input while the copy is changed. Blanking replaces
    // characters one for one, so the offsets of a match fit both strings.
    for (auto it = token.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Of the four kinds of token, only the two comment forms begin with a slash.
        if (match.captured().startsWith(u'/'))
            for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i)
                if (result[i] != u'\n')
                    result[i] = u' ';
    }
    return result;
}

using Uses = std::map<QString, QString>; // identifier -> first place it is used

void ScanCode(const QString& root, Uses& found)
{
    // The quotes are part of the pattern, so the literal must hold the identifier and nothing
    // else. An identifier assembled from pieces at run time is not found.
    static const QRegularExpression literal(QStringLiteral("\"((?:MSG_ZOL|ERR_ZOL|MSG_GADRA|MSG_EN)_[A-Z0-9_]+)\""));
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString code = WithoutComments(QString::fromUtf8(file.readAll()));
        for (auto match = literal.globalMatch(code); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            const qsizetype line = code.left(m.capturedStart()).count(u'\n') + 1;
            // emplace leaves an existing entry alone, so the first place found stays. Skipping the
            // root's length plus one drops the slash too: with root "/src", "/src/a/b.cpp" becomes
            // "a/b.cpp".
            found.emplace(m.captured(1), QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(line));
        }
    }
}

// The identifiers a dialog template names in its <string> elements.
QStringList TemplateIds(const QString& path)
{
    // Document order and repeats are kept. Repeats matter to the mnemonic test: an identifier
    // named twice in one dialog puts the same letter there twice.
    QStringList ids;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("string")) {
            // Trimming lets an identifier match even when the template puts line breaks or spaces
            // around it.
            const QString text = xml.readElementText().trimmed();
            if (IdPattern().match(text).hasMatch())
                ids << text;
        }
    }
    return ids;
}

// A file that cannot be read or parsed, or whose root is no object, gives an empty object, so the
// walks over it find nothing and raise no error.
QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Looks in the folder itself, not below it. Sorting makes the result independent of the order in
// which the file system lists the files.
QStringList Files(const QString& folder, const QString& pattern)
{
    QStringList paths;
    for (QDirIterator it(folder, {pattern}, QDir::Files); it.hasNext();)
        paths << it.next();
    paths.sort();
    return paths;
}

// Dialog templates name their texts by identifier in <string> elements;
// menus, toolbars and accelerators in JSON string values.
void ScanResources(const QString& root, Uses& found)
{
    for (const QString& path : Files(root + QStringLiteral("/ui"), QStringLiteral("*.ui")))
        for (const QString& id : TemplateIds(path))
            found.emplace(id, path.mid(root.size() + 1));
    for (const QString& path : Files(root + QStringLiteral("/menus"), QStringLiteral("*.json"))) {
        // A std::function, because the lambda has to call itself by name to reach values nested at
        // any depth.
        std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& value) {
            if (value.isObject())
                for (const QJsonValue& member : value.toObject())
                    walk(member);
            else if (value.isArray())
                for (const QJsonValue& element : value.toArray())
                    walk(element);
            else if (value.isString() && IdPattern().match(value.toString()).hasMatch())
                found.emplace(value.toString(), path.mid(root.size() + 1));
        };
        walk(ReadJson(path));
    }
}

// Texts shown side by side, whose mnemonics must differ: the controls of one
// dialog template, the items of one menu, the titles of one menu bar.
struct MnemonicGroup {
    // The path below the resource root; for a menu, the texts of the enclosing entries follow it,
    // separated by slashes.
    QString where;
    QStringList ids;
};

// A dialog template forms one group. A menu file gives one for each "items" or "menu" array at any
// depth, so a submenu is compared within itself and not with the menu that holds it.
std::vector<MnemonicGroup> MnemonicGroups(const QString& root)
{
    std::vector<MnemonicGroup> groups;
    for (const QString& path : Files(root + QStringLiteral("/ui"), QStringLiteral("*.ui")))
        groups.push_back({path.mid(root.size() + 1), TemplateIds(path)});
    for (const QString& path : Files(root + QStringLiteral("/menus"), QStringLiteral("*.json"))) {
        std::function<void(const QJsonValue&, const QString&)> walk = [&](const QJsonValue& value,
                                                                          const QString& where) {
            if (value.isObject()) {
                const QJsonObject object = value.toObject();
                for (auto it = object.begin(); it != object.end(); ++it) {
                    // A member object with a text of its own extends the location for what lies
                    // inside it; any other member passes the location on unchanged.
                    const QString inner =
                        it.value().isObject() && it.value().toObject().contains(QLatin1String("text"))
                            ? where + u'/' + it.value().toObject().value(QLatin1String("text")).toString()
                            : where;
                    if ((it.key() == QLatin1String("items") || it.key() == QLatin1String("menu")) && it->isArray()) {
                        // Takes the direct entries only. An entry without a text, or whose text is
                        // no identifier, is left out, so a group can be empty.
                        MnemonicGroup group{where, {}};
                        for (const QJsonValue& item : it->toArray())
                            if (const QString text = item.toObject().value(QLatin1String("text")).toString();
                                IdPattern().match(text).hasMatch())
                                group.ids << text;
                        groups.push_back(group);
                    }
                    // The walk goes on into an array just grouped, because its entries may hold
                    // further menus.
                    walk(it.value(), inner);
                }
            } else if (value.isArray()) {
                for (const QJsonValue& element : value.toArray())
                    walk(element, element.isObject() && element.toObject().contains(QLatin1String("text"))
                                      ? where + u'/' + element.toObject().value(QLatin1String("text")).toString()
                                      : where);
            }
        };
        walk(ReadJson(path), path.mid(root.size() + 1));
    }
    return groups;
}

// Scanned once, at first use, and shared by the English and German tests. The code is scanned
// before the resources, so an identifier used in both is reported with its place in the code.
const Uses& UsedIdentifiers()
{
    static const Uses used = [] {
        Uses found;
        ScanCode(QStringLiteral(RAVELIN_SOURCE_DIR), found);
        ScanResources(QStringLiteral(RAVELIN_RESOURCE_DIR), found);
        return found;
    }();
    return used;
}

struct Message {
    QString source;
    QString translation;
    QString type; // empty when finished, else "unfinished", "vanished", "obsolete"
};

// Of entries with the same identifier the first stays in messages and each later one is noted in
// duplicates. An empty error means the file was read to its end.
struct Catalogue {
    std::map<QString, Message> messages;
    QStringList duplicates;
    QString error;
};

Catalogue ReadCatalogue(const QString& path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        catalogue.error = file.errorString();
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString id;
    Message message;
    // Identifier and message carry over from element to element: a message start sets them, the
    // source fills in, and the translation stores the entry. The source must therefore come before
    // the translation.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString();
            // Without this reset, a message lacking a source would inherit the one before it.
            message = {};
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation") && !id.isEmpty()) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            if (!catalogue.messages.emplace(id, message).second)
                catalogue.duplicates << id;
            // Cleared so that another translation element before the next message start is not
            // stored under this identifier.
            id.clear();
        }
    }
    // A parse error also ends the loop, leaving the entries read so far; callers have to look at
    // error before relying on them.
    if (xml.hasError())
        catalogue.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return catalogue;
}

// The parameter numbers a text uses, in order: "1 2".
std::string Placeholders(const QString& text)
{
    // At most two digits belong to a parameter, so "%123" counts as 12.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d{1,2})"));
    QSet<int> found;
    // Doubled percent signs go first, so "%%1" is no parameter. "100%% of %2, %1, %2" gives "1 2":
    // a repeated number counts once.
    for (auto match = placeholder.globalMatch(QString(text).replace(QStringLiteral("%%"), QString())); match.hasNext();)
        found.insert(match.next().captured(1).toInt());
    QList<int> numbers(found.begin(), found.end());
    // The set has no order of its own. Sorting numbers rather than strings puts 2 before 10.
    std::sort(numbers.begin(), numbers.end());
    QStringList names;
    for (int number : numbers)
        names << QString::number(number);
    return names.join(u' ').toStdString();
}

// Mnemonic marks: '&' before a letter; "&&" is a literal ampersand.
qsizetype Mnemonics(const QString& text)
{
    // "Save && &Close" loses its doubled pair and counts one mark.
    return QString(text).remove(QStringLiteral("&&")).count(u'&');
}

// What a failure should say about an identifier without a compiled text.
QString Diagnosis(const Catalogue& catalogue, const QString& id)
{
    // The order matters: only an identifier that is present and finished in the catalogue leaves
    // the compiled module as the place where the text is lacking.
    const auto it = catalogue.messages.find(id);
    if (it == catalogue.messages.end())
        return QStringLiteral("not in the catalogue");
    if (!it->second.type.isEmpty())
        return QStringLiteral("marked %1 in the catalogue (scripts/update-translations.py, then write the text)")
            .arg(it->second.type);
    return QStringLiteral("in the catalogue but not in the resource module");
}

const Catalogue& English()
{
    static const Catalogue catalogue = ReadCatalogue(QStringLiteral(RAVELIN_LANG_DIR "/saxtrel_en.ts"));
    return catalogue;
}

const Catalogue& German()
{
    static const Catalogue catalogue = ReadCatalogue(QStringLiteral(RAVELIN_LANG_DIR "/saxtrel_de.ts"));
    return catalogue;
}

} // namespace

TEST(MessageCatalogue, CataloguesAreWellFormedAndTheGermanOneIsCompleteAndKeepsParametersAndMnemonics)
{
    const Catalogue& english = English();
    ASSERT_TRUE(english.error.isEmpty()) << english.error.toStdString();
    EXPECT_TRUE(english.duplicates.isEmpty()) << english.duplicates.join(u' ').toStdString();
    const Catalogue& german = German();
    ASSERT_TRUE(german.error.isEmpty()) << german.error.toStdString();
    EXPECT_TRUE(german.duplicates.isEmpty()) << german.duplicates.join(u' ').toStdString();
    // A lower bound, since the loops below would pass without checking anything on an empty
    // catalogue.
    ASSERT_GT(english.messages.size(), 100u);

    for (const auto& [id, message] : german.messages)
        EXPECT_TRUE(english.messages.count(id)) << "German text without an English one: " << id.toStdString();

    // Goes the other way from the loop above, so together they require both catalogues to hold the
    // same identifiers, apart from English entries marked vanished or obsolete.
    for (const auto& [id, message] : english.messages) {
        if (message.type == QLatin1String("vanished") || message.type == QLatin1String("obsolete"))
            continue;
        // The English source is what German is translated from: it must be what English users read.
        EXPECT_EQ(message.source.toStdString(), message.translation.toStdString())
            << id.toStdString() << ": English source and text differ";
        const auto it = german.messages.find(id);
        if (it == german.messages.end()) {
            ADD_FAILURE() << "no German text for " << id.toStdString();
            continue;
        }
        const Message& de = it->second;
        EXPECT_TRUE(de.type.isEmpty() && !de.translation.trimmed().isEmpty())
            << id.toStdString() << ": German text missing or unfinished";
        // Each catalogue carries its own copy of the English source. Changing the English text
        // alone makes the two differ, which shows that the German text needs another look.
        EXPECT_EQ(de.source.toStdString(), message.source.toStdString())
            << id.toStdString() << ": German translated from an older English text";
        // Compares which numbers occur, not their order or how often, so German may say "%2 %1"
        // where English says "%1 %2".
        EXPECT_EQ(Placeholders(de.translation), Placeholders(message.translation)) << id.toStdString();
        // Only the number of marks has to agree; the letter may differ between the languages.
        EXPECT_EQ(Mnemonics(de.translation), Mnemonics(message.translation)) << id.toStdString();
    }
}

TEST(MessageCatalogue, MnemonicsDifferWithinEachDialogAndMenuInBothLanguages)
{
    const std::vector<MnemonicGroup> groups = MnemonicGroups(QStringLiteral(RAVELIN_RESOURCE_DIR));
    ASSERT_GT(groups.size(), 10u);
    for (const auto& [language, catalogue] : {std::pair{"English", &English()}, std::pair{"German", &German()}}) {
        for (const MnemonicGroup& group : groups) {
            std::map<QChar, QStringList> byLetter;
            for (const QString& id : group.ids) {
                const auto it = catalogue->messages.find(id);
                // Skipped here because the completeness tests report missing texts.
                if (it == catalogue->messages.end())
                    continue;
                // Literal ampersands go first, so the next one found is the mark: "R&&D &Log"
                // becomes "RD &Log", with the mark at 3 and the letter l.
                const QString text = QString(it->second.translation).remove(QStringLiteral("&&"));
                const qsizetype mark = text.indexOf(u'&');
                // A mark at the very end has no letter to compare. Lower case makes "&Save" and
                // "&send" clash.
                if (mark >= 0 && mark + 1 < text.size())
                    byLetter[text[mark + 1].toLower()] << id;
            }
            for (const auto& [letter, ids] : byLetter)
                EXPECT_EQ(ids.size(), 1) << language << " mnemonic '" << QString(letter).toStdString() << "' in "
                                         << group.where.toStdString() << ": " << ids.join(u' ').toStdString();
        }
    }
}

TEST(MessageCatalogue, EveryIdentifierInTheSourcesHasAnEnglishText)
{
    const Uses& used = UsedIdentifiers();
    // One known identifier for each of the three scans; a scan that found nothing would otherwise
    // let both completeness tests pass unnoticed.
    ASSERT_TRUE(used.count(QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE"))) << "the scan finds nothing in the code";
    ASSERT_TRUE(used.count(QStringLiteral("MSG_ZOL_TASK_LOG_TITLE"))) << "the scan finds nothing in the templates";
    ASSERT_TRUE(used.count(QStringLiteral("MSG_ZOL_MENU_EXIT"))) << "the scan finds nothing in the menus";

    QStringList missing;
    for (const auto& [id, where] : used) {
        const QString text = KObj::FormatMessage(id.toUtf8().constData());
        // Getting the identifier itself back counts as no text, and so does a text of nothing but
        // blanks.
        if (text == id || text.trimmed().isEmpty())
            missing << QStringLiteral("%1 (%2): %3").arg(id, where, Diagnosis(English(), id));
    }
    EXPECT_TRUE(missing.isEmpty()) << "no English text in resources/lang/saxtrel_en.ts for:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

TEST(MessageCatalogue, EveryIdentifierInTheSourcesHasAGermanText)
{
    // The German catalogue alone, as the resource module carries it: English
    // under it would hide a missing German text.
    QTranslator german;
    ASSERT_TRUE(german.load(KObj::GetResourcePath(QStringLiteral("Saxtrel"), QStringLiteral("lang/saxtrel_de.qm"))));

    QStringList missing;
    for (const auto& [id, where] : UsedIdentifiers()) {
        // The translator gives an empty string for an unknown identifier, so no comparison with
        // the identifier is needed as in the English test.
        const QString text = german.translate(nullptr, id.toUtf8().constData());
        if (text.trimmed().isEmpty())
            missing << QStringLiteral("%1 (%2): %3").arg(id, where, Diagnosis(German(), id));
    }
    EXPECT_TRUE(missing.isEmpty()) << "no German text in resources/lang/saxtrel_de.ts for:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

// Names the same module from which the German test loads its compiled catalogue.
const TTestMainSetup TestMainSetup = {
    .privateSettings = true,
    .resourceModules = {QStringLiteral("Saxtrel")},
    .resourcesRequired = true,
};
