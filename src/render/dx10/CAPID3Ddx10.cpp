/*
 * Puts Direct3D 10 rules in front of the Direct3D 9 back end, which still does most of the
 * creating and drawing. Formats and filters are translated before a request goes to the base
 * class, and a format without a translation stops it there. Draws first record their topology,
 * which DrawAuto later reuses, and reach the base only if they have something to draw. Vertex and
 * index buffers are this back end's own classes, so binding them starts by getting from the
 * interface to the device buffer.
 */
#include "render/dx10/CAPID3Ddx10.h"

#include "config/StartupSettings.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatSupport.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/Texture.h"
#include "render/DeviceLockGuard.h"
#include "render/RenderTargetSet.h"
#include "platform/gpu/Effect.h"
#include "render/dx10/API3DEffect_dx10.h"
#include "render/dx10/API3DIndexBuffer_dx10.h"
#include "render/dx10/API3DVertexBuffer_dx10.h"
#include "render/dx10/DeviceConversions_dx10.h"
#include "render/dx10/EffectBackEnd_dx10.h"
#include "render/dx10/ResourceConversions_dx10.h"
#include "render/dx10/TextureStaging_dx10.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"

#include <algorithm>

namespace {

constexpr uint32_t kShadowMapR32F = 114;
constexpr uint32_t kCapMultisampleQuality = 0x20;
constexpr uint32_t kCapAntialiasing = 0x10;
constexpr uint32_t kMaskAntialiasing = 0x10000000;
constexpr uint32_t kMaskShadowMapKind3 = 0x3000000;
constexpr int32_t kShaderLevel40 = 9;

} // namespace

void AttachDeviceD3D10(gpu::Device* pDevice, void* pSwapChain, CAPID3D* pApi)
{
    // The IsDX10 test is what makes the downcast valid; a null API or one of another kind is left
    // alone.
    if (pApi && pApi->IsDX10())
        static_cast<CAPID3Ddx10*>(pApi)->InitDevice(pDevice, pSwapChain);
}

CAPID3Ddx10::CAPID3Ddx10(StartupSettings* pStartupSettings) : CAPID3Ddx9c(pStartupSettings) {}

CAPID3Ddx10::~CAPID3Ddx10()
{
    m_Effects.SetBackEnd(nullptr); // the base's cache outlives our back end
}

// Goes to DXGI and back, so formats that share a DXGI format end up as one device format. X8R8G8B8
// becomes R8G8B8A8_UNORM and returns as A8R8G8B8; R5G6B5 becomes B5G6R5_UNORM, which has no entry
// for the way back, and so stays R5G6B5.
uint32_t CAPID3Ddx10::DeviceFormat(uint32_t format)
{
    const uint32_t dxgi = dx10::ToDxgiFormat(format);
    if (dxgi == dx10::DXGI_UNKNOWN)
        return 0;
    // Formats the way back does not name are held as requested.
    const uint32_t back = dx10::ToD3D9Format(dxgi);
    return back ? back : format;
}

// Starts from a full copy, so fields other than the format and the two filters pass unchanged. On
// false, out already holds the converted filters and a format of 0, and must not be used for
// creation.
bool CAPID3Ddx10::ConvertParams(const TextureLoadParams& in, TextureLoadParams& out)
{
    out = in;
    out.Filter = dx10::ConvertFilter(in.Filter);
    out.MipFilter = dx10::ConvertFilter(in.MipFilter);
    // kFromFile is a marker and not a format, so it must skip the table, where it would count as
    // unsupported.
    if (in.Format == TextureLoadParams::kFromFile)
        return true;
    const uint32_t format = DeviceFormat(uint32_t(in.Format));
    out.Format = int32_t(format);
    return format != 0;
}

// Derives capabilities, device mask and shadow map format from the startup settings. m_dwCaps is
// rebuilt from zero, whereas m_dwDeviceMask only gains bits here. Without settings no capability
// is set and gamma is 0.
void CAPID3Ddx10::ProbeDevice()
{
    const StartupSettings* pSettings = m_pStartupSettings;
    m_dwCaps = 0;
    if (pSettings) {
        const uint32_t samples =
            dx10::SampleCountOfMultisampleType(StartupSettings::GetMultisampleCount(pSettings->antialiasing));
        // One quality level wherever the GL multisamples R16F targets at that count.
        const uint32_t levels = samples == 1 || (samples > 1 && gpu::MaxSampleCount(gpu::FMT_R16F) >= samples) ? 1 : 0;
        // Levels is 0 or 1, so the bit needs a usable sample count and a requested quality of 0.
        // Four samples that the device supports give 1 > 0 and set it; quality 1 gives 1 > 1 and
        // does not. Multisample type 1 converts to 0 samples, hence 0 levels.
        if (levels > StartupSettings::GetMultisampleQuality(pSettings->antialiasing, true))
            m_dwCaps |= kCapMultisampleQuality;
        if (pSettings->antialiasing != 0) {
            m_dwDeviceMask |= kMaskAntialiasing;
            m_dwCaps |= kCapAntialiasing;
        }
        if (pSettings->image_quality <= 2) {
            m_dwDeviceMask |= kMaskShadowMapKind3;
            m_dwShadowMapFormat = kShadowMapR32F;
        }
    }
    SetGamma(pSettings ? pSettings->gamma : 0.0f);
    m_nShaderLevel = kShaderLevel40;
}

void CAPID3Ddx10::AttachEffects()
{
    // Dereferences the device, so one must be in place before this runs. The back end stays owned
    // here; m_Effects is handed a plain pointer, which the destructor takes back.
    m_pEffectBackEnd10 = std::make_unique<EffectBackEnd_dx10>(*GetDevice());
    m_Effects.SetDefaultPaths("dx10");
    m_Effects.SetBackEnd(m_pEffectBackEnd10.get());
}

void CAPID3Ddx10::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // Recorded before the early return on purpose: a fan stores 0, so a following DrawAuto draws
    // nothing either. A list of zero primitives also draws nothing but still leaves its topology
    // for DrawAuto.
    m_nTopology = dx10::TopologyOfPrimitiveType(type);
    if (m_nTopology == 0 || dx10::ElementCount(type, primitiveCount) == 0)
        return;
    CAPID3Ddx9c::DrawPrimitive(type, startVertex, primitiveCount);
}

// The minimum index and vertex count are hints the device does not need:
// indices fetch from the base vertex alone, as on Direct3D 9.
void CAPID3Ddx10::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t startIndex, uint32_t primitiveCount)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // As in DrawPrimitive, the topology is stored even when the draw is then dropped.
    m_nTopology = dx10::TopologyOfPrimitiveType(type);
    if (m_nTopology == 0 || dx10::ElementCount(type, primitiveCount) == 0)
        return;
    CAPID3Ddx9c::DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
}

// The arguments are ordered differently from DrawIndexedPrimitive: startIndex comes before
// numVertices and baseVertex after it. All are integers, so a swapped pair still compiles.
void CAPID3Ddx10::DrawIndexedInstanced(uint32_t type, uint32_t instanceCount, uint32_t minIndex, uint32_t startIndex,
                                       uint32_t numVertices, int32_t baseVertex, uint32_t startInstance,
                                       uint32_t primitiveCount)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    m_nTopology = dx10::TopologyOfPrimitiveType(type);
    if (m_nTopology == 0 || dx10::ElementCount(type, primitiveCount) == 0)
        return;
    CAPID3Ddx9c::DrawIndexedInstanced(type, instanceCount, minIndex, startIndex, numVertices, baseVertex,
                                      startInstance, primitiveCount);
}

// Draws what stream output wrote into stream 0's buffer, with the topology
// the last draw set (none before the first draw, or after a fan).
void CAPID3Ddx10::DrawAuto()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // Counted before the checks, so calls that draw nothing are included.
    ++m_nDrawAutoCount;
    if (GetDevice() && m_nTopology != 0)
        GetDevice()->DrawAuto(m_nTopology);
}

void CAPID3Ddx10::Clear(uint32_t dwFlags, const float4* pColor, float fDepth, uint32_t dwStencil, uint32_t,
                        const API3DRect*)
{
    // Rectangles are not used: whole views are cleared. One colour is given.
    ClearTargets(dwFlags, pColor, pColor ? 1 : 0, fDepth, dwStencil);
}

void CAPID3Ddx10::ClearTargets(uint32_t dwFlags, const float4* pColours, uint32_t nColours, float fDepth,
                               uint32_t dwStencil)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    gpu::Device* pDevice = GetDevice();
    if (!pDevice)
        return;
    // Depth and stencil go in one call of their own, and only if a depth-stencil is bound. The
    // colour targets follow separately because each can need a different colour.
    if ((dwFlags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && pDevice->GetDepthStencil())
        pDevice->Clear(dwFlags & (CLEAR_ZBUFFER | CLEAR_STENCIL), 0, fDepth, dwStencil);
    if (!(dwFlags & CLEAR_TARGET))
        return;
    // Target i takes colour i, unclamped; targets past the colours given
    // take the last one, and no colours at all clear to transparent black.
    const uint32_t targets = std::min<uint32_t>(std::max<uint32_t>(m_CurrentTargets.GetTargetCount(), 1),
                                                uint32_t(gpu::kMaxRenderTargets));
    // At least target 0 is cleared, even if the current set counts none. With three targets and
    // two colours, targets 0, 1 and 2 take colours 0, 1 and 1.
    for (uint32_t i = 0; i < targets; ++i) {
        // The test of nColours must come before the index, since nColours - 1 would wrap around at
        // 0.
        const float4 c = nColours && pColours ? pColours[std::min(i, nColours - 1)] : float4(0, 0, 0, 0);
        const float rgba[4] = {c.x, c.y, c.z, c.w};
        pDevice->ClearTargetFloat(i, rgba);
    }
}

// Render states come only from the effects' passes on this back end.
void CAPID3Ddx10::SetRenderState(uint32_t, uint32_t)
{
    DeviceLockGuard guard(m_Lock, LockActive());
}

// Shared path of the six texture creators: converts the parameters, lets the given callable create
// the texture, then sets its lock staging. The callable has to write to the same out that is
// passed here, because the staging step reads the result from it.
template <class Create>
static void CreateConverted(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params, Create create)
{
    TextureLoadParams converted;
    // Cleared first, so an unsupported format gives the caller null and not the texture that out
    // held before.
    out = nullptr;
    if (!CAPID3Ddx10::ConvertParams(params, converted))
        return;
    create(converted);
    // Locks stage as the texture's access class asks; a cached texture keeps
    // the staging it was given.
    API3DBaseTexture_dx9c* pTexture = out ? out->AsBaseTextureDx9c() : nullptr;
    // The access class is read from the texture's own parameters and not from this request, as a
    // cached texture may have been created by another one.
    if (pTexture && !pTexture->GetLockStaging())
        pTexture->SetLockStaging(TextureStaging_dx10::ForAccessClass(pTexture->m_Params.AccessClass));
}

void CAPID3Ddx10::CreateTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath, const TextureLoadParams& params)
{
    // The base class is named explicitly; a plain CreateTexture would dispatch back to this
    // override and never end. The other five creators do the same.
    CreateConverted(out, params, [&](const TextureLoadParams& p) { CAPID3Ddx9c::CreateTexture(out, sPath, p); });
}

void CAPID3Ddx10::CreateTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    CreateConverted(out, params, [&](const TextureLoadParams& p) { CAPID3Ddx9c::CreateTextureDesc(out, p); });
}

void CAPID3Ddx10::CreateCubeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                    const TextureLoadParams& params)
{
    CreateConverted(out, params, [&](const TextureLoadParams& p) { CAPID3Ddx9c::CreateCubeTexture(out, sPath, p); });
}

void CAPID3Ddx10::CreateCubeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    CreateConverted(out, params, [&](const TextureLoadParams& p) { CAPID3Ddx9c::CreateCubeTextureDesc(out, p); });
}

void CAPID3Ddx10::CreateVolumeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                      const TextureLoadParams& params)
{
    CreateConverted(out, params,
                    [&](const TextureLoadParams& p) { CAPID3Ddx9c::CreateVolumeTexture(out, sPath, p); });
}

void CAPID3Ddx10::CreateVolumeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params)
{
    CreateConverted(out, params, [&](const TextureLoadParams& p) { CAPID3Ddx9c::CreateVolumeTextureDesc(out, p); });
}

void CAPID3Ddx10::CreateDepthStencilSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height,
                                            uint32_t format, uint32_t msType, uint32_t msQuality, bool bDiscard)
{
    // Out stays null when the format has no device counterpart, and the base class is then not
    // called.
    out = nullptr;
    if (const uint32_t device = DeviceFormat(format))
        CAPID3Ddx9c::CreateDepthStencilSurface(out, width, height, device, msType, msQuality, bDiscard);
}

void CAPID3Ddx10::CreateRenderTargetSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height,
                                            uint32_t format, uint32_t msType, uint32_t msQuality, bool bLockable)
{
    out = nullptr;
    if (const uint32_t device = DeviceFormat(format))
        CAPID3Ddx9c::CreateRenderTargetSurface(out, width, height, device, msType, msQuality, bLockable);
}

// Copies draw the source over the whole destination with the full-screen quad.
void CAPID3Ddx10::UpdateTexture(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t, uint32_t, uint32_t)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!pSource || !pDest || !GetDevice())
        return;
    // A copy and not a reference, because the next SetRenderTarget is about to replace the current
    // targets and the old set is needed to restore them.
    const RenderTargetSet remembered = m_CurrentTargets;
    const RenderTargetSet destination(RefPtr<API3DBaseTexture>(pDest), RefPtr<API3DSurface>(), -1);
    SetRenderTarget(destination, true);
    DrawTextureFullScreen(pSource);
    SetRenderTarget(remembered, true);
    // Marked only after the draw, when the destination has its new content; the early return above
    // leaves it unmarked.
    pDest->MarkModified();
}

void CAPID3Ddx10::StretchRect(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t, const API3DRect*,
                              const API3DRect*)
{
    // The filter and both rectangles are dropped, so a caller asking for part of a texture still
    // gets all of it.
    UpdateTexture(pSource, pDest, 0, 0, 0);
}

// Asks about the format that creation would really use: a question about X8R8G8B8 is answered for
// A8R8G8B8. The adapter format is passed on unconverted.
bool CAPID3Ddx10::CheckFormat(uint32_t dwUsage, uint32_t dwResourceType, uint32_t dwFormat, uint32_t dwAdapterFormat)
{
    const uint32_t device = DeviceFormat(dwFormat);
    return device != 0 && CAPID3Ddx9c::CheckFormat(dwUsage, dwResourceType, device, dwAdapterFormat);
}

void CAPID3Ddx10::CreateVertexBuffer(RefPtr<API3DVertexBuffer>& out, uint32_t dwSize, uint32_t dwAccessClass,
                                     const void* pInitialData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    RefPtr<API3DVertexBuffer> pBuffer(new API3DVertexBuffer_dx10(dwSize, dwAccessClass, pInitialData));
    // A constructor has no result to return, so failure is read from IsCreated. The unusable
    // object is then released with pBuffer, and the caller gets null.
    out = pBuffer->IsCreated() ? pBuffer : nullptr;
}

// Null passes through both steps, so no buffer simply means no device buffer.
gpu::Buffer* CAPID3Ddx10::DeviceBufferOf(API3DVertexBuffer* pBuffer)
{
    auto* p = pBuffer ? static_cast<API3DVertexBuffer_dx10*>(pBuffer->AsVertexBufferDx10()) : nullptr;
    return p ? p->GetDeviceBuffer() : nullptr;
}

void CAPID3Ddx10::SetVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t nStream, uint32_t dwOffset,
                                  uint32_t dwStride)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // A null buffer unbinds the stream.
    gpu::Buffer* pDevice = DeviceBufferOf(pBuffer.Get());
    if (nStream >= kMaxStreams || !GetDevice())
        return;
    m_Streams[nStream] = pDevice;
    m_Strides[nStream] = dwStride;
    m_Offsets[nStream] = dwOffset;
    // Grows only when the next stream in order is bound. Streams 0, 1 and 3 give a count of 2, and
    // rebinding stream 0 does not change it. Unbinding with a null buffer never lowers it.
    if (nStream == m_nStreams)
        ++m_nStreams;
    GetDevice()->SetStreamSource(nStream, pDevice, dwOffset, dwStride);
}

void CAPID3Ddx10::CreateIndexBuffer(RefPtr<API3DIndexBuffer>& out, uint32_t dwFormat, uint32_t dwCount,
                                    uint32_t dwAccessClass, const void* pInitialData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // Callers count indices while the buffer is sized in bytes: 300 indices take 600 bytes in the
    // 16-bit format and 1200 otherwise.
    const uint32_t bytes = dwCount * (dwFormat == API3DIndexBuffer::kFormatIndex16 ? 2 : 4);
    RefPtr<API3DIndexBuffer> pBuffer(new API3DIndexBuffer_dx10(dwFormat, bytes, dwAccessClass, pInitialData));
    out = pBuffer->IsCreated() ? pBuffer : nullptr;
}

void CAPID3Ddx10::SetIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    auto* p = pBuffer ? static_cast<API3DIndexBuffer_dx10*>(pBuffer->AsIndexBufferDx10()) : nullptr;
    // Comes before the Commit, so without a device a deferred lock stays open and its data is kept
    // for a later call.
    if (!GetDevice())
        return;
    if (p)
        p->Commit(); // a deferred lock's data goes up before the indices are read
    // A null buffer unbinds the indices. The draw methods here do not commit, so a buffer that
    // gets a deferred lock after this call needs another Commit or SetIndexBuffer before its new
    // data is used.
    GetDevice()->SetIndices(p ? p->GetDeviceBuffer() : nullptr);
}

// A floating-point cube is projected as on Direct3D 9, so the environment's
// lighting does not depend on the renderer; other textures answer false
// without touching the coefficients.
bool CAPID3Ddx10::ProjectCubeMapSH(API3DBaseTexture* pCube, float* pRed, float* pGreen, float* pBlue)
{
    API3DLevelDesc desc;
    // The order matters: GetLevelDesc fills desc, and only after it succeeds may the format be
    // read.
    if (!pCube || !pCube->AsCubeTexture() || !pCube->GetLevelDesc(0, desc) ||
        (desc.Format != gpu::FMT_A32B32G32R32F && desc.Format != gpu::FMT_A16B16G16R16F))
        return false;
    return CAPID3Ddx9c::ProjectCubeMapSH(pCube, pRed, pGreen, pBlue);
}

// Effects here keep records of techniques the device cannot run, so being
// built is not enough: one technique must be valid.
bool CAPID3Ddx10::IsEffectSupported(const StringA& sName)
{
    const RefPtr<API3DEffect> pEffect = m_Effects.BuildEffect(sName, nullptr, 0);
    const auto* pDx10 = pEffect ? static_cast<API3DEffect_dx10*>(pEffect->AsEffectDx10()) : nullptr;
    const gpu::Effect* pDevice = pDx10 ? pDx10->GetDeviceEffect() : nullptr;
    if (!pDevice)
        return false;
    // One valid technique is enough and ends the search; an effect without techniques counts as
    // unsupported.
    for (uint32_t i = 0; i < pDevice->GetTechniqueCount(); ++i)
        if (pDevice->IsTechniqueValid(int(i)))
            return true;
    return false;
}
