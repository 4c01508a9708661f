/*
 * Carries a station's settings from a protobuf message into local fields, and back out through the
 * interface's getters, so the two directions need not meet in the same class.
 */
#include "StationSettings.h"

#include "docuvane_remoting_v1.pb.h"

namespace Remoting {

StationSettings::StationSettings(const docuvane::remoting::v1::StationSettings& message)
    : name(QString::fromStdString(message.name())), location(QString::fromStdString(message.location())),
      maxExecutors(message.max_executors()), priority(message.priority()), autoStart(message.auto_start()),
      numericOption(message.numeric_option())
{
    allowedTaskTypes.reserve(message.allowed_task_types_size());
    // Order and duplicates of the message's list are kept.
    for (KObj::int32 type : message.allowed_task_types())
        allowedTaskTypes.append(type);
}

void StationSettings::ToMessage(const Quellar::IStationSettings& settings,
                                docuvane::remoting::v1::StationSettings& message)
{
    message.set_name(settings.GetName().toStdString());
    message.set_location(settings.GetLocation().toStdString());
    message.set_max_executors(settings.GetMaxExecutors());
    message.set_priority(settings.GetPriority());
    message.set_auto_start(settings.GetAutoStart());
    message.set_numeric_option(settings.GetNumericOption());
    KObj::CArray<KObj::int32> types;
    settings.GetAllowedTaskTypes(types);
    // Reserve makes room but removes nothing: the loop appends, so types already in the message
    // would stay in front of these.
    message.mutable_allowed_task_types()->Reserve(static_cast<int>(types.size()));
    for (KObj::int32 type : types)
        message.add_allowed_task_types(type);
}

KObj::CPtr<KObj::CObject> StationSettings::Duplicate() const
{
    // A member-wise copy is enough, because no field points to another settings object.
    return std::make_shared<StationSettings>(*this);
}

} // namespace Remoting
