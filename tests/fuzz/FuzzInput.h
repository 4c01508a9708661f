#pragma once
// Reads a fuzzer's bytes as the values a harness needs: texts as UTF-16 code
// units (any of them, NUL and lone surrogates included) or as UTF-8, small
// numbers, and the rest. A harness reports a broken property with Fail, which
// aborts so that libFuzzer keeps the input.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Fuzz {

[[noreturn]] inline void Fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "property broken: %s: %s\n", what, detail.toUtf8().toPercentEncoding().constData());
    std::abort();
}

inline void Require(bool holds, const char* what, const QString& detail = {})
{
    if (!holds)
        Fail(what, detail);
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int Int(int limit) { return limit <= 0 ? 0 : static_cast<int>(Word() % static_cast<uint32_t>(limit)); }
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    // Up to maxUnits code units, as given.
    QString Utf16(int maxUnits)
    {
        const int units = Int(maxUnits + 1);
        QString text;
        for (int i = 0; i < units && at + 1 < size; ++i)
            text.append(QChar(static_cast<char16_t>(Byte() << 8 | Byte())));
        return text;
    }
    // A text up to the next 0xff byte (or the end), as UTF-8.
    QString Utf8()
    {
        const size_t start = at;
        while (at < size && data[at] != 0xff)
            ++at;
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(data + start), static_cast<qsizetype>(at - start));
        if (at < size)
            ++at;
        return text;
    }
    // Texts separated by 0xff bytes, the rest of the input.
    QStringList Utf8List()
    {
        QStringList texts;
        while (!Empty())
            texts.append(Utf8());
        return texts;
    }
    QByteArray Rest()
    {
        const QByteArray rest(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(size - at));
        at = size;
        return rest;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

inline bool HasControlChar(const QString& text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace Fuzz
