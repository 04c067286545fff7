// How a camera draws its frame: render list, shadow object, render targets
// with their clearing, the copy of the frame that effects sample, the
// post-effect queue and the values kept for the next frame.
#include "view/CCamera.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "config/StartupSettings.h"
#include "core/Logger.h"
#include "render/CAPID3D.h"
#include "view/TargetParams.h"
#include "view/CCameraDynamicObject.h"
#include "view/CameraPostEffects.h"
#include "view/CameraShadowMap.h"
#include "view/RenderListDraw.h"
#include "world/CAbstract3DObject.h"

#include <algorithm>

namespace {

constexpr const char* kCameraFrameLog = "3DENGINE/Camera";
constexpr uint32_t kDepth16Format = 80;
constexpr uint32_t kDirect3D10Level = 9;

// The size is the caller's; pixel format and multisampling come from the description passed as the
// model.
TextureLoadParams CameraTargetParams(uint32_t nWidth, uint32_t nHeight, const API3DLevelDesc& like)
{
    return MakeTargetParams(nWidth, nHeight, like.Format, like.MultiSampleType, like.MultiSampleQuality);
}

} // namespace

// ---------------------------------------------------------------------------
// What the client and the sea read of a camera

bool CCamera::GetProjection(float4x4& out) const
{
    out = m_mxProj;
    return true;
}

int32_t CCamera::IsPolygonVisible(const float3* pPoints) const
{
    // A null pointer counts as not visible, with result 0.
    return pPoints ? TestPoints(m_planes, pPoints, 3) : 0;
}

void CCamera::SetObserved(CAbstract3DObject* pObserved)
{
    m_pObserved = pObserved;
    // The cast is done once here; the root is null when the observed object is null or is no
    // ISceneRoot.
    m_pObservedRoot = dynamic_cast<ISceneRoot*>(pObserved);
}

ShadowPassRecord* CCamera::GetShadowPass() { return m_pShadow ? m_pShadow->GetPassRecord() : nullptr; }

// ---------------------------------------------------------------------------
// The frame

const float4* CCamera::ClearColours(float fFar)
{
    // One pair for the process: black, and the view depth of "nothing here".
    static float4 s_clearColours[2];
    // The view looks along negative depth, so a far distance of 500 clears to -500;
    // kMostNegativeHalf is the lower limit for very distant far planes.
    const float v = std::max(-fFar, kMostNegativeHalf);
    s_clearColours[1] = float4(v, v, v, v);
    // The array is shared by all cameras and its second entry is rewritten on each call, so use
    // the result before another camera asks for its colours.
    return s_clearColours;
}

uint32_t CCamera::ClearFlagsFor(const RenderTargetSet& targets)
{
    const RefPtr<API3DSurface>& pDepth = targets.GetDepthStencil();
    if (!pDepth)
        return CAPID3D::CLEAR_TARGET;
    API3DLevelDesc desc;
    pDepth->GetDesc(desc);
    // A 16-bit depth format has no stencil bits, so the stencil flag is left out for it.
    if (desc.Format == kDepth16Format)
        return CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER;
    return CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER | CAPID3D::CLEAR_STENCIL;
}

// Uploads and sorting come first, then the shadow pass, and only then are the camera's own targets
// bound and cleared. On success the scene is left open for the drawing that follows; EndFrame
// closes it.
void CCamera::Render()
{
    UploadDynamicGeometry();
    m_renderList.Sort();
    if (m_pShadow) {
        SetShaderConstants();
        m_pShadow->RenderShadowPass(*this);
    }
    // Needed again after the shadow pass: SetShaderConstants also reads the shadow map's transform
    // and texture, and must publish them as they stand once the pass is done.
    SetShaderConstants();
    if (!g_pAPI3D)
        return;
    // A camera without targets of its own draws into the device's.
    const RenderTargetSet& targets = m_targets.GetTargetCount() ? m_targets : g_pAPI3D->m_DefaultTargets;
    g_pAPI3D->SetRenderTarget(targets, true);
    g_pAPI3D->ClearTargets(ClearFlagsFor(targets), ClearColours(m_fFar), 2, 1.0f, 0);
    g_pAPI3D->BeginScene();
    // Records that an EndScene is owed. It is not set when the method returned early for lack of a
    // device.
    m_bSceneBegun = true;
}

// The leading :: is required, as the member of the same name would otherwise hide the free
// function.
void CCamera::DrawRenderList() { ::DrawRenderList(m_renderList, *this); }

void CCamera::EndFrame()
{
    if (m_bSceneBegun && g_pAPI3D)
        g_pAPI3D->EndScene();
    m_bSceneBegun = false;
    // Effects run after the scene is closed but before the camera values are copied below, so the
    // previous-frame members still describe the frame before this one.
    if (m_pPostEffects && m_bDrawList)
        m_pPostEffects->Render();
    if (m_pShadow && m_bDrawList)
        m_pShadow->ResetCasters();
    // The list and the dynamic geometry are emptied even if nothing was drawn, so no entry carries
    // over into the next frame.
    m_renderList.Reset();
    ResetDynamicGeometry();
    m_vcPrevEye = m_vcEye;
    m_vcPrevTarget = m_vcTarget;
    m_vcPrevUp = m_vcUp;
    m_fPrevFov = m_fFov;
    m_fPrevAspect = m_fAspect;
    m_fPrevNear = m_fNear;
    m_fPrevFar = m_fFar;
}

// ---------------------------------------------------------------------------
// Post effects and shadows

void CCamera::EnablePostEffects(bool bEnable)
{
    // The queue is made on the first call, even one that disables. If Create gives null, the next
    // call tries again.
    if (!m_pPostEffects)
        m_pPostEffects = CameraPostEffects::Create(*this);
    if (m_pPostEffects)
        m_pPostEffects->SetEnabled(bEnable);
}

bool CCamera::ArePostEffectsEnabled() const { return m_pPostEffects && m_pPostEffects->IsEnabled(); }

const RenderTargetSet& CCamera::GetSceneTargets() const
{
    // While effects run, the scene belongs in the queue's targets; otherwise the camera's own set
    // is returned, which may be empty.
    if (m_pPostEffects)
        if (const RenderTargetSet* pRunning = m_pPostEffects->GetRunningTargets())
            return *pRunning;
    return m_targets;
}

void CCamera::EnableShadows(bool bEnable)
{
    // An existing map is kept as it is, so a changed image quality takes effect only after shadows
    // have been switched off and on again.
    if (bEnable && m_pShadow) {
        m_bShadows = true;
        return;
    }
    // Without a device or startup settings the quality counts as 1, which gives a 1024 map.
    // Quality 0 removes shadows even when they are asked for.
    const uint32_t nQuality =
        g_pAPI3D && g_pAPI3D->m_pStartupSettings ? g_pAPI3D->m_pStartupSettings->image_quality : 1u;
    if (!bEnable || nQuality == 0) {
        m_pShadow.reset();
        m_bShadows = false;
        return;
    }
    const uint32_t nSize = nQuality == 2 ? 2048u : 1024u;
    m_pShadow = CameraShadowMap::Create(*this);
    if (m_pShadow) {
        // The mode is chosen before CreateBuffers runs, so the buffers are made with it already
        // set.
        if (g_pAPI3D && g_pAPI3D->m_nShaderLevel == int32_t(kDirect3D10Level))
            m_pShadow->SetMode(0);
        if (!m_pShadow->CreateBuffers(nSize)) {
            Logger::Instance().Log(Logger::Error, kCameraFrameLog, __LINE__, "Shadow buffer creation was failed");
            m_pShadow.reset();
        }
    }
    // Set even when no map could be made: m_pShadow tells whether one exists, and a later enabling
    // call tries again.
    m_bShadows = true;
}

// ---------------------------------------------------------------------------
// Render targets

void CCamera::SetRenderTargets(const RenderTargetSet& targets)
{
    if (targets.SharesStorageWith(m_targets))
        return;
    // A copy taken before the assignment, so that listeners of the signal can compare the old set
    // with the new one.
    const RenderTargetSet old = m_targets;
    m_targets = targets;
    if (m_targets.GetTargetCount() > 0) {
        const API3DLevelDesc& desc = m_targets.GetTargetDesc(0);
        // A height of 0 says nothing of the shape: the old aspect stays.
        const float fAspect = desc.Height ? float(desc.Width) / float(desc.Height) : m_fAspect;
        // The projection follows the shape of the first target: 1920 x 1080 gives an aspect of
        // about 1.78. Field of view and clip planes are kept.
        SetProjection(m_fFov, fAspect, m_fNear, m_fFar);
    }
    // The copy was made for the old targets' size and format. GetBackBufferCopy makes a fitting
    // one when next asked.
    m_pBackBufferCopy.Reset();
    m_sigTargetsChanged.emit(this, m_targets, old);
}

void CCamera::Resize(uint32_t nWidth, uint32_t nHeight)
{
    // A minimised window reports 0 x 0: the targets stay as they are.
    if (nWidth == 0 || nHeight == 0 || m_targets.GetTargetCount() == 0 || !g_pAPI3D)
        return;
    const API3DLevelDesc& first = m_targets.GetTargetDesc(0);
    if (first.Width == nWidth && first.Height == nHeight)
        return;
    RefPtr<API3DBaseTexture> pFirst;
    g_pAPI3D->CreateTextureDesc(pFirst, CameraTargetParams(nWidth, nHeight, first));
    // Nothing has been changed yet, so a failure here leaves the camera on its old targets.
    if (!pFirst)
        return;
    RenderTargetSet resized(pFirst, true, m_targets.GetTargetFace(0));
    for (uint32_t i = 1; i < m_targets.GetTargetCount(); ++i) {
        RefPtr<API3DBaseTexture> pTarget;
        // Each further target keeps its own format, multisampling and face; only the size is
        // common.
        g_pAPI3D->CreateTextureDesc(pTarget, CameraTargetParams(nWidth, nHeight, m_targets.GetTargetDesc(i)));
        resized.AddTarget(pTarget, m_targets.GetTargetFace(i));
    }
    // Going through SetRenderTargets also updates the aspect, drops the old copy and tells the
    // listeners.
    SetRenderTargets(resized);
}

RefPtr<API3DBaseTexture> CCamera::GetBackBufferCopy()
{
    if (!g_pAPI3D)
        return {};
    // A camera without targets of its own has drawn into the back buffer.
    const bool bOwnTargets = m_targets.GetTargetCount() > 0;
    const RenderTargetSet& targets = bOwnTargets ? m_targets : g_pAPI3D->m_DefaultTargets;
    if (targets.GetTargetCount() == 0)
        return {};
    // Once set here the flag stays set: it notes that the device's own targets were read at least
    // once.
    m_bBackBufferRead = m_bBackBufferRead || !bOwnTargets;
    const API3DLevelDesc& desc = targets.GetTargetDesc(0);
    const RefPtr<API3DBaseTexture>& pTarget = targets.GetTarget(0);
    if (!pTarget)
        return {};
    // A multisampled target is resolved instead of copied, and m_pBackBufferCopy is not involved.
    if (desc.MultiSampleType != 0)
        return g_pAPI3D->ResolveTarget(pTarget);
    // The texture is created once and reused until the targets change, but its content is copied
    // anew on each call, so it shows the target as it is at that moment.
    if (!m_pBackBufferCopy) {
        API3DLevelDesc plain = desc;
        plain.MultiSampleType = plain.MultiSampleQuality = 0;
        g_pAPI3D->CreateTextureDesc(m_pBackBufferCopy, CameraTargetParams(desc.Width, desc.Height, plain));
        if (!m_pBackBufferCopy)
            return {};
    }
    g_pAPI3D->CopySurface(m_pBackBufferCopy.Get(), pTarget.Get());
    return m_pBackBufferCopy;
}

API3DBaseTexture* CCamera::CurrentBackBufferCopy()
{
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    // The camera keeps its copy, so the pointer outlives this call.
    return pCamera ? pCamera->GetBackBufferCopy().Get() : nullptr;
}

sigc::connection CCamera::ForgetOnDestruction(CCamera*& rpFollowed)
{
    if (!rpFollowed)
        return {};
    // The handler keeps the address of the caller's variable, not its value. Disconnect before
    // that variable goes away or follows another camera, or the first camera's destruction would
    // still write null into it.
    CCamera** ppFollowed = &rpFollowed;
    return rpFollowed->m_sigDestroyed.connect([ppFollowed](CCamera*) { *ppFollowed = nullptr; });
}
