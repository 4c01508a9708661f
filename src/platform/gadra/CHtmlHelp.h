#pragma once
// The help file of the program and its topics, shown with the platform's
// viewer for the file. A missing file is said plainly, naming the path.

#include "GadraDefs.h"

#include <functional>

class QUrl;

namespace Gadra {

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
    // Opens the topic; false (after telling the user over owner) when the
    // file is missing or no viewer opens it.
    bool ShowTopic(CWnd* owner, const CUnicodeString& topic);

    // The object that last got a help file, or null.
    static CHtmlHelp* GetCurrent();

    // Tests see what would be opened instead of starting a viewer.
    using TLauncher = std::function<bool(const QUrl& file, const CUnicodeString& topic)>;
    static TLauncher SetLauncher(TLauncher launcher);

private:
    CUnicodeString helpFile;
};

} // namespace Gadra
