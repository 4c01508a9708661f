/*
 * Splits command lines into arguments and tests an argument against a switch name. The text
 * splitter reads the program name by simpler rules than the arguments after it, because a
 * backslash there does not escape a quote. The overload without a parameter takes arguments
 * already split, from Qt when an application object exists and otherwise from the process's own
 * record on Linux. IsSwitch handles one argument at a time and keeps no state.
 */
#include "KCommandLine.h"

#include <QCoreApplication>
#include <QFile>

namespace KObj {

CArray<CUnicodeString> ParseCommandLine(const CUnicodeString& commandLine)
{
    CArray<CUnicodeString> args;
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };

    // The program name: quotes group, backslashes are path separators.
    while (i < n && isBlank(commandLine[i]))
        ++i;
    if (i >= n)
        return args;
    {
        CUnicodeString program;
        bool quoted = false;
        // Quotes are dropped wherever they stand, so "C:\My Tools\a.exe" -x yields C:\My
        // Tools\a.exe.
        for (; i < n; ++i) {
            const QChar c = commandLine[i];
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && isBlank(c))
                break;
            else
                program += c;
        }
        args.append(program);
    }

    for (;;) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        CUnicodeString arg;
        bool quoted = false;
        while (i < n) {
            const QChar c = commandLine[i];
            if (c == u'\\') {
                qsizetype count = 0;
                while (i < n && commandLine[i] == u'\\') {
                    ++count;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote. With two,
                // one backslash is added and the quote stays at i, so the next round treats it as
                // a grouping quote.
                if (i < n && commandLine[i] == u'"') {
                    arg += CUnicodeString(count / 2, u'\\');
                    if (count % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg += CUnicodeString(count, u'\\');
                }
                continue;
            }
            if (c == u'"') {
                if (quoted && i + 1 < n && commandLine[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && isBlank(c))
                break;
            arg += c;
            ++i;
        }
        // An empty argument is kept: "" opens and closes a group and adds nothing to arg.
        args.append(arg);
    }
    return args;
}

CArray<CUnicodeString> ParseCommandLine()
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    CArray<CUnicodeString> args;
#if defined(Q_OS_LINUX)
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = file.readAll().split('\0');
        for (qsizetype k = 0; k + 1 < parts.size(); ++k) // the last part follows the final NUL
            args.append(QString::fromLocal8Bit(parts[k]));
    }
#endif
    return args;
}

bool IsSwitch(const CUnicodeString& arg, const CUnicodeString& name, CUnicodeString* value, int minLength)
{
    qsizetype start = 0;
    // Tested before the single dash, which would match too and leave a dash in the name.
    if (arg.startsWith(QLatin1String("--")))
        start = 2;
    else if (arg.startsWith(u'/') || arg.startsWith(u'-'))
        start = 1;
    else
        return false;

    qsizetype end = start;
    while (end < arg.size() && arg[end] != u':' && arg[end] != u'=')
        ++end;
    const CUnicodeString given = arg.mid(start, end - start).toLower();
    const CUnicodeString wanted = name.toLower();
    if (given.isEmpty())
        return false;
    // With name language and minLength 3, /lang:de matches as lang and gives the value de, while
    // /la is too short.
    if (minLength < 0 || minLength >= wanted.size()) {
        if (given != wanted)
            return false;
    } else if (given.size() < std::max(minLength, 1) || !wanted.startsWith(given)) {
        return false;
    }
    if (value)
        *value = end < arg.size() ? arg.mid(end + 1) : CUnicodeString();
    return true;
}

} // namespace KObj
