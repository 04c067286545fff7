#pragma once
// The graphics API over the Direct3D 9 shaped device of the GL layer. The
// device is handed over once the framework has made it (AttachDeviceD3D9)
// and is never owned here.

#include "platform/gpu/Surface.h"
#include "render/CAPID3D.h"
#include "render/dx9/RenderStateTable_dx9c.h"

#include <array>
#include <memory>
#include <optional>
#include <set>

namespace gpu {
class Buffer;
class Device;
class RenderStates;
}
class API3DResource_dx9c;
class EffectBackEnd_dx9c;

class CAPID3Ddx9c : public CAPID3D {
public:
    explicit CAPID3Ddx9c(StartupSettings* pStartupSettings);
    ~CAPID3Ddx9c() override;

    void SetRenderTarget(const RenderTargetSet& targets, bool bWithDepth) override;
    void SetDepthStencil(const RefPtr<API3DSurface>& pSurface) override;
    void BeginScene() override;
    void EndScene() override;
    void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override;
    void DrawIndexedInstanced(uint32_t type, uint32_t instanceCount, uint32_t minIndex, uint32_t startIndex,
                              uint32_t numVertices, int32_t baseVertex, uint32_t startInstance,
                              uint32_t primitiveCount) override;
    void DrawAuto() override {}
    void Clear(uint32_t dwFlags, const float4* pColor, float fDepth, uint32_t dwStencil, uint32_t nRects,
               const API3DRect* pRects) override;
    void ClearTargets(uint32_t dwFlags, const float4* pColours, uint32_t nColours, float fDepth,
                      uint32_t dwStencil) override;
    void Present() override;
    void PresentSwapChain() override;
    void SetRenderState(uint32_t nState, uint32_t dwValue) override;
    void SetScissorRect(const API3DRect& rect) override;
    void CreateTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath, const TextureLoadParams& params) override;
    void CreateTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) override;
    void CreateCubeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                           const TextureLoadParams& params) override;
    void CreateCubeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) override;
    void CreateVolumeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                             const TextureLoadParams& params) override;
    void CreateVolumeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) override;
    void CreateTextureLike(RefPtr<API3DBaseTexture>& out, API3DBaseTexture* pSource, uint32_t dwUnused) override;
    void CreateSurface(RefPtr<API3DSurface>& out) override { out = nullptr; }
    void CreateDepthStencilSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t msType, uint32_t msQuality, bool bDiscard) override;
    void CreateRenderTargetSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t msType, uint32_t msQuality, bool bLockable) override;
    void GetDefaultDepthStencil(RefPtr<API3DSurface>& out) override;
    void FillTexture(API3DBaseTexture* pTexture, API3DFillCallback pfnCallback, void* pData) override;
    void ClearTexture(API3DBaseTexture* pTexture, const float4* pColor, const API3DRect* pRect) override;
    void UpdateTexture(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t, uint32_t, uint32_t) override;
    void StretchRect(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t dwFilter,
                     const API3DRect* pSourceRect, const API3DRect* pDestRect) override;
    void CopySurface(API3DBaseTexture* pDest, API3DBaseTexture* pSource) override;
    RefPtr<API3DBaseTexture> ResolveTarget(const RefPtr<API3DBaseTexture>& pTarget) override;
    bool CopyVertexBufferToTexture(API3DVertexBuffer* pSource, uint32_t dwBytes, API3DBaseTexture* pDest) override;
    bool CopyTextureToVertexBuffer(API3DBaseTexture* pSource, API3DVertexBuffer* pDest, uint32_t dwBytes) override;
    void SetGamma(float fGamma) override;
    bool CheckFormat(uint32_t dwUsage, uint32_t dwResourceType, uint32_t dwFormat, uint32_t dwAdapterFormat) override;
    void CreateVertexBuffer(RefPtr<API3DVertexBuffer>& out, uint32_t dwSize, uint32_t dwAccessClass,
                            const void* pInitialData) override;
    void SetVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t nStream, uint32_t dwOffset,
                         uint32_t dwStride) override;
    void CreateIndexBuffer(RefPtr<API3DIndexBuffer>& out, uint32_t dwFormat, uint32_t dwCount, uint32_t dwAccessClass,
                           const void* pInitialData) override;
    void SetIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer) override;
    void SetVertexDeclaration(const RefPtr<VERTEXDECLARATION>& pDecl) override;
    bool IsEffectSupported(const StringA& sName) override;
    bool SaveTextureToFile(API3DBaseTexture* pTexture, const StringA& sPath, uint32_t dwKind) override;
    bool ProjectCubeMapSH(API3DBaseTexture* pCube, float* pRed, float* pGreen, float* pBlue) override;
    void* GetD3D9Device() override { return m_pDevice; }
    bool IsDX9() const override { return true; }
    void OnLostDevice() override;
    void OnResetDevice() override;
    void AddDeviceResource(API3DResource* pResource) override;
    void RemoveDeviceResource(API3DResource* pResource) override;

    // Takes the device (never owned), learns what it can do and loads the defaults.
    virtual void InitDevice(gpu::Device* pDevice, void* pDirect3D);

    size_t GetDeviceResourceCount() const { return m_Registry.size(); }
    gpu::RenderStates* GetRenderStates() { return m_pStates.get(); }

protected:
    void DrawTextureFullScreenDirect(API3DBaseTexture* pTexture) override;
    void UnbindTargets() override;
    // Learns what the device can do: capability flags, feature mask, shadow
    // map format, gamma and shader level.
    virtual void ProbeDevice();
    // Effects are built over the device from the "dx9c" folders.
    virtual void AttachEffects();
    gpu::Device* GetDevice() const { return m_pDevice; }
    // The device buffer behind a vertex buffer of this back end, or null.
    virtual gpu::Buffer* DeviceBufferOf(API3DVertexBuffer* pBuffer);

private:
    // The device surface of a texture's level or face (made into view, which
    // is kept while it shows the same level), or of a surface object itself.
    gpu::Surface* SurfaceOf(API3DBaseTexture* pTarget, int32_t nFace, uint32_t nLevel,
                            std::optional<gpu::Surface>& view);

    gpu::Device* m_pDevice = nullptr;
    void* m_pDirect3D = nullptr;
    RenderStateTable_dx9c m_RenderStateTable;
    std::unique_ptr<gpu::RenderStates> m_pStates;
    std::unique_ptr<EffectBackEnd_dx9c> m_pEffectBackEnd;
    std::set<API3DResource_dx9c*> m_Registry;
    std::array<std::optional<gpu::Surface>, 4> m_BoundViews;
    // Views of the textures vertex data last went into and came out of.
    std::optional<gpu::Surface> m_pVertexInView;
    std::optional<gpu::Surface> m_pVertexOutView;
    // Views of the last copy's source and destination.
    std::optional<gpu::Surface> m_CopyFromView;
    std::optional<gpu::Surface> m_CopyToView;
};

// Hands the framework's device to the graphics API (a Direct3D 9 one).
void AttachDeviceD3D9(gpu::Device* pDevice, void* pDirect3D, CAPID3D* pApi);
