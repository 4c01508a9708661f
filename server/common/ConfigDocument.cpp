/*
 * Reads a JSON configuration and ties each complaint to its place in the file. Load checks that
 * the file is readable and not too large, then hands its bytes to Parse, which blanks the
 * comments, lets Qt judge the syntax and runs Scan over the same text to record byte offsets under
 * slash-joined paths. CheckObject later walks the parsed tree by the same paths, and ErrorAt turns
 * a path back into line and column. Parse must therefore succeed before CheckObject is called.
 */
#include "ConfigDocument.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Daemon {

namespace {

// Also keeps every offset of a loaded file well within the int that the offset tables store.
constexpr qint64 MaxConfigBytes = 16 * 1024 * 1024;

// Blanks every // comment that stands outside a string, keeping line breaks.
QByteArray WithoutComments(QByteArray text)
{
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The escaped character is skipped, so \" does not end the string. Slashes in a string
            // such as "a//b" stay because the comment test runs only outside strings.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            // Each byte is replaced by one space, so the text keeps its length and later offsets
            // still fit the file. The line break is left for the outer loop to step over.
            while (i < text.size() && text[i] != '\n')
                text[i++] = ' ';
        }
    }
    return text;
}

// Fills the "not ..." end of a message: scalars are shown by value, lists and objects by kind. An
// undefined value, as a path that leads nowhere gives, becomes "nothing".
QString TypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::String:
        return QStringLiteral("\"%1\"").arg(value.toString());
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("nothing");
    }
}

// JSON has a single number type, so 8.0 passes as whole and 8.5 does not. Both bounds are
// inclusive, and the comparison is made in double, so a huge number is simply out of range instead
// of overflowing an int.
bool IsInteger(const QJsonValue& value, int min, int max)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::floor(number) == number && number >= min && number <= max;
}

} // namespace

bool ConfigDocument::Load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxConfigBytes) {
        error = QStringLiteral("%1: larger than %2 MiB").arg(path).arg(MaxConfigBytes >> 20);
        return false;
    }
    return Parse(file.readAll(), path, error);
}

bool ConfigDocument::Parse(const QByteArray& content, const QString& name, QString& error)
{
    fileName = name;
    text = WithoutComments(content);
    valueOffsets.clear();
    keyOffsets.clear();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // A syntax error has no path of its own; this made-up one lets ErrorAt turn the parser's
        // offset into line and column.
        valueOffsets.insert(QStringLiteral("#error"), parseError.offset);
        error = ErrorAt(QStringLiteral("#error"), QStringLiteral("not JSON: %1").arg(parseError.errorString()));
        return false;
    }
    if (!document.isObject()) {
        error = QStringLiteral("%1:1:1: the configuration is not a JSON object ({...})").arg(fileName);
        return false;
    }
    root = document.object();
    return Scan(error);
}

// The text is valid JSON here: this only records where each key and value begins.
bool ConfigDocument::Scan(QString& error)
{
    // The one cursor shared by the lambdas below; it only moves forward. Since Qt has accepted the
    // text, they need not report syntax errors.
    qsizetype pos = 0;
    auto skipSpace = [&] {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    };
    auto skipString = [&] {
        ++pos;
        while (pos < text.size() && text[pos] != '"')
            pos += text[pos] == '\\' ? 2 : 1;
        ++pos;
    };
    // Calls itself for nested values, which is why it is a std::function. On return the cursor
    // stands just behind the value, where the caller expects a comma or a closing bracket.
    std::function<bool(const QString&)> value = [&](const QString& path) -> bool {
        skipSpace();
        // In {"projects":[{"name":"a"}]} the path projects/0/name gets value offset 21 and key
        // offset 14, which Where reports as columns 22 and 15.
        valueOffsets.insert(path, static_cast<int>(pos));
        const char c = pos < text.size() ? text[pos] : '\0';
        if (c == '{') {
            ++pos;
            skipSpace();
            if (pos < text.size() && text[pos] == '}') {
                ++pos;
                return true;
            }
            QStringList seen;
            while (pos < text.size()) {
                skipSpace();
                const qsizetype keyStart = pos;
                skipString();
                const QByteArray raw = text.mid(keyStart, pos - keyStart);
                const QString key = QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString();
                const QString child = Child(path, key);
                // The parsed object holds just one value per key, so a repeated key can be noticed
                // only here. Its offset is stored first to make the error point at the second
                // occurrence.
                if (seen.contains(key)) {
                    keyOffsets.insert(child, static_cast<int>(keyStart));
                    error = ErrorAt(child, QStringLiteral("\"%1\" is given twice").arg(key), true);
                    return false;
                }
                seen << key;
                keyOffsets.insert(child, static_cast<int>(keyStart));
                skipSpace();
                ++pos; // ':'
                if (!value(child))
                    return false;
                skipSpace();
                // Steps over the comma or the closing brace, whichever is there; a comma leads to
                // the next key.
                if (pos < text.size() && text[pos++] == '}')
                    return true;
            }
            return true;
        }
        if (c == '[') {
            ++pos;
            skipSpace();
            if (pos < text.size() && text[pos] == ']') {
                ++pos;
                return true;
            }
            for (int index = 0; pos < text.size(); ++index) {
                if (!value(Child(path, index)))
                    return false;
                skipSpace();
                if (pos < text.size() && text[pos++] == ']')
                    return true;
            }
            return true;
        }
        if (c == '"') {
            skipString();
            return true;
        }
        // Numbers, true, false and null have no closing mark, so they run up to a delimiter, which
        // is left for the caller to consume.
        while (pos < text.size() && !std::strchr(",]} \t\r\n", text[pos]))
            ++pos;
        return true;
    };
    return value(QString());
}

QString ConfigDocument::Child(const QString& path, const QString& key)
{
    // The root's path is empty, so its keys get no leading slash.
    return path.isEmpty() ? key : path + QLatin1Char('/') + key;
}

QString ConfigDocument::Child(const QString& path, int index)
{
    return Child(path, QString::number(index));
}

QString ConfigDocument::Where(const QString& path, bool key) const
{
    // A path without a recorded offset falls back to 0, reported as 1:1. The bound keeps an offset
    // from pointing past the end of the text.
    const int offset = qBound(0, (key ? keyOffsets : valueOffsets).value(path, 0), static_cast<int>(text.size()));
    const QByteArray before = text.left(offset);
    const int line = static_cast<int>(before.count('\n')) + 1;
    // Counts decoded characters instead of bytes, so an "ä" before the place adds one column, not
    // two. On the first line lastIndexOf gives -1, and adding 1 starts the count at byte 0.
    const int column = static_cast<int>(QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size()) + 1;
    return QStringLiteral("%1:%2:%3").arg(fileName).arg(line).arg(column);
}

QString ConfigDocument::ErrorAt(const QString& path, const QString& message, bool key) const
{
    return QStringLiteral("%1: %2").arg(Where(path, key), message);
}

// Worded to follow "is" in the messages of CheckValue, as in: "port" is a whole number from 1 to
// 9, not 12.
QString ConfigDocument::Expected(const ConfigKey& key)
{
    switch (key.type) {
    case CT_Text:
        return QStringLiteral("a text in quotes");
    case CT_Number:
        return QStringLiteral("a whole number from %1 to %2").arg(key.min).arg(key.max);
    case CT_Bool:
        return QStringLiteral("true or false");
    case CT_Choice:
        return QStringLiteral("one of \"%1\"").arg(key.choices.join(QLatin1String("\", \"")));
    case CT_TextList:
        return QStringLiteral("a list of texts in quotes");
    case CT_NumberList:
        return QStringLiteral("a list of whole numbers from %1 to %2").arg(key.min).arg(key.max);
    case CT_ObjectList:
        return QStringLiteral("a list of objects ({...})");
    }
    return QString();
}

bool ConfigDocument::CheckValue(const QString& path, const QJsonValue& value, const ConfigKey& key,
                                QString& error) const
{
    bool ok = false;
    switch (key.type) {
    case CT_Text:
        ok = value.isString();
        break;
    case CT_Number:
        ok = IsInteger(value, key.min, key.max);
        break;
    case CT_Bool:
        ok = value.isBool();
        break;
    case CT_Choice:
        ok = value.isString() && key.choices.contains(value.toString());
        break;
    case CT_TextList:
    case CT_NumberList:
    case CT_ObjectList:
        // A value that is no list leaves ok false and gets the general message below. In a list
        // the first bad item is reported at its own path, such as sizes/1 for the second; an empty
        // list passes.
        if (!value.isArray())
            break;
        for (int i = 0; i < value.toArray().size(); ++i) {
            const QJsonValue item = value.toArray().at(i);
            const bool itemOk = key.type == CT_TextList     ? item.isString()
                                : key.type == CT_NumberList ? IsInteger(item, key.min, key.max)
                                                            : item.isObject();
            if (!itemOk) {
                error = ErrorAt(Child(path, i), QStringLiteral("\"%1\" is %2, not %3 in it")
                                                    .arg(QLatin1String(key.key), Expected(key), TypeName(item)));
                return false;
            }
        }
        ok = true;
        break;
    }
    if (!ok)
        error = ErrorAt(
            path, QStringLiteral("\"%1\" is %2, not %3").arg(QLatin1String(key.key), Expected(key), TypeName(value)));
    return ok;
}

bool ConfigDocument::CheckObject(const QString& path, const QList<ConfigKey>& keys, QString& error) const
{
    // An empty path means the root itself; otherwise the path is followed from there.
    QJsonObject object = root;
    if (!path.isEmpty()) {
        QJsonValue at = root;
        // Each part is an index when the current value is a list and a key otherwise. A missing
        // step gives an undefined value, which fails the object test below.
        for (const QString& part : path.split(QLatin1Char('/')))
            at = at.isArray() ? at.toArray().at(part.toInt()) : at.toObject().value(part);
        if (!at.isObject()) {
            error = ErrorAt(path, QStringLiteral("expected an object ({...}), not %1").arg(TypeName(at)));
            return false;
        }
        object = at.toObject();
    }
    // Looks only at keys that are present, so a missing key is no error here. Qt iterates them in
    // key order, so with two mistakes the one reported need not be the first in the file.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto known = std::find_if(keys.begin(), keys.end(),
                                        [&](const ConfigKey& key) { return it.key() == QLatin1String(key.key); });
        const QString child = Child(path, it.key());
        if (known == keys.end()) {
            QStringList names;
            for (const ConfigKey& key : keys)
                names << QLatin1String(key.key);
            error = ErrorAt(child, QStringLiteral("unknown key \"%1\"; known here: %2").arg(it.key(), names.join(", ")),
                            true);
            return false;
        }
        // For a list of objects this confirms only that the items are objects; their own keys take
        // a further CheckObject call with a path such as projects/0.
        if (!CheckValue(child, it.value(), *known, error))
            return false;
    }
    return true;
}

} // namespace Daemon
