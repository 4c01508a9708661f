/*
 * Finds the program's help file and opens it at a topic in a single reused help window.
 * SetHelpFile comes first; it also makes the object the current one. ShowTopic checks the file,
 * then either calls an installed launcher or creates or reuses the window. The launcher and the
 * current object are shared by the whole program.
 */
#include "CHtmlHelp.h"

#include "CHelpWindow.h"
#include "CWnd.h"
#include "GadraPrompt.h"
#include "KMessage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Gadra {

namespace {

CHtmlHelp* current = nullptr;

CHtmlHelp::TLauncher& Launcher()
{
    static CHtmlHelp::TLauncher launcher;
    return launcher;
}

} // namespace

CHtmlHelp::CHtmlHelp() = default;

CHtmlHelp::~CHtmlHelp()
{
    // Another object may have become current since; it stays so.
    if (current == this)
        current = nullptr;
    // The pointer is null if the window has already gone with its parent, and deleting null does
    // nothing.
    delete window.data();
}

void CHtmlHelp::SetHelpFile(const CUnicodeString& path)
{
    helpFile = path;
    current = this;
}

CUnicodeString CHtmlHelp::GetViewerFile() const
{
    // "Guide.CHM" loses its last four characters and becomes "Guide.qch"; other names are returned
    // unchanged.
    if (helpFile.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
        return helpFile.left(helpFile.size() - 4) + QStringLiteral(".qch");
    return helpFile;
}

bool CHtmlHelp::ShowTopic(CWnd* owner, const CUnicodeString& topic)
{
    const CUnicodeString viewerFile = GetViewerFile();
    const QFileInfo file(viewerFile);
    if (viewerFile.isEmpty() || !file.isFile()) {
        MessageBox(owner, KObj::CMessage("MSG_GADRA_HELP_FILE_MISSING", QDir::toNativeSeparators(viewerFile)), {},
                   MB_OK | MB_ICONERROR);
        return false;
    }
    if (Launcher())
        return Launcher()(QUrl::fromLocalFile(file.absoluteFilePath()), topic);

    // A modal dialog blocks every window but its own children: help asked
    // for from one opens over it (and closes with it).
    QWidget* modal = QApplication::activeModalWidget();
    // The window is reused only for the same parent and the same file. Deleting it clears the
    // guarded pointer, so the next test creates a new one.
    if (window && (window->parentWidget() != modal || window->GetFile() != viewerFile))
        delete window.data();
    if (!window) {
        auto* opened = new CHelpWindow(modal);
        CUnicodeString error;
        if (!opened->Open(viewerFile, error)) {
            delete opened;
            MessageBox(owner,
                       KObj::CMessage("MSG_GADRA_HELP_FILE_UNREADABLE", QDir::toNativeSeparators(viewerFile), error),
                       {}, MB_OK | MB_ICONERROR);
            return false;
        }
        window = opened;
    }
    // An unknown topic still counts as success here, since the window falls back to the start
    // page.
    window->ShowTopic(topic);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

CHelpWindow* CHtmlHelp::GetWindow() const
{
    return window.data();
}

CHtmlHelp* CHtmlHelp::GetCurrent()
{
    return current;
}

CHtmlHelp::TLauncher CHtmlHelp::SetLauncher(TLauncher launcher)
{
    TLauncher previous = std::move(Launcher());
    Launcher() = std::move(launcher);
    return previous;
}

} // namespace Gadra
