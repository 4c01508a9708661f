// The benchmarks need a Qt application object (child daemons, the remoting
// client's notifications) and the remoting module.

#include "BenchSupport.h"
#include "KFactory.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KObj::LoadModule(QStringLiteral("RPCClientWrappers.dll"));
    return benchsupport::RunBenchmarks(argc, argv);
}
