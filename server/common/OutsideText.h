#pragma once
// Text from outside (names, addresses, file names, what a peer sent) as it may
// appear in a log line or an error text: control characters and bytes that
// are not UTF-8 become visible escapes (\n, \t, \x1b, \xff), so such text can
// neither forge a line nor drive a terminal.

#include <QByteArray>
#include <QString>

namespace Daemon {

class OutsideText {
public:
    static QString Escaped(const QByteArray& bytes);
    static QString Escaped(const QString& text) { return Escaped(text.toUtf8()); }
    // Whether the text is UTF-8 without control characters, as names must be.
    static bool IsClean(const QByteArray& bytes);
    // The text with each control character and each byte that is not UTF-8
    // replaced by the given character: a name that is clean.
    static QString Replaced(const QByteArray& bytes, QChar replacement);
};

} // namespace Daemon
