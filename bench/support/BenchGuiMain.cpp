#include "BenchGuiMain.h"

#include "BenchSupport.h"
#include "KBlocking.h"
#include "KException.h"
#include "KFactory.h"
#include "KLanguage.h"
#include "KResource.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

namespace benchsupport {

namespace {

// Until the window library serves the GUI thread itself: the work on a
// thread of its own, the events (but the user's) handled meanwhile.
class BenchBlockingRunner : public KObj::IBlockingRunner {
public:
    bool Serves() const override { return QThread::currentThread() == qApp->thread(); }
    bool IsWaiting() const override { return waiting.load() > 0; }
    void Run(const std::function<void()>& work) override
    {
        QEventLoop loop;
        std::exception_ptr failure;
        ++waiting;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
        --waiting;
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    std::atomic<int> waiting{0};
};

} // namespace

int RunGuiBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static BenchBlockingRunner runner;
    KObj::SetBlockingRunner(&runner);
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    try {
        KObj::AddResourcePrefix(QStringLiteral("Saxtrel"), KObj::GetEXEDir());
        KObj::SetCurrentLanguageCode(KObj::LANG_English);
    } catch (const KObj::CException&) {
    }
    return RunBenchmarks(argc, argv);
}

} // namespace benchsupport
