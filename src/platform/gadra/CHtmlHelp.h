#pragma once
// The help file of the program and its topics. The program names its help
// file "<name>.chm"; what ships beside it is the compiled Qt help file
// "<name>.qch", shown in the program's own help window at the topic. A
// missing file is said plainly, naming the path.

#include "GadraDefs.h"

#include <QPointer>

#include <functional>

class QUrl;

namespace Gadra {

class CHelpWindow;
class CWnd;

class CHtmlHelp {
public:
    CHtmlHelp();
    ~CHtmlHelp();
    CHtmlHelp(const CHtmlHelp&) = delete;
    CHtmlHelp& operator=(const CHtmlHelp&) = delete;

    // Also makes this the library's current help object.
    void SetHelpFile(const CUnicodeString& path);
    const CUnicodeString& GetHelpFile() const { return helpFile; }
    // The file the help window reads: the help file with .qch for .chm.
    CUnicodeString GetViewerFile() const;
    // Opens the help window at the topic; false (after telling the user over
    // owner) when the file is missing or cannot be read.
    bool ShowTopic(CWnd* owner, const CUnicodeString& topic);
    // The help window, once a topic has been shown; null before and after
    // it was closed with the window it was opened over.
    CHelpWindow* GetWindow() const;

    // The object that last got a help file, or null.
    static CHtmlHelp* GetCurrent();

    // Tests see what would be opened instead of opening the window.
    using TLauncher = std::function<bool(const QUrl& file, const CUnicodeString& topic)>;
    static TLauncher SetLauncher(TLauncher launcher);

private:
    CUnicodeString helpFile;
    QPointer<CHelpWindow> window;
};

} // namespace Gadra
