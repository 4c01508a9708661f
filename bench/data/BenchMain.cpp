// The benchmarks need a Qt application object (child daemons, the remoting
// client's notifications) and the remoting module.

#include "KFactory.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
