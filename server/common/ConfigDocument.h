#pragma once
// A daemon's configuration file: JSON in which a line may end in a // comment,
// read with the place of every key and value, so that whatever is wrong is
// reported as FILE:LINE:COLUMN with what was expected there.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Daemon {

enum TConfigType { CT_Text, CT_Number, CT_Bool, CT_Choice, CT_TextList, CT_NumberList, CT_ObjectList };

// One key a configuration object may have.
struct ConfigKey {
    const char* key;
    TConfigType type;
    const char* defaultText; // as the manual shows it; nullptr when there is none
    const char* help;
    int min = 0; // CT_Number and the items of CT_NumberList
    int max = 0;
    QStringList choices = {}; // CT_Choice
};

class ConfigDocument {
public:
    // false with "FILE:LINE:COLUMN: what is wrong" (or "FILE: why it cannot be read").
    bool Load(const QString& path, QString& error);
    bool Parse(const QByteArray& text, const QString& fileName, QString& error);

    const QJsonObject& Root() const { return root; }
    const QString& FileName() const { return fileName; }
    // "FILE:LINE:COLUMN" of the value at path ("projects/1/name"; "" is the
    // whole document), or of its key when key is true.
    QString Where(const QString& path, bool key = false) const;
    // "FILE:LINE:COLUMN: message" at the value of path.
    QString ErrorAt(const QString& path, const QString& message, bool key = false) const;

    // Every key of the object at path is one of keys, of its type and range;
    // false with the first that is not.
    bool CheckObject(const QString& path, const QList<ConfigKey>& keys, QString& error) const;
    // Child path of an object key or an array index.
    static QString Child(const QString& path, const QString& key);
    static QString Child(const QString& path, int index);
    // "a number from 1 to 64", "true or false", "one of pdf, text, command"...
    static QString Expected(const ConfigKey& key);

private:
    bool CheckValue(const QString& path, const QJsonValue& value, const ConfigKey& key, QString& error) const;
    bool Scan(QString& error);

    QString fileName;
    QByteArray text; // comments blanked out, so that offsets stay those of the file
    QJsonObject root;
    QHash<QString, int> valueOffsets;
    QHash<QString, int> keyOffsets;
};

} // namespace Daemon
