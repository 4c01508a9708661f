#pragma once
// A prompt service for tests: records every question and answers from a
// script. Installed while the object lives. A question the script did not
// expect gets the safe default (OK, No, Cancel, no file) and is counted.

#include "GadraPrompt.h"

#include <QQueue>

namespace Gadra {

struct TPromptRecord {
    enum TKind { PK_MessageBox, PK_MessageBoxWithCheck, PK_SaveFile } kind = PK_MessageBox;
    CUnicodeString text;
    CUnicodeString caption;
    unsigned flags = 0;
    CUnicodeString checkText;
    bool checkedBefore = false;
    CWnd* owner = nullptr;
    TSaveFileRequest request;
    // The wait cursor was on while the question was asked.
    bool underWaitCursor = false;
};

class CScriptedPromptService : public IPromptService {
public:
    CScriptedPromptService();
    ~CScriptedPromptService() override;
    CScriptedPromptService(const CScriptedPromptService&) = delete;
    CScriptedPromptService& operator=(const CScriptedPromptService&) = delete;

    // The next answers, in order.
    void Answer(int result);
    void AnswerWithCheck(int result, bool checked);
    void AnswerSaveFile(const CUnicodeString& path); // empty: the user cancels

    const KObj::CArray<TPromptRecord>& GetRecords() const { return records; }
    int GetCount() const { return static_cast<int>(records.size()); }
    const TPromptRecord& Last() const;
    int GetUnexpectedCount() const { return unexpected; }
    int GetPendingAnswers() const { return static_cast<int>(answers.size()); }
    void Clear();

    int MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags) override;
    int MessageBoxWithCheck(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags,
                            const CUnicodeString& checkText, bool& checked) override;
    bool GetSaveFileName(CWnd* owner, const TSaveFileRequest& request, CUnicodeString& path) override;

private:
    struct TAnswer {
        int result = IDOK;
        bool setsCheck = false;
        bool checked = false;
        bool isFile = false;
        CUnicodeString path;
    };
    bool Next(TAnswer& answer);

    IPromptService* previous = nullptr;
    QQueue<TAnswer> answers;
    KObj::CArray<TPromptRecord> records;
    int unexpected = 0;
};

} // namespace Gadra
