#include "KSetup.h"
#include "KException.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <memory>
#include <optional>
#include <utility>

namespace KObj {

namespace {

// One QSettings per store file, kept open: QSettings is reentrant but not
// thread-safe, so every access goes through the store lock.
struct Stores {
    QMutex mutex;
    QHash<QString, std::shared_ptr<QSettings>> open;
    // Files whose leftovers of a killed writer were looked for.
    QSet<QString> checked;
    // The version (size and time) of each file last copied aside, so that
    // re-reading the same broken file does not copy it again.
    QHash<QString, QPair<qint64, QDateTime>> setAside;
    // Broken versions that could not be copied: a fresh QSettings over the
    // same unchanged file would not see the error again.
    QHash<QString, QPair<qint64, QDateTime>> notSetAside;
};

Stores& GetStores()
{
    static Stores stores;
    return stores;
}

// What a batch collected, per store file in the order written; a value
// without text is a removal.
struct PendingWrite {
    QString key;
    std::optional<QString> value;
};
struct BatchState {
    int depth = 0;
    QHash<QString, QList<PendingWrite>> writes;
};
thread_local BatchState batch;

// Notices about files copied aside, given outside the store lock: the
// handler may open a message box whose event loop reads settings again.
struct Notices {
    QMutex mutex;
    int holds = 0;
    QList<CError> waiting;
};

Notices& GetNotices()
{
    static Notices notices;
    return notices;
}

void GiveNotices()
{
    Notices& notices = GetNotices();
    QList<CError> due;
    {
        QMutexLocker lock(&notices.mutex);
        if (notices.holds > 0)
            return;
        due.swap(notices.waiting);
    }
    for (const CError& notice : std::as_const(due))
        Warning(notice);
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

// A writer killed while saving may leave its lock file (empty when it died
// right after creating it, which QSettings would wait 30 s for) and, where
// the file system has no unnamed temporary files, the new file under a
// temporary name. Taken under the lock, so no live writer's file is touched.
void RemoveLeftoversOfKilledWriter(const QString& location)
{
    const QFileInfo info(location);
    const QDir dir = info.dir();
    if (!dir.exists())
        return;
    static const QRegularExpression temporaryName(QStringLiteral("^.+\\.[A-Za-z0-9]{6}$"));
    QStringList temporaries;
    const QStringList candidates =
        dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates)
        if (temporaryName.match(name).hasMatch())
            temporaries.append(name);
    const QString lockPath = location + QStringLiteral(".lock");
    if (temporaries.isEmpty() && !QFileInfo::exists(lockPath))
        return;
    QLockFile lock(lockPath);
    // Settings writers hold the lock for one file write; one that has held
    // it for seconds, or never filled it in, is gone.
    lock.setStaleLockTime(2000);
    if (!lock.tryLock(3000))
        return;
    for (const QString& name : std::as_const(temporaries))
        QFile::remove(dir.filePath(name));
    lock.unlock();
}

std::shared_ptr<QSettings> OpenStore(const QString& location)
{
    Stores& stores = GetStores();
    auto it = stores.open.find(location);
    if (it != stores.open.end())
        return it.value();
    if (!stores.checked.contains(location)) {
        stores.checked.insert(location);
        RemoveLeftoversOfKilledWriter(location);
    }
#if defined(Q_OS_WIN)
    auto settings = std::make_shared<QSettings>(location, QSettings::NativeFormat);
#else
    auto settings = std::make_shared<QSettings>(location, QSettings::IniFormat);
#endif
    stores.open.insert(location, settings);
    return settings;
}

// Copies a file that does not parse to <file>.bad-YYYYMMDD-HHMMSS; false when
// no copy could be made.
bool CopyAside(const QString& location, QString& copy, QString& why)
{
    const QString stem =
        location + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    copy = stem;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = stem + u'-' + QString::number(n);
    QFile original(location);
    if (original.copy(copy))
        return true;
    why = original.errorString();
    return false;
}

// Re-reads the store; when the file no longer parses, copies it aside and
// starts the store afresh from what could be read, so that the next write
// cannot destroy the original. False when the file does not parse and could
// not be copied: then nothing may be written.
bool SyncStore(const QString& location, std::shared_ptr<QSettings>& settings, QString& why)
{
    settings->sync();
    Stores& stores = GetStores();
    const auto uncopied = stores.notSetAside.constFind(location);
    if (settings->status() != QSettings::FormatError && uncopied == stores.notSetAside.constEnd())
        return true;
    const QFileInfo file(location);
    const QPair<qint64, QDateTime> version(file.size(), file.lastModified());
    if (settings->status() != QSettings::FormatError && *uncopied != version) {
        stores.notSetAside.erase(uncopied); // mended or replaced meanwhile
        return true;
    }
    if (stores.setAside.value(location) != version) {
        QString copy;
        if (!CopyAside(location, copy, why)) {
            stores.notSetAside.insert(location, version);
            return false;
        }
        stores.notSetAside.remove(location);
        stores.setAside.insert(location, version);
        Notices& notices = GetNotices();
        QMutexLocker lock(&notices.mutex);
        notices.waiting.append(CError(QStringLiteral(QT_TRID_NOOP("MSG_ZOL_SETTINGS_FILE_SET_ASIDE")),
                                      {QDir::toNativeSeparators(location), QDir::toNativeSeparators(copy)}));
    }
    // The error status stays with a QSettings object for good: a new one
    // takes over what the old one could read.
    stores.open.remove(location);
    settings.reset();
    settings = OpenStore(location);
    return true;
}

// Applies the writes and replaces the file once; raises a CException when
// the file cannot be written.
void WriteStore(const QString& location, const QList<PendingWrite>& writes)
{
    Stores& stores = GetStores();
    std::shared_ptr<QSettings> settings = OpenStore(location);
    QString why;
    if (!SyncStore(location, settings, why)) {
        // Nothing written: the unreadable file is all the user has.
        stores.open.remove(location);
        throw CError(QStringLiteral(QT_TRID_NOOP("ERR_ZOL_SETTINGS_FILE_NOT_SET_ASIDE")),
                     {QDir::toNativeSeparators(location), why});
    }
    for (const PendingWrite& write : writes) {
        if (write.value)
            settings->setValue(write.key, *write.value);
        else
            settings->remove(write.key);
    }
    settings->sync();
    // A format error here comes from reading the file that was copied aside
    // just before; the new file is written all the same.
    const QSettings::Status status = settings->status();
    if (status != QSettings::NoError)
        stores.open.remove(location); // the status stays for good: start afresh next time
    if (status == QSettings::AccessError)
        throw CException(QStringLiteral("Cannot write the settings to %1").arg(QDir::toNativeSeparators(location)));
}

// The value a batch of this thread holds for the key, if any.
const PendingWrite* FindPending(const QString& location, const QString& key)
{
    if (batch.depth == 0)
        return nullptr;
    auto it = batch.writes.constFind(location);
    if (it == batch.writes.constEnd())
        return nullptr;
    for (auto write = it->crbegin(); write != it->crend(); ++write)
        if (write->key == key)
            return &*write;
    return nullptr;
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
    CArray<CUnicodeString> keys;
    {
        Stores& stores = GetStores();
        QMutexLocker lock(&stores.mutex);
        const QString location = GetSetupLocation(setupType);
        std::shared_ptr<QSettings> settings = OpenStore(location);
        QString why;
        SyncStore(location, settings, why);
        const QString group = SettingsKey(section, {});
        if (!group.isEmpty())
            settings->beginGroup(group);
        keys = settings->childGroups();
        if (!group.isEmpty())
            settings->endGroup();
    }
    GiveNotices();
    return keys;
}

QRecursiveMutex& GetCacheSetupSection()
{
    static QRecursiveMutex section;
    return section;
}

CSetupBatch::CSetupBatch()
{
    ++batch.depth;
}

CSetupBatch::~CSetupBatch()
{
    if (!committed && --batch.depth == 0)
        batch.writes.clear();
}

void CSetupBatch::Commit()
{
    if (committed)
        return;
    committed = true;
    if (--batch.depth > 0)
        return;
    const QHash<QString, QList<PendingWrite>> writes = std::exchange(batch.writes, {});
    try {
        Stores& stores = GetStores();
        QMutexLocker lock(&stores.mutex);
        for (auto it = writes.cbegin(); it != writes.cend(); ++it)
            WriteStore(it.key(), it.value());
    } catch (const CException&) {
        GiveNotices();
        throw;
    }
    GiveNotices();
}

CSetupNoticeHold::CSetupNoticeHold()
{
    Notices& notices = GetNotices();
    QMutexLocker lock(&notices.mutex);
    ++notices.holds;
}

CSetupNoticeHold::~CSetupNoticeHold()
{
    {
        Notices& notices = GetNotices();
        QMutexLocker lock(&notices.mutex);
        --notices.holds;
    }
    try {
        GiveNotices();
    } catch (...) {
        // A notice that cannot be shown must not end the program.
    }
}

CSetupBase::CSetupBase(CUnicodeString section, CUnicodeString name, int setupType, int)
    : section(std::move(section)), name(std::move(name)), setupType(setupType)
{
    if (this->name.isEmpty())
        KORVO_INTERNAL_ERROR("KSetup", QStringLiteral("setting without a value name in ") + this->section);
}

bool CSetupBase::ReadText(CUnicodeString& text) const
{
    const QString location = GetSetupLocation(setupType);
    const QString key = SettingsKey(section, name);
    if (const PendingWrite* pending = FindPending(location, key)) {
        if (!pending->value)
            return false;
        text = *pending->value;
        return true;
    }
    QVariant stored;
    {
        Stores& stores = GetStores();
        QMutexLocker lock(&stores.mutex);
        std::shared_ptr<QSettings> settings = OpenStore(location);
        QString why;
        SyncStore(location, settings, why);
        stored = settings->value(key);
    }
    GiveNotices();
    if (!stored.isValid())
        return false;
    // An unquoted "a, b" typed into the file by hand reads as a list.
    text = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QStringLiteral(", "))
                                                     : stored.toString();
    return true;
}

void CSetupBase::WriteText(const CUnicodeString& text) const
{
    const QString location = GetSetupLocation(setupType);
    const QString key = SettingsKey(section, name);
    if (batch.depth > 0) {
        batch.writes[location].append({key, text});
        return;
    }
    try {
        Stores& stores = GetStores();
        QMutexLocker lock(&stores.mutex);
        WriteStore(location, {{key, text}});
    } catch (const CError&) {
        GiveNotices();
        throw;
    } catch (const CException&) {
        GiveNotices();
        throw CException(QStringLiteral("Cannot write the setting %1\\%2 to %3")
                             .arg(section, name, QDir::toNativeSeparators(location)));
    }
    GiveNotices();
}

bool CSetupBase::Exists() const
{
    CUnicodeString text;
    return ReadText(text);
}

void CSetupBase::Remove() const
{
    const QString location = GetSetupLocation(setupType);
    const QString key = SettingsKey(section, name);
    if (batch.depth > 0) {
        batch.writes[location].append({key, std::nullopt});
        return;
    }
    {
        Stores& stores = GetStores();
        QMutexLocker lock(&stores.mutex);
        WriteStore(location, {{key, std::nullopt}});
    }
    GiveNotices();
}

} // namespace KObj
