/*
 * Carries out the engine's graphics calls on a gpu::Device that InitDevice receives after
 * construction; drawing and binding calls made before that do nothing. InitDevice wraps the
 * default targets, probes the device, attaches the effects and then loads the defaults, in that
 * order. A call usually takes the device lock, finds the device object behind the engine object it
 * was given and forwards to the device. Targets and copies get their surfaces from SurfaceOf,
 * whose views stay cached in members until UnbindTargets drops them. Registered resources are
 * released when the device is lost and restored after its reset.
 */
#include "render/dx9/CAPID3Ddx9c.h"

#include "config/StartupSettings.h"
#include "render/DeviceLockGuard.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatSupport.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/RenderStates.h"
#include "platform/gpu/Surface.h"
#include "render/dx9/API3DCubeTexture_dx9c.h"
#include "render/dx9/API3DEffect_dx9c.h"
#include "render/dx9/API3DIndexBuffer_dx9c.h"
#include "render/dx9/API3DSurface_dx9c.h"
#include "render/dx9/API3DTexture_dx9c.h"
#include "render/dx9/API3DVertexBuffer_dx9c.h"
#include "render/dx9/API3DVolumeTexture_dx9c.h"
#include "render/dx9/CapabilityProbe_dx9c.h"
#include "render/dx9/DeviceConversions_dx9c.h"
#include "render/dx9/DeviceOperations_dx9c.h"
#include "render/dx9/EffectBackEnd_dx9c.h"
#include "render/dx9/ResourceConversions_dx9c.h"
#include "render/dx9/VERTEXDECLARATIONDX9c.h"

#include <algorithm>
#include <cstring>

namespace {

// The GL layer runs shader model 3.0 programs.
constexpr uint32_t kVertexShaderVersion = 0xFFFE0300;
// Direct3D's version encoding: the upper half 0xFFFF marks a pixel shader and 0xFFFE a vertex
// shader, and the lower half holds major and minor, so 0x0300 is 3.0.
constexpr uint32_t kPixelShaderVersion = 0xFFFF0300;
constexpr uint32_t kRenderTargetUsage = TextureLoadParams::USAGE_RENDERTARGET;
constexpr uint32_t kDepthStencilUsage = TextureLoadParams::USAGE_DEPTHSTENCIL;

// Finds the device texture an effect or a full-screen draw samples for an engine texture. Null
// comes back for a null input, for an object of neither dx9c kind and for one without a device
// object, so callers have to test the result.
const gpu::Texture* ResolveDeviceTexture(API3DBaseTexture* pTexture)
{
    if (!pTexture)
        return nullptr;
    if (API3DBaseTexture_dx9c* p = pTexture->AsBaseTextureDx9c())
        return p->GetDeviceTexture();
    if (API3DSurface_dx9c* s = pTexture->AsSurfaceDx9c()) {
        // Samples cannot be sampled: a multisampled target is read resolved.
        gpu::Surface* pSurface = s->GetDeviceSurface();
        return pSurface ? pSurface->GetTexture().Resolve() : nullptr;
    }
    return nullptr;
}

gpu::Rect ToRect(const API3DRect& r) { return gpu::Rect{r.left, r.top, r.right, r.bottom}; }

// A surface the device owns, or none when it could not be made.
RefPtr<API3DSurface> MakeDeviceSurface(API3DSurface_dx9c::Kind kind, uint32_t width, uint32_t height,
                                       uint32_t format, uint32_t msType, uint32_t msQuality, uint32_t usage)
{
    // The object is built first and then asked whether it got its device surface. A failed one is
    // freed when the local reference goes, and the caller sees null.
    RefPtr<API3DSurface> pSurface(new API3DSurface_dx9c(API3DSurface_dx9c::kDeviceAccessClass, kind, width, height,
                                                        format, msType, msQuality, usage));
    return pSurface->IsCreated() ? pSurface : nullptr;
}

} // namespace

// The static_cast rests on IsDX9 being true just for CAPID3Ddx9c and classes derived from it.
// Another API that answered true here would be cast to the wrong type.
void AttachDeviceD3D9(gpu::Device* pDevice, void* pDirect3D, CAPID3D* pApi)
{
    if (pApi && pApi->IsDX9())
        static_cast<CAPID3Ddx9c*>(pApi)->InitDevice(pDevice, pDirect3D);
}

CAPID3Ddx9c::CAPID3Ddx9c(StartupSettings* pStartupSettings) : CAPID3D(pStartupSettings) {}

CAPID3Ddx9c::~CAPID3Ddx9c()
{
    m_Effects.SetBackEnd(nullptr); // the base's cache outlives our back end
    // The registry holds plain pointers, so clearing it destroys no resource.
    m_Registry.clear();
}

void CAPID3Ddx9c::InitDevice(gpu::Device* pDevice, void* pDirect3D)
{
    // Locked by hand rather than by a guard, so each way out has to call Unlock, the early return
    // below included.
    Lock();
    m_pDevice = pDevice;
    m_pDirect3D = pDirect3D;
    // Cleared before the null test, so that handing in a null device also leaves no capability
    // flags behind.
    m_dwCaps = 0;
    if (!m_pDevice) {
        Unlock();
        return;
    }
    // Has to exist before ProbeDevice runs, since the probe may write a point size state into it.
    m_pStates = std::make_unique<gpu::RenderStates>();
    // Effects hold engine textures, and this function is how they reach the device textures. It
    // uses no member, so a plain function pointer is enough.
    API3DEffect_dx9c::SetTextureResolver(&ResolveDeviceTexture);
    // Built with zero size and format. The real size is read back from the target's description a
    // few lines down.
    RefPtr<API3DSurface> pBackBuffer(new API3DSurface_dx9c(API3DSurface_dx9c::kDeviceAccessClass,
                                                           API3DSurface_dx9c::DEVICE_RENDER_TARGET, 0, 0, 0, 0, 0,
                                                           kRenderTargetUsage));
    RefPtr<API3DSurface> pDepth;
    GetDefaultDepthStencil(pDepth);
    m_DefaultTargets = RenderTargetSet(RefPtr<API3DBaseTexture>(pBackBuffer.Get()), pDepth, -1);
    m_CurrentTargets = m_DefaultTargets;
    const API3DLevelDesc& desc = m_DefaultTargets.GetTargetDesc(0);
    m_nBackBufferWidth = int32_t(desc.Width);
    m_nBackBufferHeight = int32_t(desc.Height);
    // A 1280 by 720 back buffer gives about 1.78. A zero height gives 0 instead of a division by
    // zero.
    m_fAspectRatio = desc.Height ? float(desc.Width) / float(desc.Height) : 0.0f;
    // The order matters: the probe fills in the shader level and the feature mask, AttachEffects
    // then passes the shader model on to the effect back end, and LoadDefaults runs last, when
    // effects can already be built.
    ProbeDevice();
    AttachEffects();
    LoadDefaults();
    Unlock();
}

void CAPID3Ddx9c::AttachEffects()
{
    m_pEffectBackEnd = std::make_unique<EffectBackEnd_dx9c>(*m_pDevice, GetShaderModel());
    m_Effects.SetDefaultPaths("dx9c");
    // m_Effects gets a plain pointer while this object keeps ownership, which is why the
    // destructor has to detach the back end before it is destroyed.
    m_Effects.SetBackEnd(m_pEffectBackEnd.get());
}

// Collects the shader versions, a format query and the launcher's antialiasing choice into a
// ProbeInput, lets dx9c::ProbeCapabilities decide, and copies the answer into members. Without
// startup settings the antialiasing fields keep their ProbeInput defaults and gamma is passed as
// 0.
void CAPID3Ddx9c::ProbeDevice()
{
    const StartupSettings* pSettings = m_pStartupSettings;
    dx9c::ProbeInput input;
    // Goes through the virtual CheckFormat, so a derived class that overrides it also changes what
    // the probe finds.
    input.checkFormat = [this](uint32_t usage, uint32_t type, uint32_t format, uint32_t adapter) {
        return CheckFormat(usage, type, format, adapter);
    };
    input.dwVertexShaderVersion = kVertexShaderVersion;
    input.dwPixelShaderVersion = kPixelShaderVersion;
    if (pSettings) {
        // One quality level where the GL multisamples R16F targets at the launcher's count.
        const uint32_t nSamples = StartupSettings::GetMultisampleCount(pSettings->antialiasing);
        // The conditional covers the whole && expression. With 4 samples chosen, a limit of 8 for
        // R16F gives 1 and a limit of 2 gives 0; a choice of 1 sample gives 0 whatever the limit.
        input.dwR16FQualityLevels = nSamples > 1 && gpu::MaxSampleCount(gpu::FMT_R16F) >= nSamples ? 1 : 0;
        input.dwLauncherMultisampleQuality = StartupSettings::GetMultisampleQuality(pSettings->antialiasing, false);
        input.nLauncherAntialiasing = int32_t(pSettings->antialiasing);
    }
    const dx9c::ProbeResult result = dx9c::ProbeCapabilities(input);
    m_dwCaps = result.dwCaps;
    // Feature bits are added to those already in the mask, whereas the capability flags above are
    // replaced.
    m_dwDeviceMask |= result.dwFeatureMask;
    m_dwShadowMapFormat = result.dwShadowMapFormat;
    // Some Direct3D 9 drivers switch instancing on when this format code is written to the point
    // size state, which is why a format ends up as a point size.
    if (result.bInstancingThroughPointSize)
        m_pStates->Set(gpu::RS_POINTSIZE, dx9c::kFormatINST);
    SetGamma(pSettings ? pSettings->gamma : 0.0f);
    m_nShaderLevel = result.nShaderLevel;
}

// A target with a device texture gets a view of the wanted face and level, stored in the caller's
// slot. Otherwise the slot is emptied and the result is the surface object's own device surface,
// or null. The returned pointer may point into the slot and holds until the slot is remade or
// reset, so two surfaces in use at the same time need two slots.
gpu::Surface* CAPID3Ddx9c::SurfaceOf(API3DBaseTexture* pTarget, int32_t nFace, uint32_t nLevel,
                                     std::optional<gpu::Surface>& view)
{
    API3DSurface_dx9c* pSurface = pTarget ? pTarget->AsSurfaceDx9c() : nullptr;
    API3DBaseTexture_dx9c* pTexture = pTarget ? pTarget->AsBaseTextureDx9c() : nullptr;
    gpu::Texture* pDevice = pTexture ? pTexture->GetDeviceTexture() : nullptr;
    if (!pDevice) {
        view.reset();
        return pSurface ? pSurface->GetDeviceSurface() : nullptr;
    }
    // A face counts for cube textures alone. A negative one, such as the -1 the copy methods pass,
    // means face 0.
    const uint32_t face = pTexture->GetResourceType() == gpu::RT_CUBE && nFace > 0 ? uint32_t(nFace) : 0;
    // A pass binds the same targets every frame: keep the view rather than make it anew.
    if (!view || &view->GetTexture() != pDevice || view->GetFace() != face || view->GetLevel() != nLevel)
        view = gpu::Surface::ViewOf(*pDevice, face, nLevel);
    // ViewOf may have produced nothing, for which the caller gets null.
    return view ? &*view : nullptr;
}

// Binds a set of targets on the device and records it as the current one. With bWithDepth false,
// the depth-stencil surface bound before stays in use, on the device as well as in the record.
void CAPID3Ddx9c::SetRenderTarget(const RenderTargetSet& targets, bool bWithDepth)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // This compares addresses, not contents: passing m_CurrentTargets itself is no change, while
    // an equal copy of it is bound again.
    if (&targets == &m_CurrentTargets || !m_pDevice)
        return;
    if (const RefPtr<API3DSurface>& pDepth = targets.GetDepthStencil())
        pDepth->MarkModified();
    // Targets beyond the four slots of m_BoundViews are ignored. A set with one target binds slot
    // 0 and passes null for slots 1 to 3.
    const uint32_t count = std::min<uint32_t>(targets.GetTargetCount(), uint32_t(m_BoundViews.size()));
    for (uint32_t i = 0; i < m_BoundViews.size(); ++i) {
        API3DBaseTexture* pTarget = i < count ? targets.GetTarget(i).Get() : nullptr;
        if (pTarget)
            pTarget->MarkModified();
        // Slots the set does not name are unbound, so nothing draws into stale targets.
        m_pDevice->SetRenderTarget(i, SurfaceOf(pTarget, i < count ? targets.GetTargetFace(i) : -1, 0, m_BoundViews[i]));
    }
    // Copied before the next line overwrites the record. Being a reference of its own, it also
    // keeps the surface alive across that assignment.
    const RefPtr<API3DSurface> pKeptDepth = m_CurrentTargets.GetDepthStencil();
    m_CurrentTargets = targets;
    // SetDepthStencil both binds and records. The other branch has only the record to put back,
    // because the device still has the earlier surface bound.
    if (bWithDepth)
        SetDepthStencil(targets.GetDepthStencil());
    else
        m_CurrentTargets.SetDepthStencil(pKeptDepth);
}

// A null surface, or one that is not of this back end, is still recorded, but the device is given
// null and so has no depth-stencil surface.
void CAPID3Ddx9c::SetDepthStencil(const RefPtr<API3DSurface>& pSurface)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!m_pDevice)
        return;
    m_CurrentTargets.SetDepthStencil(pSurface);
    API3DSurface_dx9c* pDx9 = pSurface ? pSurface->AsSurfaceDx9c() : nullptr;
    m_pDevice->SetDepthStencil(pDx9 ? pDx9->GetDeviceSurface() : nullptr);
    if (pSurface)
        pSurface->MarkModified();
}

// Holds the device lock until EndScene releases it, so the two calls have to come in pairs.
void CAPID3Ddx9c::BeginScene()
{
    Lock();
}

void CAPID3Ddx9c::EndScene()
{
    Unlock();
}

void CAPID3Ddx9c::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (m_pDevice)
        m_pDevice->DrawPrimitive(type, startVertex, primitiveCount);
}

void CAPID3Ddx9c::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t startIndex, uint32_t primitiveCount)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (m_pDevice)
        m_pDevice->DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
}

// The unnamed start instance is dropped, as the helper has no parameter for it. The helper works
// with the declaration last given to SetVertexDeclaration, so that call has to come before the
// draw.
void CAPID3Ddx9c::DrawIndexedInstanced(uint32_t type, uint32_t instanceCount, uint32_t minIndex, uint32_t startIndex,
                                       uint32_t numVertices, int32_t baseVertex, uint32_t, uint32_t primitiveCount)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (m_pDevice)
        dx9c::DrawIndexedInstanced(*m_pDevice, m_pCurrentDecl.Get(), type, instanceCount, minIndex, startIndex,
                                   numVertices, baseVertex, primitiveCount);
}

void CAPID3Ddx9c::Clear(uint32_t dwFlags, const float4* pColor, float fDepth, uint32_t dwStencil, uint32_t nRects,
                        const API3DRect* pRects)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!m_pDevice)
        return;
    const uint32_t argb = dx9c::PackColor(pColor);
    // An empty list counts as no list: the clear then goes ahead without rectangles instead of
    // doing nothing.
    if (!pRects || nRects == 0) {
        m_pDevice->Clear(dwFlags, argb, fDepth, dwStencil);
        return;
    }
    // Each rectangle is converted and cleared in a call of its own, which needs no temporary
    // array. Overlaps are cleared twice to the same values.
    for (uint32_t i = 0; i < nRects; ++i) {
        const gpu::Rect rect = ToRect(pRects[i]);
        m_pDevice->Clear(dwFlags, argb, fDepth, dwStencil, &rect, 1);
    }
}

// Gives the render targets separate colours, sent as floats and not packed into 32 bits as Clear
// does.
void CAPID3Ddx9c::ClearTargets(uint32_t dwFlags, const float4* pColours, uint32_t nColours, float fDepth,
                               uint32_t dwStencil)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!m_pDevice)
        return;
    // With no colours to hand out, or no colour clear asked for, one plain Clear does the whole
    // job.
    if (!pColours || nColours == 0 || !(dwFlags & CLEAR_TARGET)) {
        Clear(dwFlags, pColours, fDepth, dwStencil, 0, nullptr);
        return;
    }
    // Depth and stencil are cleared once here, ahead of the colours. The target bit is masked out,
    // so the colour argument 0 is not used.
    if (dwFlags & ~uint32_t(CLEAR_TARGET))
        m_pDevice->Clear(dwFlags & ~uint32_t(CLEAR_TARGET), 0, fDepth, dwStencil);
    // Bound targets past the colours given take the last one.
    for (uint32_t i = 0; i < uint32_t(gpu::kMaxRenderTargets); ++i) {
        // With two colours, target 0 takes the first and targets 1 and up take the second.
        // nColours - 1 cannot wrap round, because zero was sent off above.
        const float4& c = pColours[std::min(i, nColours - 1)];
        const float rgba[4] = {c.x, c.y, c.z, c.w};
        m_pDevice->ClearTargetFloat(i, rgba);
    }
}

void CAPID3Ddx9c::Present()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (m_pDevice)
        m_pDevice->Present();
}

// Presents nothing. It takes the lock and lets it go again, so it returns once another thread
// holding the lock has released it.
void CAPID3Ddx9c::PresentSwapChain()
{
    Lock();
    Unlock();
}

// Translates an engine state and value into the device's through the table, and drops those the
// table turns down. The result is stored in m_pStates, which exists once InitDevice has been given
// a device.
void CAPID3Ddx9c::SetRenderState(uint32_t nState, uint32_t dwValue)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    uint32_t state = 0, value = 0;
    if (m_pStates && m_RenderStateTable.Translate(nState, dwValue, state, value))
        m_pStates->Set(state, value);
}

void CAPID3Ddx9c::SetScissorRect(const API3DRect& rect)
{
    if (m_pDevice)
        m_pDevice->SetScissorRect(ToRect(rect));
}

// The common path of the three file loaders. A texture that was created goes to StoreTexture under
// its path without the extension, so walls/brick.dds is stored as walls/brick. A failed load
// stores nothing and leaves out null.
template <class T>
static void CreateFromFileAndStore(CAPID3D& api, RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                   const TextureLoadParams& params)
{
    RefPtr<API3DBaseTexture> pTexture(new T(sPath, params));
    if (pTexture->IsCreated())
        api.StoreTexture(out, pTexture, RemoveFileExtension(sPath));
    else
        out = nullptr;
}

// Builds a texture from its parameters alone. Unlike the file loader above it does not call
// StoreTexture; a caller that wants that does it itself, as CreateTextureLike does.
template <class T>
static void CreateFromDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    RefPtr<API3DBaseTexture> pTexture(new T(StringA(), params));
    out = pTexture->IsCreated() ? pTexture : nullptr;
}

void CAPID3Ddx9c::CreateTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath, const TextureLoadParams& params)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    CreateFromFileAndStore<API3DTexture_dx9c>(*this, out, sPath, params);
}

void CAPID3Ddx9c::CreateCubeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                    const TextureLoadParams& params)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    CreateFromFileAndStore<API3DCubeTexture_dx9c>(*this, out, sPath, params);
}

void CAPID3Ddx9c::CreateVolumeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                      const TextureLoadParams& params)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    CreateFromFileAndStore<API3DVolumeTexture_dx9c>(*this, out, sPath, params);
}

void CAPID3Ddx9c::CreateTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // A Direct3D 9 texture cannot be multisampled, so such a request is met with a render target
    // surface. Callers must therefore be ready for out to hold a surface instead of a texture.
    if (params.MultiSampleType != 0) {
        RefPtr<API3DSurface> pSurface;
        // The sizes are raised to at least 1 while still signed. A width of -1 becomes 1, where
        // the cast alone would make it a huge unsigned number.
        CreateRenderTargetSurface(pSurface, uint32_t(std::max(params.Width, 1)), uint32_t(std::max(params.Height, 1)),
                                  uint32_t(params.Format), params.MultiSampleType, params.MultiSampleQuality, false);
        out = RefPtr<API3DBaseTexture>(pSurface.Get());
        return;
    }
    CreateFromDesc<API3DTexture_dx9c>(out, params);
}

void CAPID3Ddx9c::CreateCubeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    CreateFromDesc<API3DCubeTexture_dx9c>(out, params);
}

void CAPID3Ddx9c::CreateVolumeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    CreateFromDesc<API3DVolumeTexture_dx9c>(out, params);
}

// Makes a new texture of the source's kind with its width, height, format and level count; the
// contents are not copied. A source that is neither a 2D, cube nor volume texture leaves out null.
void CAPID3Ddx9c::CreateTextureLike(RefPtr<API3DBaseTexture>& out, API3DBaseTexture* pSource, uint32_t)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    out = nullptr;
    API3DLevelDesc desc;
    if (!pSource || !pSource->GetLevelDesc(0, desc))
        return;
    TextureLoadParams params = pSource->m_Params;
    // The description of level 0 takes precedence over the size and format in the copied
    // parameters.
    params.Width = int32_t(desc.Width);
    params.Height = int32_t(desc.Height);
    params.Depth = 1;
    params.MipLevels = int32_t(pSource->GetLevelCount());
    params.Format = int32_t(desc.Format);
    params.InitialData = nullptr; // the source's data need not exist any more
    RefPtr<API3DBaseTexture> pTexture;
    if (pSource->AsTexture())
        CreateFromDesc<API3DTexture_dx9c>(pTexture, params);
    else if (pSource->AsCubeTexture())
        CreateFromDesc<API3DCubeTexture_dx9c>(pTexture, params);
    else if (pSource->AsVolumeTexture())
        CreateFromDesc<API3DVolumeTexture_dx9c>(pTexture, params);
    if (pTexture)
        StoreTexture(out, pTexture, StringA());
}

void CAPID3Ddx9c::CreateDepthStencilSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height,
                                            uint32_t format, uint32_t msType, uint32_t msQuality, bool)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    out = MakeDeviceSurface(API3DSurface_dx9c::DEPTH_STENCIL, width, height, format, msType, msQuality,
                            kDepthStencilUsage);
}

void CAPID3Ddx9c::CreateRenderTargetSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height,
                                            uint32_t format, uint32_t msType, uint32_t msQuality, bool)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    out = MakeDeviceSurface(API3DSurface_dx9c::RENDER_TARGET, width, height, format, msType, msQuality,
                            kRenderTargetUsage);
}

void CAPID3Ddx9c::GetDefaultDepthStencil(RefPtr<API3DSurface>& out)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    out = MakeDeviceSurface(API3DSurface_dx9c::DEVICE_DEPTH_STENCIL, 0, 0, 0, 0, 0, kDepthStencilUsage);
}

// Runs the callback for each texel of a 2D texture's mip levels and writes the colour it returns.
// A level with another format than the three tested, or one that cannot be locked, is skipped
// without an error.
void CAPID3Ddx9c::FillTexture(API3DBaseTexture* pTexture, API3DFillCallback pfnCallback, void* pData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    API3DTexture* p2D = pTexture ? pTexture->AsTexture() : nullptr;
    if (!p2D || !pfnCallback)
        return;
    for (uint32_t level = 0; level < p2D->GetLevelCount(); ++level) {
        API3DLevelDesc desc;
        API3DLockedRect locked;
        // The tests run left to right, so a lock is tried only for a format the loop below can
        // write. A level that gets past them is locked and has to reach UnlockRect.
        if (!p2D->GetLevelDesc(level, desc) ||
            (desc.Format != gpu::FMT_A8R8G8B8 && desc.Format != gpu::FMT_X8R8G8B8 &&
             desc.Format != gpu::FMT_A32B32G32R32F) ||
            !p2D->LockRect(level, locked, nullptr, 0x2000000))
            continue;
        const float2 texel(1.0f / float(desc.Width), 1.0f / float(desc.Height));
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = 0; x < desc.Width; ++x) {
                // Coordinates are those of texel centres: in a level 4 texels wide, x = 0 gives
                // 0.125 and x = 3 gives 0.875.
                const float2 uv((float(x) + 0.5f) * texel.x, (float(y) + 0.5f) * texel.y);
                // Starts at zero, so a callback that writes nothing yields transparent black.
                float4 colour(0, 0, 0, 0);
                pfnCallback(&colour, &uv, &texel, pData);
                // Rows are stepped by the pitch, since a locked row may be longer than its texels.
                uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
                // The float format takes the four floats as they are, 16 bytes a texel. The other
                // two formats take one packed 32-bit colour.
                if (desc.Format == gpu::FMT_A32B32G32R32F) {
                    std::memcpy(row + size_t(x) * 16, &colour, 16);
                } else {
                    const uint32_t argb = dx9c::PackColor(&colour);
                    std::memcpy(row + size_t(x) * 4, &argb, 4);
                }
            }
        p2D->UnlockRect(level);
    }
}

void CAPID3Ddx9c::ClearTexture(API3DBaseTexture* pTexture, const float4* pColor, const API3DRect* pRect)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    API3DBaseTexture_dx9c* pDx9 = pTexture ? pTexture->AsBaseTextureDx9c() : nullptr;
    // Volume textures are turned away here, as are objects that are not dx9c textures; they keep
    // their contents and are not marked modified.
    if (!pDx9 || !pColor || !m_pDevice || pDx9->GetResourceType() == gpu::RT_VOLUME)
        return;
    gpu::Texture* pDevice = pDx9->GetDeviceTexture();
    if (!pDevice)
        return;
    gpu::Rect rect;
    if (pRect)
        rect = ToRect(*pRect);
    // Whether there is a rectangle is decided by pRect again, because rect exists either way.
    dx9c::ClearTexture(*m_pDevice, *pDevice, *pColor, pRect ? &rect : nullptr);
    pTexture->MarkModified();
}

// Copies a texture's contents through locks on both sides, for textures of the same type and
// format. There is no scaling: a level whose size differs is skipped, and with unequal level
// counts the extra levels are left alone.
void CAPID3Ddx9c::UpdateTexture(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t, uint32_t, uint32_t)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    API3DBaseTexture_dx9c* pFrom = pSource ? pSource->AsBaseTextureDx9c() : nullptr;
    API3DBaseTexture_dx9c* pTo = pDest ? pDest->AsBaseTextureDx9c() : nullptr;
    gpu::Texture* from = pFrom ? pFrom->GetDeviceTexture() : nullptr;
    gpu::Texture* to = pTo ? pTo->GetDeviceTexture() : nullptr;
    if (!from || !to || from->GetType() != to->GetType() || from->GetDesc().format != to->GetDesc().format)
        return;
    const uint32_t levels = std::min(from->GetLevelCount(), to->GetLevelCount());
    // The types were found equal above, so the source's face count serves for both textures.
    for (uint32_t face = 0; face < from->GetFaceCount(); ++face)
        for (uint32_t level = 0; level < levels; ++level) {
            gpu::LevelDesc a, b;
            from->GetLevelDesc(level, a);
            to->GetLevelDesc(level, b);
            gpu::LockedBox src, dst;
            if (a.width != b.width || a.height != b.height || a.depth != b.depth)
                continue;
            if (!from->Lock(face, level, src, gpu::LOCK_READONLY))
                continue;
            // If the destination cannot be locked, the level is skipped, but the source lock is
            // still released below.
            if (to->Lock(face, level, dst, 0)) {
                // A whole level goes over in one block sized by the source's slice pitch. This
                // relies on both locks having the same pitches, so the format and size tests above
                // must stay.
                std::memcpy(dst.pBits, src.pBits, size_t(src.slicePitch) * a.depth);
                to->Unlock(face, level);
            }
            from->Unlock(face, level);
        }
    pDest->MarkModified();
}

void CAPID3Ddx9c::StretchRect(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t dwFilter,
                              const API3DRect* pSourceRect, const API3DRect* pDestRect)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!m_pDevice)
        return;
    // Works on level 0 of the first face. Source and destination have separate slots, as sharing
    // one would make the second view replace the first.
    gpu::Surface* from = SurfaceOf(pSource, -1, 0, m_CopyFromView);
    gpu::Surface* to = SurfaceOf(pDest, -1, 0, m_CopyToView);
    // A null pDest yields a null surface and leaves here, which is why pDest can be used further
    // down without a test.
    if (!from || !to)
        return;
    gpu::Rect s, d;
    if (pSourceRect)
        s = ToRect(*pSourceRect);
    if (pDestRect)
        d = ToRect(*pDestRect);
    m_pDevice->StretchRect(*from, pSourceRect ? &s : nullptr, *to, pDestRect ? &d : nullptr, dwFilter);
    pDest->MarkModified();
}

// The destination comes first here, the reverse of StretchRect. Two device-side textures are
// copied on the device level by level, and a CPU-accessible source goes to a device-side
// destination through UpdateTexture. Other combinations, such as a CPU-accessible destination,
// return without copying.
void CAPID3Ddx9c::CopySurface(API3DBaseTexture* pDest, API3DBaseTexture* pSource)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!pDest || !pSource || !m_pDevice)
        return;
    const TextureLoadParams& d = pDest->m_Params;
    const TextureLoadParams& s = pSource->m_Params;
    const bool cpuSource = dx9c::IsCpuAccessible(s.AccessClass), cpuDest = dx9c::IsCpuAccessible(d.AccessClass);
    const bool sameSampling = s.MultiSampleType == d.MultiSampleType && s.MultiSampleQuality == d.MultiSampleQuality;
    // Like sampling is copied as it is and a multisampled source may be resolved into a
    // single-sampled destination. The other direction, from single-sampled to multisampled, is not
    // tried.
    if (!cpuSource && !cpuDest && (sameSampling || (s.MultiSampleType != 0 && d.MultiSampleType == 0))) {
        for (uint32_t level = 0; level < pDest->GetLevelCount() && level < pSource->GetLevelCount(); ++level) {
            gpu::Surface* from = SurfaceOf(pSource, -1, level, m_CopyFromView);
            gpu::Surface* to = SurfaceOf(pDest, -1, level, m_CopyToView);
            if (from && to)
                m_pDevice->StretchRect(*from, nullptr, *to, nullptr, 0);
        }
        pDest->MarkModified();
        return;
    }
    API3DLevelDesc a, b;
    const bool volume = pSource->AsVolumeTexture() || pDest->AsVolumeTexture();
    // UpdateTexture passes over mismatched levels silently, so the pair is compared here first.
    // The GetLevelDesc calls fill a and b and must stay ahead of the comparisons that read them.
    if (cpuSource && !cpuDest && sameSampling && pSource->GetLevelDesc(0, a) && pDest->GetLevelDesc(0, b) &&
        a.Format == b.Format && a.Width == b.Width && a.Height == b.Height &&
        pSource->GetLevelCount() == pDest->GetLevelCount() && (!volume || a.Depth == b.Depth))
        UpdateTexture(pSource, pDest, 0, 0, 0);
}

// Gives a single-sampled picture of a target. One that has no samples to resolve is returned
// unchanged; a multisampled one is copied into a companion surface, refreshed on each call. An
// empty reference means that the companion could not be made or the copy failed.
RefPtr<API3DBaseTexture> CAPID3Ddx9c::ResolveTarget(const RefPtr<API3DBaseTexture>& pTarget)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    API3DSurface_dx9c* pSurface = pTarget ? pTarget->AsSurfaceDx9c() : nullptr;
    gpu::Surface* pSamples = pSurface ? pSurface->GetDeviceSurface() : nullptr;
    if (!m_pDevice || !pSamples || !pSamples->GetTexture().IsMultisampled())
        return pTarget;
    // This reference reaches into the surface object, so a companion made below is kept there for
    // later calls. If making it fails it stays null, and the next call tries again.
    RefPtr<API3DSurface>& pResolved = pSurface->ResolvedSurface();
    if (!pResolved) {
        const gpu::TextureDesc& desc = pSamples->GetTexture().GetDesc();
        const bool bDepth = pSurface->IsDepthStencil();
        // Size and format are those of the samples, but with sample type 0. A depth target gets a
        // depth companion, as the copy is between surfaces of one kind.
        pResolved = MakeDeviceSurface(bDepth ? API3DSurface_dx9c::DEPTH_STENCIL : API3DSurface_dx9c::RENDER_TARGET,
                                      desc.width, desc.height, desc.format, 0, 0,
                                      bDepth ? kDepthStencilUsage : kRenderTargetUsage);
    }
    gpu::Surface* pPicture = pResolved ? pResolved->AsSurfaceDx9c()->GetDeviceSurface() : nullptr;
    if (!pPicture || !m_pDevice->StretchRect(*pSamples, nullptr, *pPicture, nullptr, 0))
        return {};
    pResolved->MarkModified();
    return RefPtr<API3DBaseTexture>(pResolved.Get());
}

bool CAPID3Ddx9c::CopyVertexBufferToTexture(API3DVertexBuffer* pSource, uint32_t dwBytes, API3DBaseTexture* pDest)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    gpu::Buffer* pData = DeviceBufferOf(pSource);
    // Without a device pTo stays null, and the next test returns before m_pDevice is used.
    gpu::Surface* pTo = m_pDevice ? SurfaceOf(pDest, -1, 0, m_pVertexInView) : nullptr;
    if (!pData || !pTo || !m_pDevice->CopyBufferToSurface(*pData, dwBytes, *pTo))
        return false;
    pDest->MarkModified();
    return true;
}

// The reverse of CopyVertexBufferToTexture, with a view slot of its own, so alternating the two
// directions does not remake the views.
bool CAPID3Ddx9c::CopyTextureToVertexBuffer(API3DBaseTexture* pSource, API3DVertexBuffer* pDest, uint32_t dwBytes)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    gpu::Buffer* pData = DeviceBufferOf(pDest);
    gpu::Surface* pFrom = m_pDevice ? SurfaceOf(pSource, -1, 0, m_pVertexOutView) : nullptr;
    return pData && pFrom && m_pDevice->CopySurfaceToBuffer(*pFrom, *pData, dwBytes);
}

gpu::Buffer* CAPID3Ddx9c::DeviceBufferOf(API3DVertexBuffer* pBuffer)
{
    API3DVertexBuffer_dx9c* p = pBuffer ? pBuffer->AsVertexBufferDx9c() : nullptr;
    return p ? p->GetDeviceBuffer() : nullptr;
}

void CAPID3Ddx9c::SetGamma(float fGamma)
{
    if (!m_pDevice)
        return;
    uint16_t ramp[256];
    dx9c::BuildGammaRamp(fGamma, ramp);
    // One ramp serves red, green and blue alike.
    m_pDevice->SetGammaRamp(ramp, ramp, ramp);
}

// The adapter format is ignored: the answer depends on usage, resource type and format alone.
bool CAPID3Ddx9c::CheckFormat(uint32_t dwUsage, uint32_t dwResourceType, uint32_t dwFormat, uint32_t)
{
    return gpu::CheckFormatSupport(dwUsage, dwResourceType, dwFormat);
}

void CAPID3Ddx9c::CreateVertexBuffer(RefPtr<API3DVertexBuffer>& out, uint32_t dwSize, uint32_t dwAccessClass,
                                     const void* pInitialData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    out = RefPtr<API3DVertexBuffer>(new API3DVertexBuffer_dx9c(dwSize, dwAccessClass, pInitialData));
}

void CAPID3Ddx9c::SetVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t nStream, uint32_t dwOffset,
                                  uint32_t dwStride)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // A null buffer unbinds the stream, as it does on Direct3D.
    API3DVertexBuffer_dx9c* p = pBuffer ? pBuffer->AsVertexBufferDx9c() : nullptr;
    if (m_pDevice)
        m_pDevice->SetStreamSource(nStream, p ? p->GetDeviceBuffer() : nullptr, dwOffset, dwStride);
}

void CAPID3Ddx9c::CreateIndexBuffer(RefPtr<API3DIndexBuffer>& out, uint32_t dwFormat, uint32_t dwCount,
                                    uint32_t dwAccessClass, const void* pInitialData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // The buffer is built from a size in bytes, not a count: 300 indices take 600 bytes in the
    // 16-bit format and 1200 otherwise. The product is 32 bits wide and has to fit.
    const uint32_t bytes = dwCount * (dwFormat == API3DIndexBuffer::kFormatIndex16 ? 2 : 4);
    out = RefPtr<API3DIndexBuffer>(new API3DIndexBuffer_dx9c(dwFormat, bytes, dwAccessClass, pInitialData));
}

void CAPID3Ddx9c::SetIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // As with vertex streams, a null buffer unbinds the indices.
    API3DIndexBuffer_dx9c* p = pBuffer ? pBuffer->AsIndexBufferDx9c() : nullptr;
    if (m_pDevice)
        m_pDevice->SetIndices(p ? p->GetDeviceBuffer() : nullptr);
}

void CAPID3Ddx9c::SetVertexDeclaration(const RefPtr<VERTEXDECLARATION>& pDecl)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // Kept because DrawIndexedInstanced hands the declaration to its helper along with the device.
    m_pCurrentDecl = pDecl;
    const auto* pDx9 = dynamic_cast<const VERTEXDECLARATIONDX9c*>(pDecl.Get());
    if (m_pDevice)
        m_pDevice->SetVertexDeclaration(pDx9 ? pDx9->GetDeviceDeclaration() : nullptr);
}

// An effect is built only when one of its techniques validates.
bool CAPID3Ddx9c::IsEffectSupported(const StringA& sName)
{
    // The test is the build itself, so a query can cost as much as loading the effect.
    return m_Effects.BuildEffect(sName, nullptr, 0) != nullptr;
}

bool CAPID3Ddx9c::SaveTextureToFile(API3DBaseTexture* pTexture, const StringA& sPath, uint32_t dwKind)
{
    if (!pTexture)
        return false;
    // Surfaces are saved from their own device surface. Textures go through their device texture,
    // and volume textures are refused with false.
    if (API3DSurface_dx9c* pSurface = pTexture->AsSurfaceDx9c()) {
        gpu::Surface* pDevice = pSurface->GetDeviceSurface();
        return pDevice && dx9c::SaveSurfaceToFile(*pDevice, sPath, dwKind);
    }
    API3DBaseTexture_dx9c* pDx9 = pTexture->AsBaseTextureDx9c();
    gpu::Texture* pDevice = pDx9 ? pDx9->GetDeviceTexture() : nullptr;
    return pDevice && pDx9->GetResourceType() != gpu::RT_VOLUME && dx9c::SaveTextureToFile(*pDevice, sPath, dwKind);
}

bool CAPID3Ddx9c::ProjectCubeMapSH(API3DBaseTexture* pCube, float* pRed, float* pGreen, float* pBlue)
{
    API3DBaseTexture_dx9c* pDx9 = pCube ? pCube->AsBaseTextureDx9c() : nullptr;
    gpu::Texture* pDevice = pDx9 ? pDx9->GetDeviceTexture() : nullptr;
    // Without a device texture the result is false and the three output arrays are left untouched.
    return pDevice && dx9c::ProjectCubeMapSH(*pDevice, pCube->m_sName, pRed, pGreen, pBlue);
}

// A Direct3D 9 device cannot be reset while default-pool resources exist, so the registered
// resources let go of their device objects here, before the reset. ReleaseDeviceObject must not
// remove its resource from m_Registry, as that would break the running loop.
void CAPID3Ddx9c::OnLostDevice()
{
    for (API3DResource_dx9c* pResource : m_Registry)
        pResource->ReleaseDeviceObject();
}

// The set is ordered by pointer, not by time of creation, so Restore cannot count on another
// resource having been restored before it.
void CAPID3Ddx9c::OnResetDevice()
{
    for (API3DResource_dx9c* pResource : m_Registry)
        pResource->Restore();
}

// The registry keeps one plain pointer per resource, however often it is added, and does not keep
// the resource alive. RemoveDeviceResource has to be called before the resource is destroyed, or
// the loops above would visit a dead object.
void CAPID3Ddx9c::AddDeviceResource(API3DResource* pResource)
{
    if (API3DResource_dx9c* p = pResource ? pResource->AsResourceDx9c() : nullptr)
        m_Registry.insert(p);
}

void CAPID3Ddx9c::RemoveDeviceResource(API3DResource* pResource)
{
    if (API3DResource_dx9c* p = pResource ? pResource->AsResourceDx9c() : nullptr)
        m_Registry.erase(p);
}

void CAPID3Ddx9c::DrawTextureFullScreenDirect(API3DBaseTexture* pTexture)
{
    // A multisampled surface is drawn from its resolved texture.
    const gpu::Texture* pDevice = ResolveDeviceTexture(pTexture);
    if (pDevice && m_pDevice)
        m_pDevice->DrawTextureFullScreen(*pDevice);
}

void CAPID3Ddx9c::UnbindTargets()
{
    if (!m_pDevice)
        return;
    // Slot 0 falls back to the back buffer.
    for (uint32_t i = 0; i < m_BoundViews.size(); ++i)
        m_pDevice->SetRenderTarget(i, nullptr);
    // The device's own depth-stencil surface is bound in place of null. m_CurrentTargets is not
    // touched and still names the previous set.
    m_pDevice->SetDepthStencil(&m_pDevice->GetDefaultDepthStencil());
    // The device was given pointers into m_BoundViews, so the views may be dropped only after the
    // slots have been unbound above.
    for (auto& pView : m_BoundViews)
        pView.reset();
    m_pVertexInView.reset();
    m_pVertexOutView.reset();
    m_CopyFromView.reset();
    m_CopyToView.reset();
}
