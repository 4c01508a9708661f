/*
 * Stands in for the prompt service and answers questions from a queue filled in advance. Answer,
 * AnswerWithCheck and AnswerSaveFile append to the queue, and a question first stores its record,
 * then takes the front entry through Next. Entries are matched by order, not by kind, so a test
 * must queue them in the order the program asks.
 */
#include "CScriptedPromptService.h"

#include <QCursor>
#include <QGuiApplication>

#include "KException.h"

namespace Gadra {

// Installs itself and keeps the service it replaces, which the destructor puts back; nested
// instances must therefore be destroyed in reverse order.
CScriptedPromptService::CScriptedPromptService() : previous(SetPromptService(this))
{
}

CScriptedPromptService::~CScriptedPromptService()
{
    SetPromptService(previous);
}

void CScriptedPromptService::Answer(int result)
{
    TAnswer answer;
    answer.result = result;
    answers.enqueue(answer);
}

void CScriptedPromptService::AnswerWithCheck(int result, bool checked)
{
    TAnswer answer;
    answer.result = result;
    answer.setsCheck = true;
    answer.checked = checked;
    answers.enqueue(answer);
}

void CScriptedPromptService::AnswerSaveFile(const CUnicodeString& path)
{
    TAnswer answer;
    answer.isFile = true;
    answer.path = path;
    answers.enqueue(answer);
}

// Needs at least one record; the reference points into records, so it must not be used after
// Clear.
const TPromptRecord& CScriptedPromptService::Last() const
{
    KORVO_CHECK(!records.isEmpty(), "CScriptedPromptService");
    return records.constLast();
}

void CScriptedPromptService::Clear()
{
    records.clear();
    answers.clear();
    unexpected = 0;
}

bool CScriptedPromptService::Next(TAnswer& answer)
{
    // An empty queue is what raises the unexpected count; an entry of the wrong kind is removed
    // without being counted.
    if (answers.isEmpty()) {
        ++unexpected;
        return false;
    }
    answer = answers.dequeue();
    return true;
}

namespace {
int DefaultAnswer(unsigned flags)
{
    // The mask drops the icon: MB_YESNO with MB_ICONQUESTION is 0x24, the mask leaves 0x4, and the
    // answer is IDNO.
    switch (flags & MB_BUTTONMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}
} // namespace

namespace {
bool UnderWaitCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}
} // namespace

int CScriptedPromptService::MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption,
                                       unsigned flags)
{
    TPromptRecord record;
    record.text = text;
    record.caption = caption;
    record.flags = flags;
    record.owner = owner;
    record.underWaitCursor = UnderWaitCursor();
    records.append(record);
    TAnswer answer;
    return Next(answer) && !answer.isFile ? answer.result : DefaultAnswer(flags);
}

int CScriptedPromptService::MessageBoxWithCheck(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption,
                                                unsigned flags, const CUnicodeString& checkText, bool& checked)
{
    TPromptRecord record;
    record.kind = TPromptRecord::PK_MessageBoxWithCheck;
    record.text = text;
    record.caption = caption;
    record.flags = flags;
    record.checkText = checkText;
    // Taken before the answer is applied, as checked may be overwritten below.
    record.checkedBefore = checked;
    record.owner = owner;
    record.underWaitCursor = UnderWaitCursor();
    records.append(record);
    TAnswer answer;
    if (!Next(answer) || answer.isFile)
        return DefaultAnswer(flags);
    // An entry queued by plain Answer leaves the caller's check mark as it was.
    if (answer.setsCheck)
        checked = answer.checked;
    return answer.result;
}

bool CScriptedPromptService::GetSaveFileName(CWnd* owner, const TSaveFileRequest& request, CUnicodeString& path)
{
    TPromptRecord record;
    record.kind = TPromptRecord::PK_SaveFile;
    record.owner = owner;
    record.request = request;
    records.append(record);
    TAnswer answer;
    // path is written on success only, so a cancelled dialog leaves the caller's value.
    if (!Next(answer) || !answer.isFile || answer.path.isEmpty())
        return false;
    path = answer.path;
    return true;
}

} // namespace Gadra
