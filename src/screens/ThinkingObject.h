#pragma once
#include "world/CAbstract3DObject.h"

namespace Gui {

class GroupManager;

// An invisible child of the scene root that runs the group manager's
// per-frame step inside the scene update. The manager tells it when it ends
// (forgetManager), so the object never reaches a freed manager.
class ThinkingObject : public CAbstract3DObject {
public:
    static const char TYPEID[];

    explicit ThinkingObject(GroupManager* pManager);

    // Runs the manager's step; true keeps the object under its parent.
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override { (void)lights; }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    GroupManager* getManager() const noexcept { return m_pManager; }
    void forgetManager() noexcept { m_pManager = nullptr; }

private:
    GroupManager* m_pManager;
};

} // namespace Gui
