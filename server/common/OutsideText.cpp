#include "OutsideText.h"

namespace Daemon {

namespace {

// The length of the UTF-8 sequence at i (1 to 4), or 0 when it is not one.
int SequenceAt(const QByteArray& bytes, qsizetype i)
{
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return 0;
    return length;
}

// C0 and C1 controls and DEL; the C1 ones are two bytes of UTF-8.
bool IsControl(const QByteArray& bytes, qsizetype i, int length)
{
    const auto lead = static_cast<unsigned char>(bytes.at(i));
    if (length == 1)
        return lead < 0x20 || lead == 0x7f;
    return length == 2 && lead == 0xc2 && static_cast<unsigned char>(bytes.at(i + 1)) < 0xa0;
}

} // namespace

QString OutsideText::Escaped(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceAt(bytes, i);
        if (length > 0 && !IsControl(bytes, i, length)) {
            out.append(bytes.constData() + i, length);
            i += length;
            continue;
        }
        // A byte that is no UTF-8 shows as itself; a control as its code
        // point (a C1 control is two bytes, the second one its code).
        const unsigned code = static_cast<unsigned char>(bytes.at(length == 2 ? i + 1 : i));
        switch (code) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\x" + QByteArray::number(code, 16).rightJustified(2, '0');
            break;
        }
        i += length > 0 ? length : 1;
    }
    return QString::fromUtf8(out);
}

QString OutsideText::Replaced(const QByteArray& bytes, QChar replacement)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceAt(bytes, i);
        if (length > 0 && !IsControl(bytes, i, length))
            out += QString::fromUtf8(bytes.constData() + i, length);
        else
            out += replacement;
        i += length > 0 ? length : 1;
    }
    return out;
}

bool OutsideText::IsClean(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = SequenceAt(bytes, i);
        if (length == 0 || IsControl(bytes, i, length))
            return false;
        i += length;
    }
    return true;
}

} // namespace Daemon
