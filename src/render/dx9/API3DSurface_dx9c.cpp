/*
 * Gives one interface to three sources of a device surface: one created here, one the device owns,
 * and one level of a texture. Restore fills m_pSurface for the first and last and then reads the
 * real size and format back into m_Params. The device's own surfaces are never stored, so
 * GetDeviceSurface and GetLevelDesc ask the device for them on each call.
 */
#include "render/dx9/API3DSurface_dx9c.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/Surface.h"
#include "render/dx9/API3DBaseTexture_dx9c.h"
#include "render/dx9/DeviceUse_dx9c.h"

API3DSurface_dx9c::API3DSurface_dx9c(uint32_t dwAccessClass, Kind kind, uint32_t width, uint32_t height,
                                     uint32_t format, uint32_t msType, uint32_t msQuality, uint32_t dwUsage)
    : API3DResource_dx9c(dwAccessClass), m_kind(kind)
{
    m_sName = "SURFACE";
    m_Params.Width = int32_t(width);
    m_Params.Height = int32_t(height);
    m_Params.Depth = 1;
    m_Params.MipLevels = 1;
    m_Params.Format = int32_t(format);
    m_Params.MultiSampleType = msType;
    m_Params.MultiSampleQuality = msQuality;
    m_Params.AccessClass = dwAccessClass;
    m_Params.Usage = dwUsage;
    // A failure here is not reported: without a device the object stays without a surface, and
    // GetDeviceSurface tries again later through EnsureCreated.
    Restore();
}

// pOwner must not be null, as the initializer list already reads its access class and resource
// type.
API3DSurface_dx9c::API3DSurface_dx9c(API3DBaseTexture_dx9c* pOwner, uint32_t nFace, uint32_t nLevel)
    : API3DResource_dx9c(pOwner->m_Params.AccessClass),
      m_kind(pOwner->GetResourceType() == gpu::RT_CUBE ? CUBE_FACE : TEXTURE_LEVEL), m_nFace(nFace), m_nLevel(nLevel),
      m_pOwnerRef(pOwner), m_pOwnerTexture(pOwner)
{
    m_sName = pOwner->m_sName;
    m_Params = pOwner->m_Params;
    m_pOwner = pOwner;
    Restore();
}

API3DSurface_dx9c::~API3DSurface_dx9c()
{
    // The surface is reset by hand so that it goes while this guard is in scope; as a plain member
    // it would be destroyed only after the body had ended.
    dx9c::DeviceUse use;
    m_pSurface.reset();
}


bool API3DSurface_dx9c::Restore()
{
    if (!Device())
        return false;
    switch (m_kind) {
    case DEPTH_STENCIL:
    case RENDER_TARGET:
        // The sample count comes from m_Params, which is also written back below, so a re-creation
        // asks for what the last one got: if 4 samples became 2, the next call asks for 2.
        m_pSurface = gpu::Surface::Create(uint32_t(m_Params.Width), uint32_t(m_Params.Height),
                                          uint32_t(m_Params.Format),
                                          m_kind == DEPTH_STENCIL ? gpu::USAGE_DEPTHSTENCIL : gpu::USAGE_RENDERTARGET,
                                          nullptr, m_Params.MultiSampleType);
        // The description says what the GL made: fewer samples where it takes fewer.
        if (m_pSurface && !m_pSurface->GetTexture().IsMultisampled())
            m_Params.MultiSampleType = m_Params.MultiSampleQuality = 0;
        else if (m_pSurface)
            m_Params.MultiSampleType = m_pSurface->GetTexture().GetDesc().samples;
        break;
    case DEVICE_DEPTH_STENCIL:
    case DEVICE_RENDER_TARGET:
        // Looked up at every use: the device makes them anew when it resizes.
        break;
    case TEXTURE_LEVEL:
    case CUBE_FACE:
        // When the owner has no device texture, m_pSurface is left as it was; if that is null, the
        // description below fails and Restore returns false.
        if (gpu::Texture* pTexture = m_pOwnerTexture->GetDeviceTexture())
            m_pSurface = gpu::Surface::OfTexture(*pTexture, m_nFace, m_nLevel);
        break;
    }
    // For a texture level, m_Params still holds the size copied from the whole texture, and the
    // level's own size replaces it here.
    API3DLevelDesc desc;
    if (!GetLevelDesc(0, desc))
        return false;
    m_Params.Width = int32_t(desc.Width);
    m_Params.Height = int32_t(desc.Height);
    m_Params.Format = int32_t(desc.Format);
    return true;
}

void API3DSurface_dx9c::ReleaseDeviceObject() { m_pSurface.reset(); }

bool API3DSurface_dx9c::IsCreated() const
{
    // The device kinds never fill m_pSurface, so having a device is enough for them to count as
    // created.
    return m_pSurface || ((m_kind == DEVICE_DEPTH_STENCIL || m_kind == DEVICE_RENDER_TARGET) && Device());
}

gpu::Surface* API3DSurface_dx9c::GetDeviceSurface()
{
    if (m_kind == DEVICE_DEPTH_STENCIL)
        return Device() ? &Device()->GetDefaultDepthStencil() : nullptr;
    if (m_kind == DEVICE_RENDER_TARGET)
        return Device() ? &Device()->GetBackBuffer() : nullptr;
    EnsureCreated();
    return m_pSurface.get();
}

// The level number is ignored, since a surface describes just itself. Being const, this does not
// create a missing surface but returns false and leaves desc untouched.
bool API3DSurface_dx9c::GetLevelDesc(uint32_t, API3DLevelDesc& desc) const
{
    gpu::Surface* pSurface = m_pSurface.get();
    if (!pSurface && Device())
        pSurface = m_kind == DEVICE_DEPTH_STENCIL   ? &Device()->GetDefaultDepthStencil()
                   : m_kind == DEVICE_RENDER_TARGET ? &Device()->GetBackBuffer()
                                                    : nullptr;
    gpu::LevelDesc ld;
    if (!pSurface || !pSurface->GetDesc(ld))
        return false;
    desc = API3DLevelDesc{ld.width, ld.height, 1, ld.format, m_Params.MultiSampleType, m_Params.MultiSampleQuality};
    return true;
}

bool API3DSurface_dx9c::IsDepthStencil() const
{
    // The usage test covers texture levels, whose m_Params are copied from the owner: a level of a
    // depth-stencil texture counts too.
    return m_kind == DEPTH_STENCIL || m_kind == DEVICE_DEPTH_STENCIL || (m_Params.Usage & TextureLoadParams::USAGE_DEPTHSTENCIL);
}
