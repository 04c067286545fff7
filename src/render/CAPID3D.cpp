/*
 * Runs the device-independent half of drawing: set-up and release of the default resources,
 * lookups through the effect, font and texture caches, and full-screen drawing, with device work
 * going to the back end's virtual calls. LoadDefaults creates the quad and effect that full-screen
 * drawing uses, and CleanUp drops them again. The texture cache calls back into this object as its
 * source: ReadImageInfo reports a file's kind, and CreateFromFile turns a kind into the matching
 * create call. The scoped guards share one recursive lock, so guarded methods may call each other,
 * as DrawTextureFullScreen does with DrawFullScreenQuad.
 */
#include "render/CAPID3D.h"

#include "config/StartParameters.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "render/DeviceLockGuard.h"
#include "platform/gpu/ImageFile.h"
#include "render/ShaderConstantProviders.h"

CAPID3D* g_pAPI3D = nullptr;

namespace {

// The four corners of a triangle strip covering the target in clip space.
const float kQuadVertices[8] = {-1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f};

template <class T>
void ReleaseCleared(RefPtr<T>& holder)
{
    holder.Reset(); // the holder is emptied before the object goes
}

// Vertex and index buffers lock alike; the out pointer is cleared first so a
// refused lock hands back none.
template <class Buffer>
void LockBuffer(Buffer* pBuffer, uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags)
{
    // With nowhere to put the address no lock is attempted at all.
    if (!ppData)
        return;
    *ppData = nullptr;
    if (pBuffer)
        pBuffer->Lock(dwOffset, dwSize, ppData, dwFlags);
}

template <class Buffer>
void UnlockBuffer(Buffer* pBuffer, void** ppData)
{
    if (pBuffer)
        pBuffer->Unlock();
    // The caller's pointer is cleared even for a null buffer, since the bytes may no longer be
    // written after the unlock.
    if (ppData)
        *ppData = nullptr;
}

} // namespace

// The caches are handed the API's own lock and flag; both are declared ahead of the caches in the
// class, so they are constructed first. Keep that order.
CAPID3D::CAPID3D(StartupSettings* pStartupSettings)
    : m_pStartupSettings(pStartupSettings), m_Effects(m_Lock, m_bLockEnabled), m_Fonts(m_Lock, m_bLockEnabled),
      m_Textures(m_Lock, m_bLockEnabled)
{
    m_Textures.SetSource(this);
    API3DSemanticBackBufTexture::SetBeginFrameSignal(&m_sigBeginFrame);
    g_pAPI3D = this;
}

CAPID3D::~CAPID3D()
{
    // The back end's part of the object is already destroyed here, so a virtual call arriving from
    // these releases, such as RemoveDeviceResource, reaches the base version.
    m_pCurrentDecl.Reset();
    m_pFullscreenEffect.Reset();
    m_pQuadVB.Reset();
    m_CurrentTargets.Clear();
    m_DefaultTargets.Clear();
    m_Textures.SetSource(nullptr);
    IFontHost::Unregister(&m_FontHost);
    // Cleared only while it still points at this object's signal, so a signal set since by another
    // API object stays in place.
    if (API3DSemanticBackBufTexture::GetBeginFrameSignal() == &m_sigBeginFrame)
        API3DSemanticBackBufTexture::SetBeginFrameSignal(nullptr);
    // Resources that outlive the API ask it to unregister them; they must
    // not reach a destroyed object.
    if (g_pAPI3D == this)
        g_pAPI3D = nullptr;
}

void CAPID3D::Lock()
{
    DeviceLockGuard::Enter(m_Lock);
}

void CAPID3D::Unlock()
{
    DeviceLockGuard::Leave(m_Lock);
}

void CAPID3D::CreateEffect(RefPtr<API3DEffect>& out, const StringA& sName, uint32_t dwMask,
                           const EffectMacroList* pMacros)
{
    out = m_Effects.GetEffect(sName, pMacros, dwMask);
}

void CAPID3D::GetTechniquesPath(StringA& sPath, uint32_t dwKind)
{
    // Kind 0 is the compiled path and 2 the preload list; every other value, 1 or 7 alike, gives
    // the source path.
    sPath = m_Effects.GetTechniquesPath(dwKind == 0 ? EffectCache::FK_COMPILED
                                        : dwKind == 2 ? EffectCache::FK_PRELOAD_LIST
                                                      : EffectCache::FK_SOURCE);
}

uint16_t CAPID3D::GetShaderModel() const
{
    static const uint16_t s_models[10] = {11, 12, 13, 14, 20, 21, 22, 23, 30, 40};
    // The cast turns a negative level into a huge one, so the single test below catches both ends:
    // level 8 gives 30, while -1 and 10 both give 11.
    const uint32_t level = uint32_t(m_nShaderLevel);
    return level < 10 ? s_models[level] : 11;
}

void CAPID3D::LockVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, uint32_t dwOffset, uint32_t dwSize,
                               void** ppData, uint32_t dwFlags)
{
    // This guard ends with the call, not with the buffer's lock: the caller fills the bytes
    // between here and UnlockVertexBuffer without it.
    DeviceLockGuard guard(m_Lock, LockActive());
    LockBuffer(pBuffer.Get(), dwOffset, dwSize, ppData, dwFlags);
}

void CAPID3D::UnlockVertexBuffer(const RefPtr<API3DVertexBuffer>& pBuffer, void** ppData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    UnlockBuffer(pBuffer.Get(), ppData);
}

void CAPID3D::LockIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer, uint32_t dwOffset, uint32_t dwSize,
                              void** ppData, uint32_t dwFlags)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    LockBuffer(pBuffer.Get(), dwOffset, dwSize, ppData, dwFlags);
}

void CAPID3D::UnlockIndexBuffer(const RefPtr<API3DIndexBuffer>& pBuffer, void** ppData)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    UnlockBuffer(pBuffer.Get(), ppData);
}

void CAPID3D::DrawFullScreenQuad()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // The eight floats are four corners of two floats each, hence a stride of 8 bytes; a strip of
    // four vertices makes the 2 triangles drawn below.
    SetVertexBuffer(m_pQuadVB, 0, 0, 8);
    DrawPrimitive(kTriangleStrip, 0, 2);
}

void CAPID3D::DrawTextureFullScreen(API3DBaseTexture* pTexture)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    if (!pTexture)
        return;
    static const StringA s_sScreen("tScreen");
    const RefPtr<API3DEffect> pEffect = m_pFullscreenEffect;
    // The shared effect stands in for a "fullscreen" that could not be
    // built; it has no screen texture to draw with.
    const API3DHANDLE hScreen = pEffect ? pEffect->GetParameterByName(s_sScreen, API3DHANDLE::None())
                                        : API3DHANDLE::None();
    // A valid handle also implies that pEffect is not null, which the calls after this block rely
    // on.
    if (!hScreen.IsValid() || !m_pQuadVB) {
        DrawTextureFullScreenFallback(pTexture);
        return;
    }
    pEffect->Begin(nullptr, 6);
    SetVertexDeclaration(pEffect->m_pDecl);
    pEffect->SetTextureParameter(hScreen, pTexture);
    // Levels 0 to 8, shader models up to 30, are also given the texture's size in texels: a 1024
    // by 512 texture passes {1024, 512}. If the level cannot be described, desc keeps its zeros.
    if (m_nShaderLevel < 9) {
        API3DLevelDesc desc;
        pTexture->GetDesc(desc);
        const float size[2] = {float(desc.Width), float(desc.Height)};
        pEffect->SetValueByName("textureSize", size, 2);
    }
    pEffect->BeginPass(0);
    pEffect->CommitChanges();
    DrawFullScreenQuad();
    pEffect->EndPass();
    pEffect->End();
}

void CAPID3D::DrawTextureFullScreenFallback(API3DBaseTexture* pTexture)
{
    if (!m_bFullscreenFallbackLogged) {
        // Raised before the level check, so the message gets one chance per API object even when
        // warnings are off at the time.
        m_bFullscreenFallbackLogged = true;
        Logger& log = Logger::Instance();
        if (log.IsEnabled(Logger::Warning))
            log.Log(Logger::Warning, "API\\API3D", __LINE__,
                    "Effect \"fullscreen\" is missing: textures are drawn full screen without it.");
    }
    DrawTextureFullScreenDirect(pTexture);
}

void CAPID3D::RestoreDefaultTargets(bool bCopy, const RefPtr<API3DBaseTexture>& pTexture)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // The copy is skipped when the picture already is the first default target, which would
    // otherwise be stretched onto itself.
    if (bCopy && m_DefaultTargets.GetTargetCount() > 0 && m_DefaultTargets.GetTarget(0) != pTexture)
        StretchRect(pTexture.Get(), m_DefaultTargets.GetTarget(0).Get(), 0, nullptr, nullptr);
    SetRenderTarget(m_DefaultTargets, true);
}

void CAPID3D::GetTexture(RefPtr<API3DBaseTexture>& out, const StringA& sName, const TextureLoadParams& params)
{
    out = m_Textures.GetTexture(sName, params);
}

void CAPID3D::StoreTexture(RefPtr<API3DBaseTexture>& out, const RefPtr<API3DBaseTexture>& pTexture,
                           const StringA& sKey)
{
    out = m_Textures.StoreTexture(pTexture, sKey);
}

RefPtr<API3DEffect> CAPID3D::GetEffect(const StringA& sName, const EffectMacroList* pMacros, uint32_t dwMask)
{
    return m_Effects.GetEffect(sName, pMacros, dwMask);
}

void CAPID3D::PreloadEffects()
{
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    // Without start parameters the flag is false, so preloading goes ahead.
    m_Effects.PreloadEffects(pParams && pParams->disable_effects_preload);
}

RefPtr<API3DMaterial> CAPID3D::GetMaterial(const StringA& sName, const EffectMacroList* pMacros)
{
    return m_Effects.GetMaterial(sName, pMacros);
}

void CAPID3D::GetFont(RefPtr<API3DFont>& out, const StringA& sName)
{
    out = m_Fonts.GetFont(sName);
}

void CAPID3D::LoadFont(RefPtr<API3DFont>& out, const StringA& sName)
{
    out = m_Fonts.LoadFont(sName);
}

void CAPID3D::LoadDefaults()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    const uint32_t filtering = m_pStartupSettings ? m_pStartupSettings->texture_filtering : 0;
    // The bits are added to whatever the mask already holds; setting 2 includes the bit of setting
    // 1. The effect cache gets the result before the first effect is loaded below.
    if (filtering == 1)
        m_dwDeviceMask |= 0x8000000;
    else if (filtering == 2)
        m_dwDeviceMask |= 0xC000000;
    m_Effects.SetDeviceMask(m_dwDeviceMask);
    Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, nullptr, 1.0f, 0, 0, nullptr);
    PresentSwapChain();
    Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, nullptr, 1.0f, 0, 0, nullptr);
    CreateEffectPool();
    // The shared material comes before the other effects because the shared effect stands in for
    // one that cannot be built, "fullscreen" included.
    m_Effects.LoadSharedMaterial();
    m_pSharedMaterial = GetMaterial("default", nullptr);
    CreateVertexBuffer(m_pQuadVB, sizeof(kQuadVertices), kQuadAccessClass, kQuadVertices);
    m_pFullscreenEffect = GetEffect("fullscreen", nullptr, 0);
    LIST<RedirectEntry> redirects;
    m_Effects.LoadRedirectTable("Default.xml", redirects);
    m_Effects.ApplyRedirects(redirects);
    const TextureLoadParams defaults;
    // Created straight through the back end: the texture cache answers an empty name with
    // m_pDefaultTexture, which does not exist until this call.
    CreateTexture(m_pDefaultTexture, "default.dds", defaults);
    CreateTexture(m_pDefaultZeroTexture, "default_zero.dds", defaults);
    CreateTexture(m_pDefaultHalfTexture, "default_half.dds", defaults);
    // Registered ahead of the first font load, so that a host is in place by then.
    IFontHost::Register(&m_FontHost);
    m_Fonts.LoadDefaultFont();
    GetFont(m_pDefaultFont, FontCache::kDefaultFontName);
    // Set before the signal, so a handler that tests the flag finds it true and the defaults
    // loaded.
    m_bDefaultsLoaded = true;
    m_sigDefaultsLoaded.emit();
}

void CAPID3D::CleanUp()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // Listeners let go first, while the default resources and the caches still stand.
    m_sigRelease.emit();
    m_bDefaultsLoaded = false;
    // The device stops naming the targets before the set drops its references to them.
    UnbindTargets();
    m_CurrentTargets.Clear();
    ReleaseCleared(m_pQuadVB);
    ReleaseCleared(m_pFullscreenEffect);
    ReleaseCleared(m_pSharedMaterial);
    ReleaseCleared(m_pDefaultTexture);
    ReleaseCleared(m_pDefaultZeroTexture);
    ReleaseCleared(m_pDefaultHalfTexture);
    ReleaseCleared(m_pDefaultFont);
    // The API's own references are gone by now, so they no longer keep cached objects alive when
    // the caches empty.
    m_Effects.CleanUp(); // materials, redirects, effects
    m_Fonts.Clear();
    m_Textures.Clear();
}

StringA CAPID3D::FindFile(const StringA& sName)
{
    return CFileSystem::Instance().FindFile(sName, true);
}

bool CAPID3D::FileExists(const StringA& sPath)
{
    return !sPath.IsEmpty() && CFileSystem::Instance().IsFilePathExist(sPath, false);
}

bool CAPID3D::ReadImageInfo(const StringA& sPath, uint32_t& dwKind, TextureFileInfo& info, StringA& sError)
{
    if (sPath.IsEmpty())
        return false;
    // The image reader opens host files directly, so the game path is resolved first. On failure
    // dwKind and info keep the caller's values and sError holds the reader's message; an empty
    // path sets no message.
    const StringA sHost = CFileSystem::Instance().FindFile(sPath, true);
    gpu::ImageInfo image;
    std::string error;
    if (!gpu::GetImageInfoFromFile(sHost.c_str(), image, &error)) {
        sError = error.c_str();
        return false;
    }
    dwKind = image.type;
    info = TextureFileInfo{image.width, image.height, image.depth, image.mipLevels, image.format};
    return true;
}

RefPtr<API3DBaseTexture> CAPID3D::CreateFromFile(uint32_t dwKind, const StringA& sPath,
                                                 const TextureLoadParams& params)
{
    RefPtr<API3DBaseTexture> out;
    if (dwKind == gpu::RT_TEXTURE)
        CreateTexture(out, sPath, params);
    else if (dwKind == gpu::RT_VOLUME)
        CreateVolumeTexture(out, sPath, params);
    else if (dwKind == gpu::RT_CUBE)
        CreateCubeTexture(out, sPath, params);
    // Still null when the kind is none of the three.
    return out;
}

int32_t CAPID3D::GetTextureDetail()
{
    return m_pStartupSettings ? int32_t(m_pStartupSettings->texture_detail) : 2;
}
