#pragma once
// A Direct3D 9 surface: a depth-stencil or render-target surface of its own,
// the device's depth-stencil or render target, or a level of a texture.

#include "render/API3DSurface.h"
#include "render/dx9/API3DResource_dx9c.h"

#include <memory>

namespace gpu {
class Surface;
}
class API3DBaseTexture_dx9c;

class API3DSurface_dx9c : public API3DSurface, public API3DResource_dx9c {
public:
    enum Kind : uint32_t { DEPTH_STENCIL = 0, RENDER_TARGET = 1, DEVICE_DEPTH_STENCIL = 2, DEVICE_RENDER_TARGET = 3,
                           TEXTURE_LEVEL = 4, CUBE_FACE = 5 };
    static constexpr uint32_t kDeviceAccessClass = 0x52200000;

    // A surface of its own (kinds 0 and 1) or one of the device's (2 and 3).
    API3DSurface_dx9c(uint32_t dwAccessClass, Kind kind, uint32_t width, uint32_t height, uint32_t format,
                      uint32_t msType, uint32_t msQuality, uint32_t dwUsage);
    // A face's level of a texture (kind 4, or 5 for a cube).
    API3DSurface_dx9c(API3DBaseTexture_dx9c* pOwner, uint32_t nFace, uint32_t nLevel);
    ~API3DSurface_dx9c() override;

    bool Restore() override;
    void ReleaseDeviceObject() override;
    bool IsCreated() const override;
    bool GetLevelDesc(uint32_t nLevel, API3DLevelDesc& desc) const override;
    API3DSurface_dx9c* AsSurfaceDx9c() override { return this; }

    Kind GetKind() const { return m_kind; }
    // The device surface, created when missing; null when it cannot be.
    gpu::Surface* GetDeviceSurface();
    bool IsDepthStencil() const;
    // The single-sampled surface a multisampled one resolves into, kept
    // between resolves; null until the first.
    RefPtr<API3DSurface>& ResolvedSurface() { return m_pResolved; }

private:
    Kind m_kind;
    uint32_t m_nFace = 0;
    uint32_t m_nLevel = 0;
    RefPtr<API3DBaseTexture> m_pOwnerRef; // keeps the texture alive while its level is used
    API3DBaseTexture_dx9c* m_pOwnerTexture = nullptr;
    std::unique_ptr<gpu::Surface> m_pSurface;
    RefPtr<API3DSurface> m_pResolved;
};
