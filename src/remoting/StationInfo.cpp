/*
 * Builds a station value from its protobuf message and copies it deeply: the member-wise copy
 * still shares the settings object, so Duplicate then replaces it.
 */
#include "StationInfo.h"

#include "StationSettings.h"

#include "docuvane_remoting_v1.pb.h"

namespace Remoting {

StationInfo::StationInfo(const docuvane::remoting::v1::StationInfo& message)
    : id(KObj::CGuid::FromBytes(message.id().data(), message.id().size())), status(message.status()),
      statusDetails(QString::fromStdString(message.status_details())),
      reportedName(QString::fromStdString(message.reported_name()).trimmed()),
      allowedExecutors(message.allowed_executors()), settings(std::make_shared<StationSettings>(message.settings()))
{
}

KObj::CPtr<KObj::CObject> StationInfo::Duplicate() const
{
    auto copy = std::make_shared<StationInfo>(*this);
    // A default-constructed station has no settings to copy.
    if (settings)
        copy->settings = KObj::DuplicateAs(settings);
    return copy;
}

} // namespace Remoting
