// Every message identifier that the sources use in a string literal has an
// English text in the compiled catalogue of the resource module.

#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KMessage.h"
#include "KResource.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// identifier -> first place it is used
std::map<QString, QString> ScanSources(const QString& root)
{
    static const QRegularExpression literal(QStringLiteral("\"((?:MSG_ZOL|ERR_ZOL|MSG_GADRA|MSG_EN)_[A-Z0-9_]+)\""));
    std::map<QString, QString> found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const QString id = match.next().captured(1);
                found.emplace(id, QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(lineNumber));
            }
        }
    }
    return found;
}

struct Catalogue {
    std::map<QString, QString> texts; // id -> translation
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
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation") && !id.isEmpty()) {
            const QString text = xml.readElementText();
            if (!catalogue.texts.emplace(id, text).second)
                catalogue.duplicates << id;
            id.clear();
        }
    }
    if (xml.hasError())
        catalogue.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return catalogue;
}

QSet<QString> Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d{1,2})"));
    QSet<QString> found;
    for (auto match = placeholder.globalMatch(QString(text).replace(QStringLiteral("%%"), QString())); match.hasNext();)
        found.insert(match.next().captured(1));
    return found;
}

} // namespace

TEST(MessageCatalogue, CataloguesAreWellFormedAndTranslationsKeepTheirParameters)
{
    const Catalogue english = ReadCatalogue(QStringLiteral(RAVELIN_LANG_DIR "/saxtrel_en.ts"));
    ASSERT_TRUE(english.error.isEmpty()) << english.error.toStdString();
    EXPECT_TRUE(english.duplicates.isEmpty()) << english.duplicates.join(u' ').toStdString();
    const Catalogue german = ReadCatalogue(QStringLiteral(RAVELIN_LANG_DIR "/saxtrel_de.ts"));
    ASSERT_TRUE(german.error.isEmpty()) << german.error.toStdString();
    EXPECT_TRUE(german.duplicates.isEmpty()) << german.duplicates.join(u' ').toStdString();

    for (const auto& [id, text] : german.texts) {
        const auto it = english.texts.find(id);
        if (it == english.texts.end()) {
            ADD_FAILURE() << "German text without an English one: " << id.toStdString();
            continue;
        }
        EXPECT_EQ(Placeholders(text), Placeholders(it->second)) << id.toStdString();
    }
}

TEST(MessageCatalogue, EveryIdentifierInTheSourcesHasAnEnglishText)
{
    const std::map<QString, QString> used = ScanSources(QStringLiteral(RAVELIN_SOURCE_DIR));
    ASSERT_TRUE(used.count(QStringLiteral("ERR_ZOL_INVALID_COMMAND_LINE"))) << "the scan finds nothing";

    QStringList missing;
    for (const auto& [id, where] : used) {
        const QString text = KObj::FormatMessage(id.toUtf8().constData());
        if (text == id || text.trimmed().isEmpty())
            missing << QStringLiteral("%1 (%2)").arg(id, where);
    }
    EXPECT_TRUE(missing.isEmpty()) << "no English text in resources/lang/saxtrel_en.ts for:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

const TTestMainSetup TestMainSetup = {
    .resourceModules = {QStringLiteral("Saxtrel")},
    .resourcesRequired = true,
};
