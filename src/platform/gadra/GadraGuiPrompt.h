#pragma once
// The prompt service on screen: QMessageBox (with a check box for the
// check-mark variant) and QFileDialog. GadraMain installs it.

#include "GadraPrompt.h"

namespace Gadra {

class CGuiPromptService : public IPromptService {
public:
    int MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags) override;
    int MessageBoxWithCheck(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags,
                            const CUnicodeString& checkText, bool& checked) override;
    bool GetSaveFileName(CWnd* owner, const TSaveFileRequest& request, CUnicodeString& path) override;
};

// The chosen name with the default extension added when it has none.
CUnicodeString AddDefaultExtension(const CUnicodeString& path, const CUnicodeString& extension);

} // namespace Gadra
