/*
 * Holds a station's settings as plain fields that can be edited locally without any remote call; a
 * change reaches a message only when ToMessage reads it back through the getters.
 */
#pragma once
// A station's settings as a local value.

#include "Quellar.h"

namespace docuvane::remoting::v1 {
// A forward declaration is enough for the references below and keeps the generated protobuf header
// out of every includer.
class StationSettings;
}

namespace Remoting {

class StationSettings : public Quellar::IStationSettings {
public:
    StationSettings() = default;
    explicit StationSettings(const docuvane::remoting::v1::StationSettings& message);
    // The message for any implementation of the interface.
    static void ToMessage(const Quellar::IStationSettings& settings, docuvane::remoting::v1::StationSettings& message);

    KObj::CUnicodeString GetName() const override { return name; }
    void SetName(const KObj::CUnicodeString& value) override { name = value; }
    // The location has no setter here: it comes from the message, or stays empty in a
    // default-constructed object.
    KObj::CUnicodeString GetLocation() const override { return location; }
    KObj::int32 GetMaxExecutors() const override { return maxExecutors; }
    void SetMaxExecutors(KObj::int32 value) override { maxExecutors = value; }
    KObj::int32 GetPriority() const override { return priority; }
    void SetPriority(KObj::int32 value) override { priority = value; }
    bool GetAutoStart() const override { return autoStart; }
    void SetAutoStart(bool value) override { autoStart = value; }
    KObj::int32 GetNumericOption() const override { return numericOption; }
    void SetNumericOption(KObj::int32 value) override { numericOption = value; }
    // Replaces the caller's array instead of appending to it.
    void GetAllowedTaskTypes(KObj::CArray<KObj::int32>& taskTypes) const override { taskTypes = allowedTaskTypes; }
    void SetAllowedTaskTypes(const KObj::CArray<KObj::int32>& taskTypes) override { allowedTaskTypes = taskTypes; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::CUnicodeString name;
    KObj::CUnicodeString location;
    // These initial values apply to a default-constructed object; the constructor from a message
    // overwrites them with what the message carries.
    KObj::int32 maxExecutors = -1;
    KObj::int32 priority = Quellar::PriorityNormal;
    bool autoStart = false;
    KObj::int32 numericOption = 0;
    KObj::CArray<KObj::int32> allowedTaskTypes;
};

} // namespace Remoting
