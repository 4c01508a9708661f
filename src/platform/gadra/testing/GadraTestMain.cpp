// The main of widget tests: a private settings profile, the Gadra
// application class (its notify is the last-resort guard), the resource
// module beside the test executable when it is there, English texts.

#include "CGadraApplication.h"
#include "KLanguage.h"
#include "KResource.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", QDir(profile.path()).filePath(QStringLiteral("user")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", QDir(profile.path()).filePath(QStringLiteral("installation")).toLocal8Bit());
    Gadra::CGadraApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Saxtrel.rcc")))) {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), folder);
        KObj::SetCurrentLanguageCode(KObj::LANG_English);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
