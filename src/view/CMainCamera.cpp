/*
 * Chooses between the back buffer and targets of the camera's own, and builds what is chosen. The
 * requests to switch (post effects, kept targets, a texture size) are stored as flags that
 * NeedsOwnTargets reads, so a later request does not undo an earlier one. The result goes to
 * SetRenderTargets, and the targets-changed signal lets OnTargetsChanged take up the depth target
 * and make the copy that GetDepthTarget fills.
 */
#include "view/CMainCamera.h"

#include "config/StartupSettings.h"
#include "render/CAPID3D.h"
#include "view/TargetParams.h"

namespace {

constexpr uint32_t kMainColourFormat = 22;         // X8R8G8B8
constexpr uint32_t kMainColourFormatDx10 = 0x0A424752;
constexpr uint32_t kMainDepthFormat = 114;         // R32F
constexpr uint32_t kMainDepthFormatHalf = 111;     // R16F
constexpr int32_t kMainDx10Level = 9;
constexpr uint32_t kCapsNoDepthCopy = 1u << 4;     // the device samples the depth target itself
constexpr uint32_t kCapsHalfDepth = 1u << 5;

bool MainCameraOnDx10() { return g_pAPI3D && g_pAPI3D->m_nShaderLevel == kMainDx10Level; }

} // namespace

CMainCamera::CMainCamera(uint32_t dwId, const GameSettings::ShakeConfig* pShakeConfig) : CCamera(dwId, pShakeConfig)
{
    m_fUpdateOrder = 1.0f;
    m_fRenderOrder = 2.0f;
    m_sName = "MAIN";
    // Connected so that the depth target and its copy also follow targets that are set or resized
    // from outside BuildOwnTargets.
    m_sigTargetsChanged.connect(sigc::mem_fun(*this, &CMainCamera::OnTargetsChanged));
    SetDynamicCapacity(kIndexCapacity, kVertexCapacity);
    // Shadows come only through EnableShadows.
    EnableShadows(false);
}

CMainCamera::~CMainCamera()
{
    m_pDepthCopy.Reset();
    m_pDepthTarget.Reset();
}

bool CMainCamera::NeedsOwnTargets() const
{
    if (!g_pAPI3D)
        return false;
    // Missing startup settings count as antialiasing mode 0.
    const uint32_t nMode = g_pAPI3D->m_pStartupSettings ? g_pAPI3D->m_pStartupSettings->antialiasing : 0;
    return m_bPostEffectsWanted || m_bOwnTargetsKept || m_bIntoTexture || ArePostEffectsEnabled() ||
           StartupSettings::GetMultisampleCount(nMode) > 0 || MainCameraOnDx10() || m_bBackBufferRead;
}

void CMainCamera::EnablePostEffects(bool bEnable)
{
    // Stored before anything else because NeedsOwnTargets reads it below, and kept even if the
    // device is not ready yet.
    m_bPostEffectsWanted = bEnable;
    // The queue exists (and hears of new targets) before they are built.
    CCamera::EnablePostEffects(bEnable);
    // A back buffer without a size can hold no targets, and its height is a divisor in
    // DrawIntoBackBuffer.
    if (!g_pAPI3D || g_pAPI3D->m_nBackBufferWidth <= 0 || g_pAPI3D->m_nBackBufferHeight <= 0)
        return;
    if (NeedsOwnTargets())
        BuildOwnTargets();
    else
        DrawIntoBackBuffer();
}

void CMainCamera::KeepOwnTargets()
{
    // A repeated call must not build the targets anew.
    if (m_bOwnTargetsKept)
        return;
    m_bOwnTargetsKept = true;
    EnablePostEffects(m_bPostEffectsWanted);
    // The queue heard of the new targets only to size itself: switched
    // again, it now has a frame to put the lens effect on.
    CCamera::EnablePostEffects(m_bPostEffectsWanted);
}

void CMainCamera::RenderIntoTexture(uint32_t nWidth, uint32_t nHeight)
{
    if (!g_pAPI3D || g_pAPI3D->m_nBackBufferWidth <= 0 || g_pAPI3D->m_nBackBufferHeight <= 0)
        return;
    // A zero in either dimension ends drawing into a texture.
    m_bIntoTexture = nWidth > 0 && nHeight > 0;
    if (m_bIntoTexture) {
        // Made at the size the texture shows: full-screen targets made and
        // cleared only to be replaced cost a slow frame.
        if (m_targets.GetTargetCount() == 0)
            BuildOwnTargets(nWidth, nHeight);
        else
            Resize(nWidth, nHeight);
    } else if (NeedsOwnTargets()) {
        // The screen size is restored here, since a call without a size falls back to the back
        // buffer's.
        BuildOwnTargets();
    } else {
        DrawIntoBackBuffer();
    }
}

// The switch has to come before the base draws. Once a target exists the count is no longer 0, so
// later frames skip the build.
void CMainCamera::Render()
{
    // An effect sampled the frame drawn into the back buffer: from now on
    // the frame has a target of its own whose rows the copy shares.
    if (m_bBackBufferRead && m_targets.GetTargetCount() == 0 && g_pAPI3D && g_pAPI3D->m_nBackBufferWidth > 0)
        BuildOwnTargets();
    CCamera::Render();
}

void CMainCamera::BuildOwnTargets(uint32_t nWidth, uint32_t nHeight)
{
    const bool bDx10 = MainCameraOnDx10();
    const uint32_t nMode = g_pAPI3D->m_pStartupSettings ? g_pAPI3D->m_pStartupSettings->antialiasing : 0;
    const uint32_t nSamples = StartupSettings::GetMultisampleCount(nMode);
    const uint32_t nQuality = StartupSettings::GetMultisampleQuality(nMode, bDx10);
    if (nWidth == 0 || nHeight == 0) {
        nWidth = uint32_t(g_pAPI3D->m_nBackBufferWidth);
        nHeight = uint32_t(g_pAPI3D->m_nBackBufferHeight);
    }
    RefPtr<API3DBaseTexture> pColour;
    g_pAPI3D->CreateTextureDesc(
        pColour, MakeTargetParams(nWidth, nHeight, bDx10 ? kMainColourFormatDx10 : kMainColourFormat, nSamples, nQuality));
    // If the colour target cannot be made, the targets in use stay as they are.
    if (!pColour)
        return;
    RenderTargetSet targets(pColour, true, -1);
    if (bDx10) {
        const uint32_t dwDepthFormat = (g_pAPI3D->m_dwCaps & kCapsHalfDepth) ? kMainDepthFormatHalf : kMainDepthFormat;
        // The depth target takes the colour target's size and samples, because both are bound
        // together in one set.
        const TextureLoadParams depth = MakeTargetParams(nWidth, nHeight, dwDepthFormat, nSamples, nQuality);
        g_pAPI3D->CreateTextureDesc(m_pDepthTarget, depth);
        targets.AddTarget(m_pDepthTarget, -1);
        if (!(g_pAPI3D->m_dwCaps & kCapsNoDepthCopy))
            g_pAPI3D->CreateTextureDesc(m_pDepthCopy, depth);
    }
    SetRenderTargets(targets);
}

void CMainCamera::DrawIntoBackBuffer()
{
    SetRenderTargets(RenderTargetSet());
    // The aspect has to be set again, as the earlier targets may have had another shape: 1920 x
    // 1080 gives about 1.78.
    const float fAspect = float(g_pAPI3D->m_nBackBufferWidth) / float(g_pAPI3D->m_nBackBufferHeight);
    SetProjection(m_fFov, fAspect, m_fNear, m_fFar);
}

void CMainCamera::OnTargetsChanged(CCamera* pCamera, const RenderTargetSet& newTargets,
                                   const RenderTargetSet& oldTargets)
{
    (void)pCamera;
    (void)oldTargets;
    // The old copy may differ in size or format from the new target, so it is dropped in any case.
    m_pDepthCopy.Reset();
    if (!MainCameraOnDx10())
        return;
    // Index 1 is the depth target because BuildOwnTargets adds it after the colour; a set with one
    // target has none.
    m_pDepthTarget = newTargets.GetTargetCount() > 1 ? newTargets.GetTarget(1) : RefPtr<API3DBaseTexture>();
    if (!m_pDepthTarget || (g_pAPI3D->m_dwCaps & kCapsNoDepthCopy))
        return;
    // The copy is described from the target itself, so it matches in size, format and samples when
    // CopySurface runs.
    const API3DLevelDesc& desc = newTargets.GetTargetDesc(1);
    g_pAPI3D->CreateTextureDesc(m_pDepthCopy, MakeTargetParams(desc.Width, desc.Height, desc.Format,
                                                               desc.MultiSampleType, desc.MultiSampleQuality));
}

RefPtr<API3DBaseTexture> CMainCamera::GetDepthTarget()
{
    // Each call copies the whole surface, so the result shows the depth drawn up to that moment.
    // Ask for it after the depth is written, and no more often than needed.
    if (m_pDepthCopy && g_pAPI3D) {
        g_pAPI3D->CopySurface(m_pDepthCopy.Get(), m_pDepthTarget.Get());
        return m_pDepthCopy;
    }
    return m_pDepthTarget;
}
