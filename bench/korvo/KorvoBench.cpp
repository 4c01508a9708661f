// Costs of the foundation operations that run per refresh tick or per row:
// an uncached setting read (a re-sync of the store file), a cached one, and
// a message with parameters.

#include "KMessage.h"
#include "KSetup.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace KObj;

namespace {

void UncachedRead(benchmark::State& state)
{
    const CSetup<bool> setting(QStringLiteral("Saxtrel\\BalloonShowing"), QStringLiteral("OnStart"), ST_User, true);
    setting.Set(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(setting.Get());
}
BENCHMARK(UncachedRead);

void CachedRead(benchmark::State& state)
{
    CCacheSetup<bool> setting(QStringLiteral("ServerMonitor"), QStringLiteral("LogInfoMessages"), ST_User, true);
    setting.Set(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(setting.Get());
}
BENCHMARK(CachedRead);

void Write(benchmark::State& state)
{
    const CSetup<int32> setting(QStringLiteral("ServerMonitor"), QStringLiteral("Counter"), ST_User, 0);
    int32 i = 0;
    for (auto _ : state)
        setting.Set(++i);
}
BENCHMARK(Write);

void MessageWithParameters(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CMessage("MSG_ZOL_CONNECTION_LOST", QStringLiteral("server:7100")).GetText());
}
BENCHMARK(MessageWithParameters);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
