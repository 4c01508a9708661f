// The ravelin executable: the application object run by the window library.
// A command line it cannot run and a missing resource module are reported on
// stderr before any window opens, so that a script sees them too.

#include "KCommandLine.h"
#include "KException.h"
#include "MonitorParser.h"
#include "RavelinApp.h"
#include "StartupSteps.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Returns false after printing why the program cannot start.
bool CheckBeforeWindows(int& argc, char** argv)
{
    // The texts need an application object; the window library makes its own.
    QCoreApplication textsOnly(argc, argv);
    try {
        StartupSteps::RegisterResources();
        StartupSteps::SelectInterfaceLanguage();
        ParseRunMode(KObj::ParseCommandLine());
        return true;
    } catch (const KObj::CError& e) {
        std::fprintf(stderr, "%s\n", e.GetText().toLocal8Bit().constData());
        if (e.GetId() == QLatin1String("ERR_ZOL_INVALID_COMMAND_LINE"))
            std::fprintf(stderr, "%s\n", StartupSteps::GetCommandLineSyntax().toLocal8Bit().constData());
    } catch (const KObj::CException& e) {
        std::fprintf(stderr, "%s\n", e.GetText().toLocal8Bit().constData());
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (!CheckBeforeWindows(argc, argv))
            return 1;
        const QString root = QStringLiteral("Software\\Veltrix\\Docuvane\\10.0");
        CRavelinApp app;
        return Gadra::GadraMain(argc, argv, root, root);
    } catch (const KObj::CException& e) {
        KObj::Warning(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return -1;
}
