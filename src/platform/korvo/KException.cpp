/*
 * Builds the texts of the foundation's exceptions and raises or reports them. An internal error's
 * text is fixed when it is constructed, while a CError formats its identifier and parameters on
 * each GetText call, and what() goes through that same virtual call. Warning hands an exception to
 * one process-wide handler, or to stderr while none is set.
 */
#include "KException.h"

#include "KMessage.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace KObj {

CException::CException(CUnicodeString text) : text(std::move(text))
{
}

CException::~CException() = default;

CUnicodeString CException::GetText() const
{
    return text;
}

const char* CException::what() const noexcept
{
    // The conversion may throw, and an exception leaving a noexcept function would end the
    // program, hence the fixed text. The returned pointer belongs to this object and holds until
    // its next what() or its destruction.
    try {
        utf8 = GetText().toUtf8();
    } catch (...) {
        return "exception";
    }
    return utf8.constData();
}

CError::CError(CUnicodeString id, CArray<CUnicodeString> params) : id(std::move(id)), params(std::move(params))
{
}

CUnicodeString CError::GetText() const
{
    return FormatMessage(id.toUtf8().constData(), params);
}

void GenerateCheck(const CError& error)
{
    throw error;
}

static CUnicodeString InternalErrorText(const CUnicodeString& unit, int line, const CUnicodeString& detail)
{
    CUnicodeString text = QStringLiteral("Internal error in %1, line %2").arg(unit).arg(line);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

// The base is initialized before the members, so the text is built from unit and detail before
// they are moved away.
CInternalError::CInternalError(CUnicodeString unit, int line, CUnicodeString detail)
    : CException(InternalErrorText(unit, line, detail)), unit(std::move(unit)), line(line), detail(std::move(detail))
{
}

void RaiseInternalError(const char* unit, int line, const CUnicodeString& detail)
{
    CInternalError error(QString::fromUtf8(unit), line, detail);
    std::fprintf(stderr, "%s\n", error.GetText().toLocal8Bit().constData());
    std::fflush(stderr);
    throw error;
}

CMemoryException::CMemoryException() : CException(QStringLiteral("Out of memory"))
{
}

static std::atomic<TWarningHandler> warningHandler{nullptr};

TWarningHandler SetWarningHandler(TWarningHandler handler)
{
    return warningHandler.exchange(handler);
}

void Warning(const CException& exception)
{
    // Loaded once, so a handler reset on another thread cannot turn null between the test and the
    // call.
    if (TWarningHandler handler = warningHandler.load()) {
        handler(exception);
        return;
    }
    std::fprintf(stderr, "%s\n", exception.GetText().toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace KObj

namespace KorvoNet {

CKorvoNetException::CKorvoNetException(KObj::CUnicodeString text, TCause netCause)
    : KObj::CException(std::move(text)), cause(netCause)
{
}

KObj::int64 SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace KorvoNet
