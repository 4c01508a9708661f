#include "KSetup.h"
#include "KException.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSettings>

#include <memory>

namespace KObj {

namespace {

// One QSettings per store file, kept open: QSettings is reentrant but not
// thread-safe, so every access goes through the store lock.
struct Stores {
    QMutex mutex;
    QHash<QString, std::shared_ptr<QSettings>> open;
};

Stores& GetStores()
{
    static Stores stores;
    return stores;
}

QString SettingsKey(const CUnicodeString& section, const CUnicodeString& name)
{
    QString key = section;
    key.replace(u'\\', u'/');
    while (key.endsWith(u'/'))
        key.chop(1);
    if (!key.isEmpty() && !name.isEmpty())
        key += u'/';
    return key + name;
}

std::shared_ptr<QSettings> OpenStore(int setupType)
{
    const QString location = GetSetupLocation(setupType);
    Stores& stores = GetStores();
    auto it = stores.open.find(location);
    if (it != stores.open.end())
        return it.value();
#if defined(Q_OS_WIN)
    auto settings = std::make_shared<QSettings>(location, QSettings::NativeFormat);
#else
    auto settings = std::make_shared<QSettings>(location, QSettings::IniFormat);
#endif
    stores.open.insert(location, settings);
    return settings;
}

} // namespace

CUnicodeString GetSetupRoot()
{
    return QStringLiteral("Software\\Veltrix\\Docuvane\\10.0");
}

CUnicodeString GetSetupLocation(int setupType)
{
#if defined(Q_OS_WIN)
    return (setupType == ST_Installation ? QStringLiteral("HKEY_LOCAL_MACHINE\\")
                                         : QStringLiteral("HKEY_CURRENT_USER\\")) +
           GetSetupRoot();
#else
    QString dir;
    if (setupType == ST_Installation) {
        const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
        dir = dirs.section(u':', 0, 0, QString::SectionSkipEmpty);
        if (dir.isEmpty())
            dir = QStringLiteral("/etc/xdg");
    } else {
        dir = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (dir.isEmpty())
            dir = QDir::homePath() + QStringLiteral("/.config");
    }
    // The root's last three parts name the file: Veltrix/Docuvane/10.0.ini.
    return dir + QStringLiteral("/Veltrix/Docuvane/10.0.ini");
#endif
}

CArray<CUnicodeString> GetSetupSubKeys(const CUnicodeString& section, int setupType)
{
    Stores& stores = GetStores();
    QMutexLocker lock(&stores.mutex);
    std::shared_ptr<QSettings> settings = OpenStore(setupType);
    settings->sync();
    const QString group = SettingsKey(section, {});
    if (!group.isEmpty())
        settings->beginGroup(group);
    CArray<CUnicodeString> keys = settings->childGroups();
    if (!group.isEmpty())
        settings->endGroup();
    return keys;
}

QRecursiveMutex& GetCacheSetupSection()
{
    static QRecursiveMutex section;
    return section;
}

CSetupBase::CSetupBase(CUnicodeString section, CUnicodeString name, int setupType, int)
    : section(std::move(section)), name(std::move(name)), setupType(setupType)
{
    if (this->name.isEmpty())
        KORVO_INTERNAL_ERROR("KSetup", QStringLiteral("setting without a value name in ") + this->section);
}

bool CSetupBase::ReadText(CUnicodeString& text) const
{
    Stores& stores = GetStores();
    QMutexLocker lock(&stores.mutex);
    std::shared_ptr<QSettings> settings = OpenStore(setupType);
    settings->sync();
    const QVariant stored = settings->value(SettingsKey(section, name));
    if (!stored.isValid())
        return false;
    // An unquoted "a, b" typed into the file by hand reads as a list.
    text = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QStringLiteral(", "))
                                                     : stored.toString();
    return true;
}

void CSetupBase::WriteText(const CUnicodeString& text) const
{
    Stores& stores = GetStores();
    QMutexLocker lock(&stores.mutex);
    std::shared_ptr<QSettings> settings = OpenStore(setupType);
    settings->setValue(SettingsKey(section, name), text);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        // QSettings keeps an error status for good: start afresh next time.
        stores.open.remove(GetSetupLocation(setupType));
        throw CException(
            QStringLiteral("Cannot write the setting %1\\%2 to %3").arg(section, name, GetSetupLocation(setupType)));
    }
}

bool CSetupBase::Exists() const
{
    CUnicodeString text;
    return ReadText(text);
}

void CSetupBase::Remove() const
{
    Stores& stores = GetStores();
    QMutexLocker lock(&stores.mutex);
    std::shared_ptr<QSettings> settings = OpenStore(setupType);
    settings->remove(SettingsKey(section, name));
    settings->sync();
}

} // namespace KObj
