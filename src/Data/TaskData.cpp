#include "TaskData.h"

#include "KException.h"
#include "KLanguage.h"
#include "KMessage.h"

#include <QLocale>
#include <QSet>

#include <QDebug>

#include <algorithm>
#include <limits>
#include <unordered_map>

using namespace KObj;
using namespace Quellar;

namespace {

constexpr const char* Unit = "TaskData";

// A value outside its table comes from a program defect or a server that
// speaks a newer protocol; it is reported, and the cell stays empty.
CUnicodeString ReportBadValue(int line, const char* what, int32 value)
{
    CInternalError error(QString::fromLatin1(Unit), line, QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value));
    qWarning().noquote() << error.GetText();
    return {};
}

// Texts that many records hold alike (a project, a creator, a batch, a
// station) are kept once: each record and each list cell then shares one
// string instead of holding a copy of its own. Bounded, per thread.
const CUnicodeString& Shared(const CUnicodeString& text)
{
    thread_local QSet<CUnicodeString> pool;
    if (text.isEmpty())
        return text;
    auto it = pool.constFind(text);
    if (it != pool.cend())
        return *it;
    if (pool.size() >= 4096)
        pool.clear();
    return *pool.insert(text);
}

// The texts of a table of messages, made once per interface language, so
// that every row shows the same shared string.
template <size_t N> const CUnicodeString& TableText(const char* const (&ids)[N], int32 value)
{
    thread_local CUnicodeString texts[N];
    thread_local int32 language = -1;
    const int32 current = GetCurrentLanguageCode();
    if (language != current) {
        for (size_t i = 0; i < N; ++i)
            texts[i] = CMessage(ids[i]).GetText();
        language = current;
    }
    return texts[static_cast<size_t>(value)];
}

const char* const statusIds[] = {QT_TRID_NOOP("MSG_ZOL_STATUS_SUSPENDED"), QT_TRID_NOOP("MSG_ZOL_STATUS_PENDING"),
                                 QT_TRID_NOOP("MSG_ZOL_STATUS_RUNNING"),   QT_TRID_NOOP("MSG_ZOL_STATUS_SUCCEEDED"),
                                 QT_TRID_NOOP("MSG_ZOL_STATUS_FAILED"),    QT_TRID_NOOP("MSG_ZOL_STATUS_CANCELED")};
const char* const priorityIds[] = {"MSG_ZOL_PRIORITY_HIGH", "MSG_ZOL_PRIORITY_NORMAL", "MSG_ZOL_PRIORITY_LOW"};

} // namespace

TaskLogCache::TaskLogCache(const TaskLogCache& other)
    : entries(other.entries ? std::make_unique<Entries>(*other.entries) : nullptr)
{
}

TaskLogCache& TaskLogCache::operator=(const TaskLogCache& other)
{
    if (this != &other)
        entries = other.entries ? std::make_unique<Entries>(*other.entries) : nullptr;
    return *this;
}

void TaskLogCache::append(const Entries& more)
{
    if (more.isEmpty())
        return;
    if (!entries)
        entries = std::make_unique<Entries>();
    entries->append(more);
}

bool IsTaskFinished(int32 status)
{
    return status == TS_Succeeded || status == TS_Failed || status == TS_Canceled;
}

uint32 RemovalStartTick()
{
    const uint32 tick = GetTickCount();
    return tick == 0 ? 1 : tick;
}

TaskData::TaskData(const CPtr<IBackgroundTask>& task_, int32 sequence_) : task(task_), sequence(sequence_)
{
    IBackgroundTask& t = Task();
    id = t.GetId();
    name = t.GetName();
    const CUnicodeString projectPath = t.GetProjectPath();
    const CUnicodeString batchName = t.GetBatchName();
    CPtr<IAccountInfo> account = t.GetCreator();
    if (!account)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("task without creator"));
    const CUnicodeString domain = account->GetDomain();
    SetTexts(domain.isEmpty() ? account->GetUserName() : domain + QLatin1Char('\\') + account->GetUserName(),
             projectPath, batchName, CUnicodeString());
}

// A console holds hundreds of thousands of records: one more word each is
// noticed.
static_assert(sizeof(void*) != 8 || sizeof(TaskData) <= 136);

const TaskSharedTexts& TaskData::Texts() const
{
    static const TaskSharedTexts none;
    return texts ? *texts : none;
}

void TaskData::SetTexts(const CUnicodeString& creator, const CUnicodeString& projectPath,
                        const CUnicodeString& batchName, const CUnicodeString& stationName)
{
    if (creator.isEmpty() && projectPath.isEmpty() && batchName.isEmpty() && stationName.isEmpty()) {
        texts.reset();
        return;
    }
    struct TKey {
        CUnicodeString creator, projectPath, batchName, stationName;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const
        {
            return qHashMulti(0, k.creator, k.projectPath, k.batchName, k.stationName);
        }
    };
    // Bounded, per thread; a block outlives the pool in the records that hold it.
    thread_local std::unordered_map<TKey, QExplicitlySharedDataPointer<const TaskSharedTexts>, THash> pool;
    TKey key{creator, projectPath, batchName, stationName};
    if (const auto it = pool.find(key); it != pool.end()) {
        texts = it->second;
        return;
    }
    if (pool.size() >= 4096)
        pool.clear();
    auto* block = new TaskSharedTexts;
    block->creator = Shared(creator);
    block->projectPath = Shared(projectPath);
    block->batchName = Shared(batchName);
    block->stationName = Shared(stationName);
    texts = QExplicitlySharedDataPointer<const TaskSharedTexts>(block);
    pool.emplace(std::move(key), texts);
}

IBackgroundTask& TaskData::Task() const
{
    if (!task)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("no remote task"));
    return *task;
}

int32 TaskData::ImageIndexFor(int32 status_, bool errors, bool warnings)
{
    switch (status_) {
    case TS_Suspended:
    case TS_Pending:
        return 0;
    case TS_Running:
        return 1;
    case TS_Succeeded:
        return errors ? 4 : warnings ? 3 : 2;
    case TS_Failed:
        return 5;
    case TS_Canceled:
        return 6;
    default:
        return -1;
    }
}

uint32 TaskData::Update(uint32 options)
{
    changes = 0;
    const int32 previousStatus = status;
    int32 newStatus = status;

    if (!detached) {
        IBackgroundTask& t = Task();
        // A snapshot read before holds nothing new: the values stay as read.
        const uint64 revision = t.GetStateRevision();
        if (revision == 0 || revision != stateRevision) {
            CPtr<IBackgroundTaskState> state;
            t.GetState(state);
            if (!state)
                KORVO_INTERNAL_ERROR(Unit, QStringLiteral("task without state"));
            leftCount = state->GetLeftCount();
            const CUnicodeString station = state->GetStationName();
            const CUnicodeString batch = BatchName().isEmpty() ? t.GetBatchName() : BatchName();
            if (station != StationName() || batch != BatchName())
                SetTexts(Creator(), ProjectPath(), batch, station);
            startTime = state->GetStartTime();
            finishTime = state->GetFinishTime();
            hasErrors = state->HasErrors();
            hasWarnings = state->HasWarnings();
            hasInfo = state->HasInfo();

            newStatus = state->GetStatus();
            if (newStatus != status) {
                changes |= TCH_Changed;
                imageIndex = std::int8_t(ImageIndexFor(newStatus, hasErrors, hasWarnings));
            }
            const int32 newPriority = state->GetPriority();
            if (newPriority != priority) {
                priority = newPriority;
                changes |= TCH_Changed;
            }
            const int32 newDone = state->GetDoneCount();
            if (newDone != doneCount) {
                doneCount = newDone;
                changes |= TCH_Changed;
            }
            const int32 newProgress = state->GetProgress();
            if (newProgress != progress) {
                progress = newProgress;
                changes |= TCH_Changed;
            }
            stateRevision = t.GetStateRevision();
        }
    }

    // Removal delay. The difference is unsigned so that a delay spanning the
    // 32-bit wrap of the tick count still ends after ten seconds.
    const bool keep = (hasErrors && (options & TLF_KeepIfErrors)) || (hasWarnings && (options & TLF_KeepIfWarnings)) ||
                      (hasInfo && (options & TLF_KeepIfInfo));
    if (removalTick == 0) {
        if ((options & TLF_RemoveCompleted) && (newStatus == TS_Succeeded || newStatus == TS_Canceled) && !keep)
            removalTick = RemovalStartTick();
    } else if (keep) {
        removalTick = 0;
    } else if (uint32(GetTickCount() - removalTick) > RemovalDelayMs) {
        changes |= TCH_RemoveDue;
    }

    if (newStatus == TS_Running)
        changes |= TCH_Running;
    if (newStatus == TS_Failed)
        changes |= TCH_Failed;

    if (((options & TLF_BalloonOnStart) && newStatus == TS_Running && previousStatus != TS_Running) ||
        ((options & TLF_BalloonOnFinish) && newStatus == TS_Succeeded && previousStatus != TS_Succeeded) ||
        ((options & TLF_BalloonOnError) && newStatus == TS_Failed && previousStatus != TS_Failed))
        changes |= TCH_Balloon;

    if (detachAllowed && !detached && IsTaskFinished(newStatus)) {
        if (--detachCountdown <= 0) {
            detachCountdown = 0;
            Detach();
        }
    }

    status = newStatus;
    return changes;
}

void TaskData::Detach()
{
    logPage = -1;
    logCache.clear();
    FetchLogPage(0, nullptr);
    task.reset();
    detached = true;
}

void TaskData::CancelIfActive()
{
    if (!IsTaskFinished(status))
        Task().Cancel(CUnicodeString());
}

CUnicodeString TaskData::GetBalloonText() const
{
    const char* id_ = nullptr;
    switch (status) {
    case TS_Running:
        id_ = QT_TRID_NOOP("MSG_ZOL_BALLOON_TASK_STARTED");
        break;
    case TS_Succeeded:
        id_ = hasErrors     ? QT_TRID_NOOP("MSG_ZOL_BALLOON_TASK_STOPPED_WITH_ERRORS")
              : hasWarnings ? QT_TRID_NOOP("MSG_ZOL_BALLOON_TASK_STOPPED_WITH_WARNINGS")
                            : QT_TRID_NOOP("MSG_ZOL_BALLOON_TASK_STOPPED");
        break;
    case TS_Failed:
        id_ = QT_TRID_NOOP("MSG_ZOL_BALLOON_TASK_FAILED");
        break;
    default:
        return {};
    }
    return CMessage(id_, name).GetText() + QLatin1Char('\n');
}

void TaskData::FetchLogPage(int32 page, const CArray<int32>* kinds)
{
    if (logCache.size() >= LogPageSize)
        return;
    // Remote indexes are 32-bit; a page beyond them is a caller's defect.
    if (page < 0 || page > (std::numeric_limits<int32>::max() - LogPageSize) / LogPageSize)
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("log page %1").arg(page));
    IBackgroundTask& t = Task();
    CArray<CPtr<ITaskLogEntry>> block;
    for (;;) {
        const int32 cached = int32(logCache.size());
        const int32 wanted = std::min(LogBlockSize, LogPageSize - cached);
        block.clear();
        t.GetLogEntries(block, kinds, page * LogPageSize + cached, wanted);
        // A service that sends more than it was asked for must not grow the
        // cache beyond its page.
        const qsizetype taken = std::min<qsizetype>(block.size(), wanted);
        logCache.append(block.mid(0, taken));
        if (block.size() < LogBlockSize || logCache.size() >= LogPageSize)
            break;
    }
}

void TaskData::GetLogEntries(int32 page, const CArray<int32>* kinds, CArray<CPtr<ITaskLogEntry>>& entries, int32 first)
{
    if (!detached) {
        if (page != logPage) {
            logCache.clear();
            logPage = page;
            first = 0;
        }
        FetchLogPage(page, kinds);
    }
    entries.clear();
    const qsizetype end = std::min<qsizetype>(logCache.size(), LogPageSize);
    for (qsizetype i = std::max<qsizetype>(first, 0); i < end; ++i)
        entries.append(logCache.at(i));
}

int32 TaskData::GetLogEntryCount(const CArray<int32>* kinds)
{
    if (detached)
        return int32(logCache.size());
    CArray<CPtr<ITaskLogEntry>> none;
    return Task().GetLogEntries(none, kinds, 0, 0);
}

namespace {

// A time's text as the lists show it. Tasks that start or finish in the same
// second show the same text and share one string (a batch of tasks finishes
// within seconds); the text shows nothing finer than seconds, and depends on
// the interface language and the locale besides the time. Bounded, per thread.
CUnicodeString ListTimeText(const CTime& time, const TaskData::TTimeTextPlace& place)
{
    if (time == ZeroTime)
        return {};
    // The texts of one place; another place starts them anew.
    thread_local TaskData::TTimeTextPlace textsPlace;
    thread_local std::unordered_map<int64, CUnicodeString> texts;
    if (place.language != textsPlace.language || place.locale != textsPlace.locale) {
        texts.clear();
        textsPlace = place;
    }
    constexpr int64 TicksPerSecond = 10000000;
    const int64 ticks = time.GetValue();
    // Whole seconds, rounded down also before the epoch of the ticks.
    const int64 second = ticks / TicksPerSecond - (ticks % TicksPerSecond < 0 ? 1 : 0);
    if (const auto it = texts.find(second); it != texts.end())
        return it->second;
    if (texts.size() >= 4096)
        texts.clear();
    CUnicodeString text = time.UnicodeFormat(QStringLiteral("%c"));
    texts.emplace(second, text);
    return text;
}

} // namespace

TaskData::TTimeTextPlace TaskData::TTimeTextPlace::Now()
{
    return {GetCurrentLanguageCode(), QLocale().name()};
}

CUnicodeString TaskData::TimeText(CTime time)
{
    return ListTimeText(time, TTimeTextPlace::Now());
}

CUnicodeString TaskData::TimeText(CTime time, const TTimeTextPlace& place)
{
    return ListTimeText(time, place);
}

CUnicodeString TaskData::GetStartTimeText() const
{
    return TimeText(startTime);
}

CUnicodeString TaskData::GetFinishTimeText() const
{
    return TimeText(finishTime);
}

CUnicodeString TaskData::GetProgressText() const
{
    if (status == TS_Failed || status == TS_Canceled)
        return {};
    // Tasks at the same point of the same size share one text (a list of
    // tasks that wait all show the same), which is also quicker to find
    // than to make.
    struct TKey {
        int32 progress;
        int32 done;
        qint64 total;
        int32 language;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const { return qHashMulti(0, k.progress, k.done, k.total, k.language); }
    };
    thread_local std::unordered_map<TKey, CUnicodeString, THash> texts;
    const qint64 total = qint64(doneCount) + leftCount;
    const TKey key{progress, doneCount, total, GetCurrentLanguageCode()};
    if (const auto it = texts.find(key); it != texts.end())
        return it->second;
    if (texts.size() >= 4096)
        texts.clear();
    CUnicodeString text =
        CMessage("MSG_ZOL_PERCENTAGE", QString::number(progress), QString::number(doneCount), QString::number(total))
            .GetText();
    texts.emplace(key, text);
    return text;
}

CUnicodeString TaskData::GetStatusText() const
{
    if (status < TS_Suspended || status > TS_Canceled)
        return ReportBadValue(__LINE__, "task status", status);
    return TableText(statusIds, status);
}

CUnicodeString TaskData::GetPriorityText() const
{
    if (priority < TP_High || priority > TP_Low)
        return ReportBadValue(__LINE__, "task priority", priority);
    return TableText(priorityIds, priority);
}
