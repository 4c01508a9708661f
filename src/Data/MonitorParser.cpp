/*
 * Turns the command line into a run mode and supplies the protocol value for remote connections.
 * The toolkit's options are removed first, so that index 1 holds the program's own first argument,
 * the only one that GetCommandLineRequest and ParseRunMode look at. ParseRunMode rejects a help or
 * version argument, so the request has to be asked for before the mode.
 */
#include "MonitorParser.h"

#include "KCommandLine.h"
#include "KException.h"
#include "KFactory.h"
#include "Quellar.h"

using namespace KObj;

static const char* const Unit = "MonitorParser";

TRunMode ParseRunMode()
{
    return ParseRunMode(WithoutToolkitOptions(ParseCommandLine()));
}

CArray<CUnicodeString> WithoutToolkitOptions(const CArray<CUnicodeString>& args)
{
    // The options QGuiApplication and QApplication take (X11 ones included),
    // with one dash or two.
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("title"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("name"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("visual"),
        QStringLiteral("qmljsdebugger"),
    };
    // Options that take no value, so the argument after them is kept.
    static const QStringList alone = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("testability"),
        QStringLiteral("nograb"),  QStringLiteral("dograb"),      QStringLiteral("sync"),
    };
    CArray<CUnicodeString> result;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const CUnicodeString& arg = args[i];
        // Element 0 is the program and stays whatever it looks like, because the other functions
        // count from index 1.
        if (i == 0 || !arg.startsWith(u'-')) {
            result.append(arg);
            continue;
        }
        const CUnicodeString body = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = body.indexOf(u'=');
        const CUnicodeString name = equals < 0 ? body : body.left(equals);
        if (withValue.contains(name)) {
            // "-style fusion" is two arguments and both are skipped; "--style=fusion" carries its
            // value and is one. A value missing at the end of the line just ends the loop.
            if (equals < 0)
                ++i; // the value follows as its own argument
            continue;
        }
        // With an equals sign it is not the toolkit's form: "-sync" is dropped, but "-sync=1" is
        // kept and left to the program's own parsing.
        if (equals < 0 && alone.contains(name))
            continue;
        result.append(arg);
    }
    return result;
}

TCommandLineRequest GetCommandLineRequest(const CArray<CUnicodeString>& args)
{
    // An empty array or the program name alone asks for nothing special.
    if (args.size() <= 1)
        return CLR_Run;
    const CUnicodeString& first = args[1];
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("/?") ||
        first == QLatin1String("-?"))
        return CLR_Help;
    if (first == QLatin1String("--version"))
        return CLR_Version;
    return CLR_Run;
}

TRunMode ParseRunMode(const CArray<CUnicodeString>& args)
{
    if (args.size() <= 1)
        return RM_Server;
    // Only the first argument counts; the rest is ignored.
    CUnicodeString value;
    // The argument is lowered as a whole before matching, so the switch is found in any case, and
    // the value comes out in lower case too.
    if (!IsSwitch(args[1].toLower(), QStringLiteral("stationtype"), &value, -1))
        GenerateCheck(CError(QStringLiteral(QT_TRID_NOOP("ERR_ZOL_INVALID_COMMAND_LINE"))));
    if (value.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0)
        return RM_Server;
    if (value.compare(QLatin1String("proc"), Qt::CaseInsensitive) == 0)
        return RM_Proc;
    if (value.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
        return RM_User;
    // A proper switch with an unknown value ends here, such as /stationType:admin.
    GenerateCheck(CError(QStringLiteral(QT_TRID_NOOP("ERR_ZOL_INVALID_COMMAND_LINE"))));
}

int32 GetRemotingProtocol(int target)
{
    // A fresh object per call: protocol settings are not kept between connects.
    const CPtr<Quellar::IStationRemotingProtocolSettings> settings =
        CreateObjectAs<Quellar::IStationRemotingProtocolSettings>(QString::fromLatin1(Quellar::ProtocolSettingsClass));
    switch (target) {
    case 0:
        return settings->GetServerProtocol();
    case 1:
        return settings->GetStationProtocol();
    // The target comes from calling code, not from the user, so any other number is reported as an
    // internal error.
    default:
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("bad protocol target %1").arg(target));
    }
}
