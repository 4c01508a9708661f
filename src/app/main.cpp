// The ravelin executable. For now it runs the start-up steps and ends; the
// windows come with the application object.

#include "KCommandLine.h"
#include "KException.h"
#include "StartupSteps.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        StartupSteps::Run(KObj::ParseCommandLine());
        return 0;
    } catch (const KObj::CError& e) {
        KObj::Warning(e);
        if (e.GetId() == QLatin1String("ERR_ZOL_INVALID_COMMAND_LINE"))
            std::fprintf(stderr, "%s\n", StartupSteps::GetCommandLineSyntax().toLocal8Bit().constData());
    } catch (const KObj::CException& e) {
        KObj::Warning(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
