#pragma once
// The console's record of one background task: the values last read from the
// remote task, what changed at each update, when a finished task leaves the
// list, and a cache of the task's log. Owners keep records by value in a map
// keyed by the task id and call Update once per refresh.

#include "KGuid.h"
#include "KTime.h"
#include "MonitorSettings.h"
#include "Quellar.h"

#include <QSharedData>

#include <cstdint>
#include <memory>

enum TTaskStatus : KObj::int32 {
    TS_Suspended = 0,
    TS_Pending = 1,
    TS_Running = 2,
    TS_Succeeded = 3,
    TS_Failed = 4,
    TS_Canceled = 5,
};

enum TTaskPriority : KObj::int32 {
    TP_High = 0,
    TP_Normal = 1,
    TP_Low = 2,
};

enum TTaskChanges : KObj::uint32 {
    TCH_Changed = 0x1,
    TCH_RemoveDue = 0x2,
    TCH_Balloon = 0x4,
    TCH_Running = 0x8,
    TCH_Failed = 0x10,
};

bool IsTaskFinished(KObj::int32 status);

// The tick count as a removal start; 0 means "no delay running", so a start
// that falls on tick 0 is taken as tick 1 rather than lost.
KObj::uint32 RemovalStartTick();

// A record's cached log entries. Most records never have their log read,
// so an empty cache is a null pointer rather than an empty array.
class TaskLogCache {
public:
    using Entry = KObj::CPtr<Quellar::ITaskLogEntry>;
    using Entries = KObj::CArray<Entry>;

    TaskLogCache() = default;
    TaskLogCache(const TaskLogCache& other);
    TaskLogCache& operator=(const TaskLogCache& other);
    TaskLogCache(TaskLogCache&&) noexcept = default;
    TaskLogCache& operator=(TaskLogCache&&) noexcept = default;

    qsizetype size() const { return entries ? entries->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const Entry& at(qsizetype i) const { return entries->at(i); }
    const Entry& front() const { return entries->front(); }
    void append(const Entries& more);
    void clear() { entries.reset(); }

private:
    std::unique_ptr<Entries> entries;
};

// The texts of a record that whole batches of tasks carry alike. Records
// with the same four share one block: a console keeps hundreds of thousands
// of records and only a handful of combinations.
class TaskSharedTexts : public QSharedData {
public:
    KObj::CUnicodeString creator;
    KObj::CUnicodeString projectPath;
    KObj::CUnicodeString batchName;
    KObj::CUnicodeString stationName;
};

class TaskData {
public:
    // Entries per log page and per remote read.
    static constexpr KObj::int32 LogPageSize = 10000;
    static constexpr KObj::int32 LogBlockSize = 500;
    // A finished task leaves the list this long after its delay started.
    static constexpr KObj::uint32 RemovalDelayMs = 10000;
    static constexpr KObj::int32 DetachAfterFinishedUpdates = 5;

    TaskData() = default; // an empty slot for containers; not a usable record
    TaskData(const KObj::CPtr<Quellar::IBackgroundTask>& task, KObj::int32 sequence);

    // Reads the remote state (unless detached) and returns the change bits;
    // options is a TTaskListFlags word.
    KObj::uint32 Update(KObj::uint32 options);
    void Detach();
    void CancelIfActive();

    KObj::CUnicodeString GetBalloonText() const;

    // Log cache; kinds null means every kind.
    KObj::int32 GetLogEntryCount(const KObj::CArray<KObj::int32>* kinds);
    void GetLogEntries(KObj::int32 page, const KObj::CArray<KObj::int32>* kinds,
                       KObj::CArray<KObj::CPtr<Quellar::ITaskLogEntry>>& entries, KObj::int32 first);
    void FetchLogPage(KObj::int32 page, const KObj::CArray<KObj::int32>* kinds);

    // A start or finish time as the list shows it; empty for the zero time.
    static KObj::CUnicodeString TimeText(KObj::CTime time);
    // What a time's text depends on besides the time: the interface language
    // and the locale. Taken once for the texts of many rows, it spares asking
    // for them each time (threads making rows side by side would wait for
    // each other on the default locale).
    struct TTimeTextPlace {
        KObj::int32 language = 0;
        QString locale;
        static TTimeTextPlace Now();
    };
    static KObj::CUnicodeString TimeText(KObj::CTime time, const TTimeTextPlace& place);
    KObj::CUnicodeString GetStartTimeText() const;
    KObj::CUnicodeString GetFinishTimeText() const;
    KObj::CUnicodeString GetProgressText() const;
    KObj::CUnicodeString GetStatusText() const;
    KObj::CUnicodeString GetPriorityText() const;

    static KObj::int32 ImageIndexFor(KObj::int32 status, bool hasErrors, bool hasWarnings);

    const KObj::CUnicodeString& Creator() const { return Texts().creator; }
    const KObj::CUnicodeString& ProjectPath() const { return Texts().projectPath; }
    const KObj::CUnicodeString& BatchName() const { return Texts().batchName; }
    const KObj::CUnicodeString& StationName() const { return Texts().stationName; }

    // Largest members first, so that the record packs without holes: a
    // console keeps tens of thousands of them.
    KObj::CPtr<Quellar::IBackgroundTask> task;
    KObj::CGuid id;
    KObj::CUnicodeString name;
    KObj::CTime startTime = KObj::ZeroTime;
    KObj::CTime finishTime = KObj::ZeroTime;
    // The task's state revision when it was last read (0: read it again).
    KObj::uint64 stateRevision = 0;
    TaskLogCache logCache;
    KObj::int32 sequence = 0;
    KObj::int32 status = TS_Suspended;
    KObj::int32 priority = TP_Normal;
    KObj::int32 progress = 0;
    KObj::int32 doneCount = 0;
    KObj::int32 leftCount = 0;
    KObj::int32 logPage = -1;
    KObj::uint32 removalTick = 0;
    // TTaskChanges bits.
    std::uint8_t changes = 0;
    // -1 to 6 and 0 to DetachAfterFinishedUpdates.
    std::int8_t imageIndex = -1;
    std::int8_t detachCountdown = DetachAfterFinishedUpdates;
    // Set by the task log window: a byte of its own, apart from the bits
    // that a refresh writes on a worker.
    bool detachAllowed = true;
    // One byte, written by the record's updates only.
    bool detached : 1 = false;
    bool hasErrors : 1 = false;
    bool hasWarnings : 1 = false;
    bool hasInfo : 1 = false;

private:
    friend class TaskList;
    // The owning list's bookkeeping.
    enum TListMarks : std::uint8_t {
        TM_Running = 0x1, // counted as running
        TM_Failed = 0x2,  // counted as failed
        TM_Visited = 0x4, // updated by the refresh under way
    };
    std::uint8_t listMarks = 0;

    Quellar::IBackgroundTask& Task() const;
    const TaskSharedTexts& Texts() const;
    void SetTexts(const KObj::CUnicodeString& creator, const KObj::CUnicodeString& projectPath,
                  const KObj::CUnicodeString& batchName, const KObj::CUnicodeString& stationName);

    // Null while all four are empty.
    QExplicitlySharedDataPointer<const TaskSharedTexts> texts;
};
