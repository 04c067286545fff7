#pragma once
#include "view/CCamera.h"

// The player's view: the immediate geometry and the post effects, drawn
// straight into the back buffer, or into screen-sized targets of its own (a
// colour target and, on the higher shader level, a view-depth target) when
// NeedsOwnTargets says so. It is updated first and drawn last.
class CMainCamera : public CCamera {
public:
    static constexpr uint32_t kIndexCapacity = 5000;
    static constexpr uint32_t kVertexCapacity = 80000;

    explicit CMainCamera(uint32_t dwId, const GameSettings::ShakeConfig* pShakeConfig = nullptr);
    ~CMainCamera() override;

    // Enables the post effects or not, then builds the targets at the back
    // buffer's size (every call anew) or lets the camera draw into the back
    // buffer, as NeedsOwnTargets decides.
    void EnablePostEffects(bool bEnable) override;
    // The one place that decides whether the frame needs targets of its own
    // (and a full-screen copy into the back buffer afterwards): post effects
    // read it, samples must be resolved, the higher shader level writes view
    // depth beside the colour, or an effect sampled the frame drawn into the
    // back buffer (the window's rows run the other way from a texture's).
    bool NeedsOwnTargets() const;
    // Keeps targets of its own from now on, whatever the post effects, and
    // lets the queue take its lens effect onto the frame: a camera that has
    // dived shows the water running down its lens as it surfaces.
    void KeepOwnTargets();
    // Draws into a colour target of its own of the pixel size, which the
    // maximised map's frame shows; 0 x 0 draws at the screen's size again.
    void RenderIntoTexture(uint32_t nWidth, uint32_t nHeight);
    bool RendersIntoTexture() const noexcept { return m_bIntoTexture; }
    void Render() override;
    // The player's view is the one that shows players' names.
    bool AllowsNameLabels() const override { return true; }
    void OnTargetsChanged(CCamera* pCamera, const RenderTargetSet& newTargets, const RenderTargetSet& oldTargets);
    // The view-depth target, through its sampled copy when the device needs one.
    RefPtr<API3DBaseTexture> GetDepthTarget();
    const RefPtr<API3DBaseTexture>& GetDepthCopy() const { return m_pDepthCopy; }

private:
    // Targets of the size given, of the back buffer's without one.
    void BuildOwnTargets(uint32_t nWidth = 0, uint32_t nHeight = 0);
    void DrawIntoBackBuffer();

    RefPtr<API3DBaseTexture> m_pDepthTarget;
    RefPtr<API3DBaseTexture> m_pDepthCopy;
    // Asked for, whether or not a queue could be made.
    bool m_bPostEffectsWanted = false;
    bool m_bOwnTargetsKept = false;
    bool m_bIntoTexture = false;
};
