#pragma once
// The graphics API: the one object through which the engine draws. The base
// holds what both back ends share (the device lock, the caches, the default
// resources, the full-screen quad, the render-target sets, the signals);
// each back end realises the virtual operations over its device.

#include "core/FrameSignal.h"
#include "core/RecursiveSpinLock.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/API3DCubeTexture.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DSurface.h"
#include "render/API3DTexture.h"
#include "render/API3DVertexBuffer.h"
#include "render/API3DVolumeTexture.h"
#include "render/DeviceFontHost.h"
#include "render/EffectCache.h"
#include "render/FontCache.h"
#include "render/RenderTargetSet.h"
#include "render/TextureCache.h"

#include <sigc++/sigc++.h>

#include <atomic>
#include <cstdint>

class StartupSettings;
class VERTEXDECLARATION;
class CAPID3D;

// The process-wide graphics API; set by the constructor, cleared by start-up.
extern CAPID3D* g_pAPI3D;

// Per-texel fill: out colour from the texel's centre and size in texture space.
using API3DFillCallback = void (*)(float4* pOut, const float2* pTexCoord, const float2* pTexelSize, void* pData);

class CAPID3D : public ITextureSource {
public:
    enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };
    static constexpr uint32_t kTriangleStrip = 5;
    static constexpr uint32_t kQuadAccessClass = 0x10200000;

    explicit CAPID3D(StartupSettings* pStartupSettings);
    ~CAPID3D() override;
    CAPID3D(const CAPID3D&) = delete;
    CAPID3D& operator=(const CAPID3D&) = delete;

    // Device operations, realised by the back ends.
    virtual void SetRenderTarget(const RenderTargetSet& targets, bool bWithDepth) = 0;
    virtual void SetDepthStencil(const RefPtr<API3DSurface>& pSurface) = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t startIndex, uint32_t primitiveCount) = 0;
    virtual void DrawIndexedInstanced(uint32_t type, uint32_t instanceCount, uint32_t minIndex, uint32_t startIndex,
                                      uint32_t numVertices, int32_t baseVertex, uint32_t startInstance,
                                      uint32_t primitiveCount) = 0;
    virtual void DrawAuto() = 0;
    virtual void Clear(uint32_t dwFlags, const float4* pColor, float fDepth, uint32_t dwStencil, uint32_t nRects,
                       const API3DRect* pRects) = 0;
    // Clears the bound targets, target i to colour i as exact floats (a
    // float target keeps values outside 0..1); depth and stencil as Clear.
    virtual void ClearTargets(uint32_t dwFlags, const float4* pColours, uint32_t nColours, float fDepth,
                              uint32_t dwStencil)
    {
        Clear(dwFlags, pColours, fDepth, dwStencil, 0, nullptr);
        (void)nColours;
    }
    // The single-sampled picture of a multisampled target, resolved now;
    // a target that is not multisampled is its own picture.
    virtual RefPtr<API3DBaseTexture> ResolveTarget(const RefPtr<API3DBaseTexture>& pTarget) { return pTarget; }
    virtual void Present() = 0;
    virtual void PresentSwapChain() = 0;
    virtual void SetRenderState(uint32_t nState, uint32_t dwValue) = 0;
    virtual void SetScissorRect(const API3DRect& rect) = 0;
    virtual void CreateTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath, const TextureLoadParams& params) = 0;
    virtual void CreateTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) = 0;
    virtual void CreateCubeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                   const TextureLoadParams& params) = 0;
    virtual void CreateCubeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) = 0;
    virtual void CreateVolumeTexture(RefPtr<API3DBaseTexture>& out, const StringA& sPath,
                                     const TextureLoadParams& params) = 0;
    virtual void CreateVolumeTextureDesc(RefPtr<API3DBaseTexture>& out, const TextureLoadParams& params) = 0;
    virtual void CreateTextureLike(RefPtr<API3DBaseTexture>& out, API3DBaseTexture* pSource, uint32_t dwUnused) = 0;
    virtual void CreateSurface(RefPtr<API3DSurface>& out) = 0;
    virtual void CreateDepthStencilSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height,
                                           uint32_t format, uint32_t msType, uint32_t msQuality, bool bDiscard) = 0;
    virtual void CreateRenderTargetSurface(RefPtr<API3DSurface>& out, uint32_t width, uint32_t height,
                                           uint32_t format, uint32_t msType, uint32_t msQuality, bool bLockable) = 0;
    virtual void GetDefaultDepthStencil(RefPtr<API3DSurface>& out) = 0;
    virtual void FillTexture(API3DBaseTexture* pTexture, API3DFillCallback pfnCallback, void* pData) = 0;
    virtual void ClearTexture(API3DBaseTexture* pTexture, const float4* pColor, const API3DRect* pRect) = 0;
    virtual void UpdateTexture(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t, uint32_t, uint32_t) = 0;
    virtual void StretchRect(API3DBaseTexture* pSource, API3DBaseTexture* pDest, uint32_t dwFilter,
                             const API3DRect* pSourceRect, const API3DRect* pDestRect) = 0;
    virtual void CopySurface(API3DBaseTexture* pDest, API3DBaseTexture* pSource) = 0;
    // Vertex data through targets: the first dwBytes of a vertex buffer as
    // the texels of a 32-bit target texture, row by row, and back. False
    // where the device cannot.
    virtual bool CopyVertexBufferToTexture(API3DVertexBuffer*, uint32_t, API3DBaseTexture*) { return false; }
    virtual bool CopyTextureToVertexBuffer(API3DBaseTexture*, API3DVertexBuffer*, uint32_t) { return false; }
    virtual void SetGamma(float fGamma) = 0;
    virtual bool CheckFormat(uint32_t dwUsage, uint32_t dwResourceType, uint32_t dwFormat,
                             uint32_t dwAdapterFormat) = 0;
    // Effects: the effect cache builds variants through the back end it is given.
    virtual void CreateEffect(RefPtr<API3DEffect>& out, const StringA& sName, uint32_t dwMask,
                              const EffectMacroList* pMacros);
    virtual void GetTechniquesPath(StringA& sPath, uint32_t dwKind);
    virtual bool CreateEffectPool() { return true; }
    virtual void CreateVertexBuffer(RefPtr<API3DVertexBuffer>& out, uint32_t dwSize, uint32_t dwAccessClass,
                                    const void* pInitialData) = 0;
    virtual void SetVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t nStream, uint32_t dwOffset,
                                 uint32_t dwStride) = 0;
    virtual void CreateIndexBuffer(RefPtr<API3DIndexBuffer>& out, uint32_t dwFormat, uint32_t dwCount,
                                   uint32_t dwAccessClass, const void* pInitialData) = 0;
    virtual void SetIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer) = 0;
    virtual void SetVertexDeclaration(const RefPtr<VERTEXDECLARATION>& pDecl) = 0;
    virtual bool IsEffectSupported(const StringA&) { return false; }
    virtual bool EffectFileExists(const StringA& sName) { return m_Effects.EffectFileExists(sName); }
    virtual bool SaveTextureToFile(API3DBaseTexture* pTexture, const StringA& sPath, uint32_t dwKind) = 0;
    virtual bool ProjectCubeMapSH(API3DBaseTexture* pCube, float* pRed, float* pGreen, float* pBlue) = 0;
    virtual void* GetD3D9Device() { return nullptr; }
    virtual void* GetD3D10Device() { return nullptr; }
    virtual bool IsDX9() const { return false; }
    virtual bool IsDX10() const { return false; }
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    virtual void AddDeviceResource(API3DResource*) {}
    virtual void RemoveDeviceResource(API3DResource*) {}

    // The device lock, whatever m_bLockEnabled says; while a second thread
    // draws, the GL context goes with it as with the scoped guards, so a
    // scene drawn during a load has the context for every call inside it.
    void Lock();
    void Unlock();
    RecursiveSpinLock& GetLock() { return m_Lock; }
    // Whether scoped device guards lock (1 while a second drawing thread runs).
    void SetLockEnabled(bool bEnabled) { m_bLockEnabled.store(bEnabled ? 1 : 0); }
    bool IsLockEnabled() const { return m_bLockEnabled.load(std::memory_order_relaxed) != 0; }

    uint16_t GetShaderModel() const;
    void LockVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t dwOffset, uint32_t dwSize, void** ppData,
                          uint32_t dwFlags);
    void UnlockVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, void** ppData);
    void LockIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer, uint32_t dwOffset, uint32_t dwSize, void** ppData,
                         uint32_t dwFlags);
    void UnlockIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer, void** ppData);
    void DrawFullScreenQuad();
    // Through the "fullscreen" effect; without it, through the back end's
    // own path (logged once).
    void DrawTextureFullScreen(API3DBaseTexture* pTexture);
    void RestoreDefaultTargets(bool bCopy, const RefPtr<API3DBaseTexture>& pTexture);

    // Textures by name through the cache (an empty name gives the default).
    void GetTexture(RefPtr<API3DBaseTexture>& out, const StringA& sName, const TextureLoadParams& params);
    StringA FindTextureFile(const StringA& sName) { return m_Textures.FindTextureFile(sName); }
    void StoreTexture(RefPtr<API3DBaseTexture>& out, const RefPtr<API3DBaseTexture>& pTexture, const StringA& sKey);
    void PurgeUnusedTextures() { m_Textures.PurgeUnusedTextures(); }
    TextureCache& GetTextureCache() { return m_Textures; }

    RefPtr<API3DEffect> GetEffect(const StringA& sName, const EffectMacroList* pMacros, uint32_t dwMask);
    RefPtr<API3DEffect> GetSharedEffect() { return m_Effects.GetSharedEffect(); }
    RefPtr<API3DMaterial> GetMaterial(const StringA& sName, const EffectMacroList* pMacros);
    EffectCache& GetEffectCache() { return m_Effects; }
    // Builds the variants of the preload lists unless the start parameters
    // say not to.
    void PreloadEffects();
    void GetFont(RefPtr<API3DFont>& out, const StringA& sName);
    void LoadFont(RefPtr<API3DFont>& out, const StringA& sName);
    FontCache& GetFontCache() { return m_Fonts; }

    void LoadDefaults();
    void CleanUp();

    // What the texture cache needs of the device and the game data.
    StringA FindFile(const StringA& sName) override;
    bool FileExists(const StringA& sPath) override;
    bool ReadImageInfo(const StringA& sPath, uint32_t& dwKind, TextureFileInfo& info, StringA& sError) override;
    RefPtr<API3DBaseTexture> CreateFromFile(uint32_t dwKind, const StringA& sPath,
                                            const TextureLoadParams& params) override;
    RefPtr<API3DBaseTexture> GetDefaultTexture() override { return m_pDefaultTexture; }
    int32_t GetTextureDetail() override;

    int32_t m_nBackBufferWidth = 0;
    int32_t m_nBackBufferHeight = 0;
    float m_fAspectRatio = 0.0f;
    uint32_t m_dwShadowMapFormat = 0;
    uint32_t m_dwCaps = 0;
    StartupSettings* m_pStartupSettings = nullptr;
    int32_t m_nShaderLevel = 0;
    RefPtr<API3DBaseTexture> m_pDefaultTexture;
    RefPtr<API3DBaseTexture> m_pDefaultZeroTexture;
    RefPtr<API3DBaseTexture> m_pDefaultHalfTexture;
    RefPtr<API3DMaterial> m_pSharedMaterial;
    RefPtr<API3DFont> m_pDefaultFont;
    sigc::signal<void> m_sigRelease;
    sigc::signal<void> m_sigDefaultsLoaded;
    FrameSignal<void()> m_sigBeginFrame;

protected:
    // Draws a texture over the whole target without an effect (no
    // "fullscreen" effect could be built); nothing unless a back end can.
    virtual void DrawTextureFullScreenDirect(API3DBaseTexture*) {}
    // The current targets are being dropped: the device must stop naming them.
    virtual void UnbindTargets() {}
    bool LockActive() const { return IsLockEnabled(); }
    void DrawTextureFullScreenFallback(API3DBaseTexture* pTexture);

    std::atomic<int32_t> m_bLockEnabled{0};
    RecursiveSpinLock m_Lock;
    EffectCache m_Effects;
    FontCache m_Fonts;
    TextureCache m_Textures;
    DeviceFontHost m_FontHost{*this};
    bool m_bFullscreenFallbackLogged = false;

public:
    bool m_bDefaultsLoaded = false;
    RenderTargetSet m_DefaultTargets;
    RenderTargetSet m_CurrentTargets;
    int32_t m_nDrawAutoCount = 0;
    uint32_t m_dwDeviceMask = 0;
    RefPtr<API3DVertexBuffer> m_pQuadVB;
    RefPtr<API3DEffect> m_pFullscreenEffect;
    RefPtr<VERTEXDECLARATION> m_pCurrentDecl;
};
