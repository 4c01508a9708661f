#include "CHtmlHelp.h"

#include "GadraPrompt.h"
#include "KMessage.h"

#include <QDesktopServices>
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
    if (current == this)
        current = nullptr;
}

void CHtmlHelp::SetHelpFile(const CUnicodeString& path)
{
    helpFile = path;
    current = this;
}

bool CHtmlHelp::ShowTopic(CWnd* owner, const CUnicodeString& topic)
{
    const QFileInfo file(helpFile);
    if (helpFile.isEmpty() || !file.isFile()) {
        MessageBox(owner, KObj::CMessage("MSG_GADRA_HELP_FILE_MISSING", QDir::toNativeSeparators(helpFile)), {},
                   MB_OK | MB_ICONERROR);
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    const bool opened = Launcher() ? Launcher()(url, topic) : QDesktopServices::openUrl(url);
    if (!opened)
        MessageBox(owner, KObj::CMessage("MSG_GADRA_HELP_VIEWER_FAILED", QDir::toNativeSeparators(helpFile)), {},
                   MB_OK | MB_ICONERROR);
    return opened;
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
