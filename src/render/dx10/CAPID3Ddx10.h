#pragma once
// The graphics API over a device with the Direct3D 10 model, realised over
// the same GL device layer as the Direct3D 9 back end and sharing its target
// and texture plumbing. What differs is this back end's own: render states
// come only from the effects' passes (the state call only synchronises),
// draws take their topology from the primitive type (a fan draws nothing),
// each bound target clears to its own colour, copies and stretches draw the
// whole source over the whole destination, formats pass through the DXGI
// tables (a format without a counterpart creates nothing), buffers stage
// their CPU access by access class, and effects come from the "dx10"
// folders at shader model 4.0.

#include "render/dx9/CAPID3Ddx9c.h"

#include <array>
#include <memory>

class EffectBackEnd_dx10;

class CAPID3Ddx10 : public CAPID3Ddx9c {
public:
    static constexpr uint32_t kMaxStreams = 16;

    explicit CAPID3Ddx10(StartupSettings* pStartupSettings);
    ~CAPID3Ddx10() override;

    void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override;
    void DrawIndexedInstanced(uint32_t type, uint32_t instanceCount, uint32_t minIndex, uint32_t startIndex,
                              uint32_t numVertices, int32_t baseVertex, uint32_t startInstance,
                              uint32_t primitiveCount) override;
    void DrawAuto() override;
    void Clear(uint32_t dwFlags, const float4* pColor, float fDepth, uint32_t dwStencil, uint32_t nRects,
               const API3DRect* pRects) override;
    void ClearTargets(uint32_t dwFlags, const float4* pColours, uint32_t nColours, float fDepth,
                      uint32_t dwStencil) override;
    void SetRenderState(uint32_t nState, uint32_t dwValue) override;
    void CreateTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath, const TextureLoadParams& params) override;
    void CreateTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) override;
    void CreateCubeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                           const TextureLoadParams& params) override;
    void CreateCubeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) override;
    void CreateVolumeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                             const TextureLoadParams& params) override;
    void CreateVolumeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) override;
    void CreateDepthStencilSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t msType, uint32_t msQuality, bool bDiscard) override;
    void CreateRenderTargetSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t msType, uint32_t msQuality, bool bLockable) override;
    void UpdateTexture(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t, uint32_t, uint32_t) override;
    void StretchRect(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t dwFilter,
                     const API3DRect* pSourceRect, const API3DRect* pDestRect) override;
    bool CheckFormat(uint32_t dwUsage, uint32_t dwResourceType, uint32_t dwFormat, uint32_t dwAdapterFormat) override;
    void CreateVertexBuffer(RefPtr<API3DVertexBuffer>& out, uint32_t dwSize, uint32_t dwAccessClass,
                            const void* pInitialData) override;
    void SetVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t nStream, uint32_t dwOffset,
                         uint32_t dwStride) override;
    void CreateIndexBuffer(RefPtr<API3DIndexBuffer>& out, uint32_t dwFormat, uint32_t dwCount, uint32_t dwAccessClass,
                           const void* pInitialData) override;
    void SetIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer) override;
    bool ProjectCubeMapSH(API3DBaseTexture* pCube, float* pRed, float* pGreen, float* pBlue) override;
    // True when one technique of the effect (built, not cached) can run.
    bool IsEffectSupported(const StringA& sName) override;
    void* GetD3D9Device() override { return nullptr; }
    void* GetD3D10Device() override { return GetDevice(); }
    bool IsDX9() const override { return false; }
    bool IsDX10() const override { return true; }
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    void AddDeviceResource(API3DResource*) override {}
    void RemoveDeviceResource(API3DResource*) override {}

    uint32_t GetDrawAutoCount() const { return m_nDrawAutoCount; }
    // What DrawAuto draws with: the topology (a primitive type) of the last draw.
    uint32_t GetTopology() const { return m_nTopology; }
    // The vertex-stream record: streams bound so far in order from 0.
    uint32_t GetStreamCount() const { return m_nStreams; }
    uint32_t GetStreamStride(uint32_t stream) const { return stream < kMaxStreams ? m_Strides[stream] : 0; }
    uint32_t GetStreamOffset(uint32_t stream) const { return stream < kMaxStreams ? m_Offsets[stream] : 0; }

    // The creation parameters this back end gives the device for a request:
    // the format through the DXGI tables and the filters through the filter
    // table. False when the format has no counterpart.
    static bool ConvertParams(const TextureLoadParams& in, TextureLoadParams& out);
    // The device format of a Direct3D 9 format, or 0 when it has none.
    static uint32_t DeviceFormat(uint32_t format);

protected:
    void ProbeDevice() override;
    void AttachEffects() override;
    gpu::Buffer* DeviceBufferOf(API3DVertexBuffer* pBuffer) override;

private:
    std::unique_ptr<EffectBackEnd_dx10> m_pEffectBackEnd10;
    uint32_t m_nDrawAutoCount = 0;
    uint32_t m_nTopology = 0; // the primitive type of the last draw, 0 when undefined
    std::array<gpu::Buffer*, kMaxStreams> m_Streams{};
    std::array<uint32_t, kMaxStreams> m_Strides{};
    std::array<uint32_t, kMaxStreams> m_Offsets{};
    uint32_t m_nStreams = 0;
};

// Hands the framework's device to the graphics API (a Direct3D 10 one).
void AttachDeviceD3D10(gpu::Device* pDevice, void* pSwapChain, CAPID3D* pApi);
