#include "KMessage.h"

#include <QCoreApplication>

namespace KObj {

CMessage::CMessage(const char* id) : id(id)
{
}

CMessage& CMessage::AddParam(const CUnicodeString& param)
{
    params.append(param);
    return *this;
}

CMessage& CMessage::AddParam(int param)
{
    params.append(QString::number(param));
    return *this;
}

CUnicodeString CMessage::GetText() const
{
    return FormatMessage(id.constData(), params);
}

// One pass over the text: a parameter that itself contains "%2" is copied as
// it is, never substituted again. "%%" gives a single percent sign; a
// placeholder without a parameter stays in the text.
static CUnicodeString Substitute(const CUnicodeString& text, const CArray<CUnicodeString>& params)
{
    CUnicodeString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'%' || i + 1 >= n) {
            result += c;
            continue;
        }
        if (text[i + 1] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        int number = 0;
        while (j < n && j - i <= 2 && text[j].isDigit()) {
            number = number * 10 + text[j].digitValue();
            ++j;
        }
        if (j == i + 1 || number < 1 || number > params.size()) {
            result += text.mid(i, j - i);
            i = j - 1;
            continue;
        }
        result += params[number - 1];
        i = j - 1;
    }
    return result;
}

CUnicodeString FormatMessage(const char* id, const CArray<CUnicodeString>& params)
{
    if (!id || !*id)
        return {};
    const CUnicodeString text = qtTrId(id);
    // qtTrId answers with the identifier itself when no catalogue has it.
    if (text.isEmpty())
        return QString::fromUtf8(id);
    return Substitute(text, params);
}

} // namespace KObj
