#pragma once
// Errors of the foundation library. Exceptions are thrown by value and caught
// by reference (catch (const KObj::CException& e)); GetText is what handlers
// show to the user.

#include "KTypes.h"
#include "KorvoExport.h"

#include <exception>

namespace KObj {

class KORVO_EXPORT CException : public std::exception {
public:
    explicit CException(CUnicodeString text = {});
    ~CException() override;

    virtual CUnicodeString GetText() const;
    const char* what() const noexcept override;

protected:
    CUnicodeString text;

private:
    mutable QByteArray utf8;
};

// A user-level error named by a message identifier ("ERR_ZOL_..."), with
// parameters substituted into its text in order (%1, %2, ...).
class KORVO_EXPORT CError : public CException {
public:
    explicit CError(CUnicodeString id, CArray<CUnicodeString> params = {});

    const CUnicodeString& GetId() const { return id; }
    const CArray<CUnicodeString>& GetParams() const { return params; }
    CUnicodeString GetText() const override;

private:
    CUnicodeString id;
    CArray<CUnicodeString> params;
};

// Raises the error (throws it). Never returns.
[[noreturn]] KORVO_EXPORT void GenerateCheck(const CError& error);

// A program defect: a broken invariant, a bad index, a failed cast. Carries
// the source unit and line; it is logged to stderr when raised.
class KORVO_EXPORT CInternalError : public CException {
public:
    CInternalError(CUnicodeString unit, int line, CUnicodeString detail = {});

    const CUnicodeString& GetUnit() const { return unit; }
    int GetLine() const { return line; }
    const CUnicodeString& GetDetail() const { return detail; }

private:
    CUnicodeString unit;
    int line;
    CUnicodeString detail;
};

[[noreturn]] KORVO_EXPORT void RaiseInternalError(const char* unit, int line, const CUnicodeString& detail = {});

// The out-of-memory exception of the library's allocator.
class KORVO_EXPORT CMemoryException : public CException {
public:
    CMemoryException();
};

// Reports an exception to the user: through the handler that the window
// library installs while a GUI runs, to stderr otherwise.
KORVO_EXPORT void Warning(const CException& exception);
using TWarningHandler = void (*)(const CException& exception);
// Returns the previous handler; nullptr restores the stderr report.
KORVO_EXPORT TWarningHandler SetWarningHandler(TWarningHandler handler);

} // namespace KObj

namespace KorvoNet {

// A network failure: the peer is unreachable, a deadline passed, the
// connection dropped. It says what the transport saw, so that whoever checks
// the connection afterwards can tell a service that hangs from one that is
// restarting.
class KORVO_EXPORT CKorvoNetException : public KObj::CException {
public:
    enum TCause {
        NC_Other,
        NC_Refused,   // nothing listens (yet) at the address
        NC_Reset,     // an open connection was reset or closed by the peer
        NC_Keepalive, // the peer stopped answering the connection's pings
        NC_Deadline,  // no answer within the call's deadline
    };

    explicit CKorvoNetException(KObj::CUnicodeString text, TCause cause = NC_Other);

    TCause GetCause() const { return cause; }
    // The service was seen silent (heartbeats stopped) during the very call
    // that failed, before its deadline: asking it again would only wait again.
    bool WasServiceSilent() const { return serviceSilent; }
    void SetServiceSilent(bool silent) { serviceSilent = silent; }
    // When the failed call's deadline ends (steady clock, ms); 0 when none.
    KObj::int64 GetDeadlineMs() const { return deadlineMs; }
    void SetDeadlineMs(KObj::int64 ms) { deadlineMs = ms; }

private:
    TCause cause;
    bool serviceSilent = false;
    KObj::int64 deadlineMs = 0;
};

// The steady clock in milliseconds, the time base of GetDeadlineMs.
KORVO_EXPORT KObj::int64 SteadyNowMs();

} // namespace KorvoNet

// KORVO_INTERNAL_ERROR("Unit") raises an internal error naming the unit and
// the current line; an optional second argument adds a detail text.
#define KORVO_INTERNAL_ERROR(unit, ...) ::KObj::RaiseInternalError(unit, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define KORVO_CHECK(cond, unit)                                                                                        \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::KObj::RaiseInternalError(unit, __LINE__, QStringLiteral(#cond));                                         \
    } while (0)
