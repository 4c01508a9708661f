#pragma once
// A station as the server (or the station itself) reports it: a local value
// holding its settings object; Duplicate copies the settings too.

#include "Quellar.h"

namespace docuvane::remoting::v1 {
class StationInfo;
}

namespace Remoting {

class StationInfo : public Quellar::IStationInfo {
public:
    StationInfo() = default;
    // The id must be 16 bytes; the caller checks it (a bad reply is the service's fault).
    explicit StationInfo(const docuvane::remoting::v1::StationInfo& message);

    const KObj::CGuid& GetId() const override { return id; }
    KObj::int32 GetStatus() const override { return status; }
    KObj::CUnicodeString GetStatusDetails() const override { return statusDetails; }
    KObj::int32 GetAllowedExecutors() const override { return allowedExecutors; }
    void SetAllowedExecutors(KObj::int32 value) override { allowedExecutors = value; }
    KObj::CPtr<Quellar::IStationSettings> GetSettings() const override { return settings; }
    KObj::CUnicodeString GetReportedName() const override { return reportedName; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::CGuid id;
    KObj::int32 status = 1;
    KObj::CUnicodeString statusDetails;
    KObj::CUnicodeString reportedName;
    KObj::int32 allowedExecutors = 0;
    KObj::CPtr<Quellar::IStationSettings> settings;
};

} // namespace Remoting
