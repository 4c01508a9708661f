#pragma once
// Typed settings below the program's root "Software\Veltrix\Docuvane\10.0".
// A setting is a section (a key path with backslashes, "ServerMonitor\ServerList"),
// a value name, a store and a default. CSetup reads the store on every Get;
// CCacheSetup keeps the value after the first read until Invalidate.
//
// Stores are QSettings: the registry on Windows (per-user under
// HKEY_CURRENT_USER, installation-wide under HKEY_LOCAL_MACHINE), elsewhere
// INI files <dir>/Veltrix/Docuvane/10.0.ini with <dir> = $XDG_CONFIG_HOME
// (per-user, default ~/.config) or the first folder of $XDG_CONFIG_DIRS
// (installation-wide, default /etc/xdg). Values are stored as text.
//
// A file is replaced whole on every write (write a new one, then rename), so
// a process killed while saving leaves the old file or the new one. Writes
// inside a CSetupBatch reach the file together, in one replacement. A file
// that no longer parses is copied aside (<file>.bad-YYYYMMDD-HHMMSS) before
// anything is written to it, and the user is told once through Warning.

#include "KString.h"
#include "KTypes.h"
#include "KorvoExport.h"

#include <QRecursiveMutex>

namespace KObj {

enum TSetupType : int { ST_Installation = 0, ST_User = 1 };

KORVO_EXPORT CUnicodeString GetSetupRoot(); // "Software\Veltrix\Docuvane\10.0"
// Where a store lives: the registry key on Windows, the INI file elsewhere.
KORVO_EXPORT CUnicodeString GetSetupLocation(int setupType);

// The names of the sub-keys directly below a section; empty when the section
// does not exist.
KORVO_EXPORT CArray<CUnicodeString> GetSetupSubKeys(const CUnicodeString& section, int setupType = ST_User);

// Collects the settings that this thread writes or removes until the
// outermost batch commits, then writes each store once. Reads on this thread
// see the batch's own writes; the values of other processes stay visible to
// uncached reads. An outermost batch destroyed without Commit (an exception
// on the way) drops its writes and leaves the files as they were. Sub-keys
// (GetSetupSubKeys) show only what is stored.
class KORVO_EXPORT CSetupBatch {
public:
    CSetupBatch();
    ~CSetupBatch();
    CSetupBatch(const CSetupBatch&) = delete;
    CSetupBatch& operator=(const CSetupBatch&) = delete;

    // Ends the batch: the outermost one writes what was collected, an inner
    // one leaves that to the batch around it. A store that cannot be written
    // raises a CException naming it.
    void Commit();

private:
    bool committed = false;
};

// While one of these lives, the notice that a settings file was copied aside
// waits (the interface language may not be chosen yet); the last one to go
// gives the notices that waited.
class KORVO_EXPORT CSetupNoticeHold {
public:
    CSetupNoticeHold();
    ~CSetupNoticeHold();
    CSetupNoticeHold(const CSetupNoticeHold&) = delete;
    CSetupNoticeHold& operator=(const CSetupNoticeHold&) = delete;
};

// The one lock of all cached settings of the process.
KORVO_EXPORT QRecursiveMutex& GetCacheSetupSection();

class KORVO_EXPORT CSetupBase {
public:
    CSetupBase(CUnicodeString section, CUnicodeString name, int setupType, int view = 0);

    const CUnicodeString& GetSection() const { return section; }
    const CUnicodeString& GetName() const { return name; }
    int GetSetupType() const { return setupType; }

    // Whether the store holds the value (re-reads the store first).
    bool Exists() const;
    void Remove() const;

protected:
    // Re-reads the store, so another process's write is seen. False when the
    // value is missing.
    bool ReadText(CUnicodeString& text) const;
    // Writes and flushes the store; a store that cannot be written raises a
    // CException naming it.
    void WriteText(const CUnicodeString& text) const;

private:
    CUnicodeString section;
    CUnicodeString name;
    int setupType;
};

// Conversions between values and their stored text; a text that does not
// parse gives false.
inline bool SetupFromText(const CUnicodeString& text, bool& value)
{
    return Value(text, value);
}
inline bool SetupFromText(const CUnicodeString& text, int32& value)
{
    return Value(text, value);
}
inline bool SetupFromText(const CUnicodeString& text, CUnicodeString& value)
{
    value = text;
    return true;
}
inline CUnicodeString SetupToText(bool value)
{
    return UnicodeStr(value);
}
inline CUnicodeString SetupToText(int32 value)
{
    return UnicodeStr(value);
}
inline CUnicodeString SetupToText(const CUnicodeString& value)
{
    return value;
}

template <class T> class CSetup : public CSetupBase {
public:
    CSetup(CUnicodeString section, CUnicodeString name, int setupType, T defaultValue, int view = 0)
        : CSetupBase(std::move(section), std::move(name), setupType, view), defaultValue(std::move(defaultValue))
    {
    }

    T Get() const
    {
        CUnicodeString text;
        T value = defaultValue;
        if (!ReadText(text) || !SetupFromText(text, value))
            return defaultValue;
        return value;
    }
    void Set(const T& value) const { WriteText(SetupToText(value)); }
    const T& GetDefault() const { return defaultValue; }

private:
    T defaultValue;
};

template <class T> class CCacheSetup : public CSetupBase {
public:
    CCacheSetup(CUnicodeString section, CUnicodeString name, int setupType, T defaultValue, int view = 0)
        : CSetupBase(std::move(section), std::move(name), setupType, view), defaultValue(defaultValue),
          cachedValue(std::move(defaultValue))
    {
    }

    T Get() const
    {
        QMutexLocker lock(&GetCacheSetupSection());
        if (!cached) {
            CUnicodeString text;
            T value = defaultValue;
            cachedValue = ReadText(text) && SetupFromText(text, value) ? value : defaultValue;
            cached = true;
        }
        return cachedValue;
    }
    void Set(const T& value)
    {
        QMutexLocker lock(&GetCacheSetupSection());
        cachedValue = value;
        cached = true;
        WriteText(SetupToText(value));
    }
    void Invalidate()
    {
        QMutexLocker lock(&GetCacheSetupSection());
        cached = false;
    }
    bool IsCached() const
    {
        QMutexLocker lock(&GetCacheSetupSection());
        return cached;
    }
    const T& GetDefault() const { return defaultValue; }
    // The same setting read from the store on every Get: what a dialog
    // shows and writes, while the cache is dropped after the write.
    CSetup<T> Uncached() const { return CSetup<T>(GetSection(), GetName(), GetSetupType(), defaultValue); }

private:
    T defaultValue;
    mutable T cachedValue;
    mutable bool cached = false;
};

} // namespace KObj
