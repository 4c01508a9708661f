#include "OcrEngines.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Daemon {

namespace {

std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>>& Idle()
{
    static std::map<QString, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle;
    return idle;
}

std::atomic<int> created{0};

// Tesseract's OpenMP teams would compete with the other executors (and spin
// on a busy machine): every parallel region of this thread runs on it alone,
// as OMP_THREAD_LIMIT=1 would make it (the runtime reads that only when it is
// loaded, before main). The setting belongs to the calling thread, and each
// task runs on a thread of its own.
void SingleThreaded()
{
    using SetLevels = void (*)(int);
    static const auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set)
        set(0);
}

// Idle engines go before Tesseract's shared language data does at exit (it
// complains about data still in use): the handler is registered after the
// first engine made that data, so it runs first.
void ReleaseIdleAtExit()
{
    std::lock_guard lock(Mutex());
    Idle().clear();
}

QString Key(const QStringList& languages)
{
    return languages.join(QLatin1Char('+'));
}

} // namespace

OcrEngines::Lease& OcrEngines::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        Lease old(std::move(*this));
        key = std::move(other.key);
        engine = std::move(other.engine);
    }
    return *this;
}

OcrEngines::Lease::~Lease()
{
    if (!engine)
        return;
    // What the last page left behind goes now, not with the next page.
    engine->Clear();
    std::lock_guard lock(Mutex());
    Idle()[key].push_back(std::move(engine));
}

OcrEngines::Lease OcrEngines::Acquire(const QStringList& languages, QString& error)
{
    SingleThreaded();
    Lease lease;
    lease.key = Key(languages);
    {
        std::lock_guard lock(Mutex());
        auto& idle = Idle()[lease.key];
        if (!idle.empty()) {
            lease.engine = std::move(idle.back());
            idle.pop_back();
            return lease;
        }
    }
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // Tesseract goes on without a language it cannot load as long as one
    // loads: each of them is checked.
    const bool initialised = engine->Init(nullptr, lease.key.toUtf8().constData(), tesseract::OEM_DEFAULT) == 0;
    std::vector<std::string> loaded;
    if (initialised)
        engine->GetLoadedLanguagesAsVector(&loaded);
    QStringList missing;
    for (const QString& language : languages) {
        if (std::find(loaded.begin(), loaded.end(), language.toStdString()) == loaded.end())
            missing << language;
    }
    if (!missing.isEmpty()) {
        const QString folder = QString::fromLocal8Bit(engine->GetDatapath());
        QStringList packages;
        for (const QString& language : missing)
            packages << QStringLiteral("tesseract-ocr-") +
                            language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        error = QStringLiteral("Tesseract has no language data for %1 in %2 (on Debian: apt-get install %3)")
                    .arg(missing.join(QStringLiteral(", ")), folder, packages.join(QLatin1Char(' ')));
        return Lease();
    }
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(ReleaseIdleAtExit);
        // Leptonica's messages would reach the daemon's output without the
        // task they belong to; the task's log says what went wrong.
        setMsgSeverity(L_SEVERITY_NONE);
    });
    ++created;
    lease.engine = std::move(engine);
    return lease;
}

bool OcrEngines::Check(const QStringList& languages, QString& error)
{
    return static_cast<bool>(Acquire(languages, error));
}

int OcrEngines::CreatedCount()
{
    return created.load();
}

} // namespace Daemon
