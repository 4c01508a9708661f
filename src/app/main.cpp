// The ravelin executable: the application object run by the window library.
// A command line it cannot run and a missing resource module are reported on
// stderr before any window opens, so that a script sees them too; started
// without a terminal (from a launcher), the report also shows in a box.

#include "KCommandLine.h"
#include "KException.h"
#include "KFile.h"
#include "KMessage.h"
#include "KSetup.h"
#include "MonitorParser.h"
#include "RavelinApp.h"
#include "StartupSteps.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int GoOn = -1;

void Print(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

// Answers --help and --version, and checks what must hold before any window
// opens. Returns GoOn, or the exit code after printing; report receives what
// went wrong.
int CheckBeforeWindows(int& argc, char** argv, QString& report, QString& syntax, QString& title)
{
    // The texts need an application object; the window library makes its own.
    QCoreApplication textsOnly(argc, argv);
    try {
        const KObj::CArray<KObj::CUnicodeString> args = WithoutToolkitOptions(KObj::ParseCommandLine());
        // The version needs no resource module, so that a broken installation still tells it.
        if (GetCommandLineRequest(args) == CLR_Version) {
            Print(stdout, QStringLiteral("ravelin " RAVELIN_VERSION));
            return 0;
        }
        StartupSteps::RegisterResources();
        StartupSteps::SelectInterfaceLanguage();
        title = StartupSteps::GetAppTitle();
        if (GetCommandLineRequest(args) == CLR_Help) {
            Print(stdout, StartupSteps::GetCommandLineSyntax());
            return 0;
        }
        ParseRunMode(args);
        return GoOn;
    } catch (const KObj::CError& e) {
        report = e.GetText();
        if (e.GetId() == QLatin1String("ERR_ZOL_INVALID_COMMAND_LINE"))
            syntax = StartupSteps::GetCommandLineSyntax();
    } catch (const KObj::CException& e) {
        report = e.GetText();
    }
    Print(stderr, syntax.isEmpty() ? report : report + QLatin1Char('\n') + syntax);
    return 1;
}

// Someone who started the program from a launcher sees no stderr.
void ShowWithoutTerminal(int& argc, char** argv, const QString& report, const QString& syntax, const QString& title)
{
    if (isatty(STDERR_FILENO))
        return;
    // Without a display nobody would see the box, and the toolkit would end
    // the process trying to open one.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
        return;
    QApplication app(argc, argv);
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? QStringLiteral("ravelin") : title, report,
                    QMessageBox::Ok);
    box.setDetailedText(syntax);
    box.exec();
}

} // namespace

int main(int argc, char** argv)
{
    try {
        QString report;
        QString syntax;
        QString title;
        // The checks read the settings first; what they find is told once the window library runs.
        auto setupNotices = std::make_unique<KObj::CSetupNoticeHold>();
        const int early = CheckBeforeWindows(argc, argv, report, syntax, title);
        if (early != GoOn) {
            if (early != 0)
                ShowWithoutTerminal(argc, argv, report, syntax, title);
            return early;
        }
        // A save or export killed in an earlier run may have left its temporary file.
        KObj::CFile::RemoveLeftoversOfKilledWrites();
        const QString root = QStringLiteral("Software\\Veltrix\\Docuvane\\10.0");
        CRavelinApp app;
        app.HoldSetupNoticesUntilStarted(std::move(setupNotices));
        return Gadra::GadraMain(argc, argv, root, root);
    } catch (const KObj::CException& e) {
        KObj::Warning(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return -1;
}
