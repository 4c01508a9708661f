/*
 * Converts text to and from numbers and booleans, and compares texts. The parsers assign their
 * output only on success, so a caller's default survives a bad text, and they read back what
 * UnicodeStr writes for the same type.
 */
#include "KString.h"

namespace KObj {

bool Value(const CUnicodeString& text, int32& value)
{
    // QString::toInt forgives surrounding blanks; a setting or a column text
    // with them is not a number here.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    // toInt returns 0 on failure, so the result waits in a local until ok is known.
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

bool Value(const CUnicodeString& text, bool& value)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

CUnicodeString UnicodeStr(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

CUnicodeString UnicodeStr(int32 value)
{
    return QString::number(value);
}

CUnicodeString UnicodeStr(int64 value)
{
    return QString::number(value);
}

// Folding works unit by unit: "Server" and "service" share 4 units when case is ignored, 0 when it
// counts.
qsizetype CommonPref(const CUnicodeString& a, const CUnicodeString& b, Qt::CaseSensitivity cs)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    if (cs == Qt::CaseSensitive) {
        while (i < n && a[i] == b[i])
            ++i;
    } else {
        while (i < n && a[i].toCaseFolded() == b[i].toCaseFolded())
            ++i;
    }
    return i;
}

CUnicodeString ToLower(const CUnicodeString& text)
{
    return text.toLower();
}

} // namespace KObj
