#pragma once
// One hot folder of the server's settings: a local value.

#include "Quellar.h"

namespace Remoting {

class HotFolder : public Quellar::IHotFolder {
public:
    HotFolder(KObj::CUnicodeString projectName, bool enabled, bool testProject, KObj::CUnicodeString problem = {});

    KObj::CUnicodeString GetProjectName() const override { return projectName; }
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    bool IsTestProject() const override { return testProject; }
    KObj::CUnicodeString GetProblem() const override { return problem; }
    KObj::CPtr<KObj::CObject> Duplicate() const override;

private:
    KObj::CUnicodeString projectName;
    bool enabled;
    bool testProject;
    KObj::CUnicodeString problem;
};

} // namespace Remoting
