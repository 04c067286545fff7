#pragma once
#include "view/CCamera.h"

// The player's view: screen-sized targets of its own (a colour target and,
// on the higher shader level, a view-depth target), the immediate geometry
// and the post effects. It is updated first and drawn last.
class CMainCamera : public CCamera {
public:
    static constexpr uint32_t kIndexCapacity = 5000;
    static constexpr uint32_t kVertexCapacity = 80000;

    explicit CMainCamera(uint32_t dwId, const GameSettings::ShakeConfig* pShakeConfig = nullptr);
    ~CMainCamera() override;

    // Builds the targets at the back buffer's size (every call anew), then
    // enables the post effects or not.
    void EnablePostEffects(bool bEnable) override;
    void OnTargetsChanged(CCamera* pCamera, const RenderTargetSet& newTargets, const RenderTargetSet& oldTargets);
    // The view-depth target, through its sampled copy when the device needs one.
    RefPtr<API3DBaseTexture> GetDepthTarget();
    const RefPtr<API3DBaseTexture>& GetDepthCopy() const { return m_pDepthCopy; }

private:
    RefPtr<API3DBaseTexture> m_pDepthTarget;
    RefPtr<API3DBaseTexture> m_pDepthCopy;
};
