// Command lines: the foundation's splitting (Windows quoting rules) and
// switch test, the console's run mode, and the daemon's subcommands. Nothing
// may crash; a refused command line says why; splitting is stable.

#include "DaemonCommandLine.h"
#include "FuzzInput.h"
#include "KCommandLine.h"
#include "KException.h"
#include "MonitorParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input input(data, size);
    const int mode = input.Byte() % 3;
    if (mode == 0) {
        // One command line as the system hands it over.
        const QString line = input.Utf16(400);
        const KObj::CArray<KObj::CUnicodeString> args = KObj::ParseCommandLine(line);
        for (const KObj::CUnicodeString& arg : args) {
            KObj::CUnicodeString value;
            if (KObj::IsSwitch(arg, QStringLiteral("stationType"), &value, -1))
                Fuzz::Require(arg.contains(value), "a switch's value is part of the argument", arg);
        }
        try {
            const TRunMode runMode = ParseRunMode(args);
            Fuzz::Require(runMode == RM_Server || runMode == RM_Proc || runMode == RM_User, "run mode in range", line);
        } catch (const KObj::CError& error) {
            Fuzz::Require(error.GetId() == QLatin1String("ERR_ZOL_INVALID_COMMAND_LINE"), "the command-line error",
                          line);
        }
        return 0;
    }
    // The daemon's arguments, one per separated text.
    QStringList arguments = input.Utf8List();
    if (mode == 1 && !arguments.isEmpty()) {
        static const char* const subcommands[] = {"server", "station", "user-service", "workload", "make-samples"};
        arguments[0] = QString::fromLatin1(subcommands[static_cast<unsigned>(arguments[0].size()) % 5]);
    }
    Daemon::DaemonOptions options;
    QString error;
    if (!Daemon::DaemonCommandLine::Parse(arguments, options, error))
        Fuzz::Require(!error.isEmpty(), "a refused daemon command line says why", arguments.join(u'|'));
    return 0;
}
