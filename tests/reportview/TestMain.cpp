// Widget tests need a QApplication (offscreen under CTest).
#include "KException.h"
#include "KResource.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs the executable outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go to a store of this run only.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.filePath("user").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", config.filePath("installation").toLocal8Bit());
    QApplication app(argc, argv);
    // The resource module, then the tests' stand-ins for resources of others.
    for (const char* module : {"Saxtrel", "ReportViewTest"}) {
        try {
            KObj::AddResourcePrefix(QString::fromLatin1(module), QCoreApplication::applicationDirPath());
        } catch (const KObj::CException&) {
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
