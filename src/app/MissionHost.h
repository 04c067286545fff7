#pragma once
#include "app/seams/IMissionHost.h"

// The game client's view of the mission manager; registered with the
// client's seams at start-up.
class MissionHost final : public IMissionHost {
public:
    void Create() override;
    RefPtr<IMission> CreateMission(const StringA& sName) override;
    void ReleaseCurrentMission() override;
    void SetMission(const RefPtr<IMission>& pMission) override;
    ISceneRoot* GetSceneRoot() const override;
    void DetachInputBlocks() override;
    void AttachInputBlocks() override;
    void Destroy() override;
};
