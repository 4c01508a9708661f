#include "MonitorParser.h"

#include "KCommandLine.h"
#include "KException.h"
#include "KFactory.h"
#include "Quellar.h"

using namespace KObj;

static const char* const Unit = "MonitorParser";

TRunMode ParseRunMode()
{
    return ParseRunMode(ParseCommandLine());
}

TRunMode ParseRunMode(const CArray<CUnicodeString>& args)
{
    if (args.size() <= 1)
        return RM_Server;
    // Only the first argument counts; the rest is ignored.
    CUnicodeString value;
    if (!IsSwitch(args[1].toLower(), QStringLiteral("stationtype"), &value, -1))
        GenerateCheck(CError(QStringLiteral(QT_TRID_NOOP("ERR_ZOL_INVALID_COMMAND_LINE"))));
    if (value.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0)
        return RM_Server;
    if (value.compare(QLatin1String("proc"), Qt::CaseInsensitive) == 0)
        return RM_Proc;
    if (value.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
        return RM_User;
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
    default:
        KORVO_INTERNAL_ERROR(Unit, QStringLiteral("bad protocol target %1").arg(target));
    }
}
