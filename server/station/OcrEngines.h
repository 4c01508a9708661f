#pragma once
// Text recognition engines (Tesseract), kept for the next task: loading the
// language data costs far more than recognising a small page. A running task
// holds one engine; so a station has at most one per executor, each made once.
// Tesseract's own threads are off: the executors use the cores.

#include <QString>
#include <QStringList>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace Daemon {

class OcrEngines {
public:
    // An engine held by one task; back to the idle ones when it goes.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        tesseract::TessBaseAPI* operator->() const { return engine.get(); }
        tesseract::TessBaseAPI* get() const { return engine.get(); }
        explicit operator bool() const { return engine != nullptr; }

    private:
        friend class OcrEngines;
        QString key;
        std::unique_ptr<tesseract::TessBaseAPI> engine;
    };

    // An idle engine for the languages, or a new one; empty with a readable
    // error (naming the missing language data) when none can be made. The
    // calling thread recognises on its own from then on.
    static Lease Acquire(const QStringList& languages, QString& error);
    // A configuration check at start: false with the error of Acquire. The
    // engine it loads stays for the first task.
    static bool Check(const QStringList& languages, QString& error);
    // Engines made since the start of the process.
    static int CreatedCount();
};

} // namespace Daemon
