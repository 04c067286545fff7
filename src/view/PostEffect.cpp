/*
 * Loads a post effect from its description file and draws it on a camera's picture. LoadXml sets
 * up mode, mesh and shader effect; the render targets are made once, when the effect is first
 * enabled, from the queue's reference surface. For a timed run Update turns the elapsed game time
 * into an intensity, which Render hands to the shader with each pass it draws. Passes are chained
 * by name: each reads the source or a target and writes a target or the final image. Without the
 * graphics interface no texture is made and nothing is drawn.
 */
#include "view/PostEffect.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/SceneObjectRegistry.h"
#include "view/PostEffectQueue.h"

#include <algorithm>
#include <strings.h>

namespace PostProcessing {

namespace {

constexpr const char* kPostEffectLog = "POST_PROCESSING/PostEffect";
constexpr uint32_t kRenderTargetUsage = TextureLoadParams::USAGE_RENDERTARGET;
constexpr uint32_t kDefaultPoolAccess = 0x52200000;
constexpr float4 kClearColour{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

// ---- render targets ----

PostEffect::RenderTarget::RenderTarget() {
    m_formats = {{"A8R8G8B8", 21},      {"X8R8G8B8", 22}, {"R5G6B5", 23},  {"X1R5G5B5", 24},
                 {"G16R16F", 112},      {"A16B16G16R16F", 113},            {"R32F", 114},
                 {"G32R32F", 115},      {"A32B32G32R32F", 116}};
}

void PostEffect::RenderTarget::Transfer(EdaxArchive& ar) {
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sFormat, "format");
    // A missing size keeps -1: the camera's size.
    RecordField(ar, m_nWidth, "width", EDAX_F_KEEP);
    RecordField(ar, m_nHeight, "height", EDAX_F_KEEP);
}

uint32_t PostEffect::RenderTarget::FormatCode(const StringA& sFormat) const {
    const auto it = m_formats.find(std::string(sFormat.c_str()));
    return it == m_formats.end() ? kDefaultFormat : it->second;
}

// With a reference of 1920, -1 gives 1920, -2 gives 960 and a key of 512 stays 512. Zero takes the
// first branch, so the division never meets it, and the 64-bit negation holds even for the
// smallest 32-bit key.
uint32_t PostEffect::RenderTarget::SizeFrom(int32_t nKey, uint32_t nReference) noexcept {
    if (nKey >= 0)
        return static_cast<uint32_t>(nKey);
    return static_cast<uint32_t>(int64_t(nReference) / -int64_t(nKey));
}

void PostEffect::RenderTarget::MakeTexture(uint32_t nWidth, uint32_t nHeight, uint32_t dwFormat) {
    // The old texture is let go first, so after a failed creation the target is null and passes
    // naming it are skipped, instead of drawing on a texture of the old size.
    m_pTexture.Reset();
    if (!g_pAPI3D)
        return;
    TextureLoadParams params;
    params.Width = static_cast<int32_t>(nWidth);
    params.Height = static_cast<int32_t>(nHeight);
    params.MipLevels = 1;
    params.Format = static_cast<int32_t>(dwFormat);
    params.AccessClass = kDefaultPoolAccess;
    params.Usage = kRenderTargetUsage;
    g_pAPI3D->CreateTextureDesc(m_pTexture, params);
    if (m_pTexture) {
        // A new render target's content is undefined, and a pass may read the target before
        // another has written it.
        const float4 clear{0.0f, 0.0f, 0.0f, 0.0f};
        g_pAPI3D->ClearTexture(m_pTexture.Get(), &clear, nullptr);
    }
}

void PostEffect::RenderTarget::Create(const API3DLevelDesc& reference) {
    uint32_t dwFormat = kDefaultFormat;
    // The flag is worked out anew on each creation, as it decides whether ResizeTargets makes this
    // target again.
    m_bSelfFormat = false;
    if (m_sFormat == "SELF") {
        dwFormat = reference.Format;
        m_bSelfFormat = true;
    } else if (!m_sFormat.IsEmpty()) {
        dwFormat = FormatCode(m_sFormat);
    }
    MakeTexture(SizeFrom(m_nWidth, reference.Width), SizeFrom(m_nHeight, reference.Height), dwFormat);
}

// ---- the effect ----

PostEffect::PostEffect(PostEffectQueue* pQueue) : m_pQueue(pQueue) {}

PostEffect::~PostEffect() {
    if (m_pMesh)
        UnrefSceneObject(m_pMesh);
}

void PostEffect::Transfer(EdaxArchive& ar) {
    RecordField(ar, m_sType, "type");
    RecordField(ar, m_sRenderType, "render_type");
    RecordField(ar, m_sMeshFile, "mesh_filename");
    RecordField(ar, m_sFxFile, "fx_filename");
    RecordField(ar, m_Parameters, "fx_parameters");
    RecordField(ar, m_aTargets, "render_target");
    RecordField(ar, m_aPasses, "pass");
}

// The folder goes first, so a dot in a folder name is not taken for the extension:
// "Effects.old\Blur.v2.xml" gives "Blur.v2", and "Effects.old\Blur" gives "Blur".
StringA PostEffect::NameFromPath(const StringA& sPath) {
    std::string s(sPath.c_str());
    std::replace(s.begin(), s.end(), '\\', '/');
    const size_t slash = s.rfind('/');
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos)
        s.erase(dot);
    return StringA(s.c_str());
}

void PostEffect::LoadXml(XmlDocument& doc) {
    EdaxStruct::LoadXml(doc);
    if (m_bEnabled && !m_bTargetsCreated)
        CreateTargets();
    m_sName = NameFromPath(doc.GetFullPath());
    // Any type other than "STATIC", an empty one included, makes a timed effect.
    m_eRunMode = m_sType == "STATIC" ? RUN_STATIC : RUN_TIMED;
    // A second load gives back the mesh of the first, so the effect holds at most one mesh
    // reference for the destructor to release.
    if (m_pMesh) {
        UnrefSceneObject(m_pMesh);
        m_pMesh = nullptr;
    }
    // Any other render type draws a screen quad.
    m_eRenderKind = KIND_QUAD;
    if (m_sRenderType == "MESH_QUAD" || m_sRenderType == "MESHES") {
        m_eRenderKind = m_sRenderType == "MESHES" ? KIND_MESHES : KIND_MESH_QUAD;
        m_pMesh = GetSceneObject(m_sMeshFile.c_str());
    }
    m_pEffect.Reset();
    if (!g_pAPI3D)
        return;
    // The cache adds the extension itself; a missing file leaves the effect
    // without shaders (its passes are skipped) rather than with another's.
    StringA sFx = m_sFxFile;
    // The extension is matched in any case, so "Blur.FX" and "Blur" both look up
    // "PostEffects/Blur".
    if (sFx.GetLength() >= 3 && strcasecmp(sFx.c_str() + sFx.GetLength() - 3, ".fx") == 0)
        sFx = sFx.Left(sFx.GetLength() - 3);
    const StringA sEffect = StringA(kEffectFolder) + sFx;
    if (g_pAPI3D->EffectFileExists(sEffect))
        m_pEffect = g_pAPI3D->GetEffect(sEffect, nullptr, 0);
    else
        Logger::Instance().Log(Logger::Warning, kPostEffectLog, __LINE__, "Post effect \"%s\": no effect file \"%s\"",
                               m_sName.c_str(), m_sFxFile.c_str());
}

void PostEffect::CreateTargets() {
    API3DLevelDesc reference;
    if (m_pQueue)
        m_pQueue->GetReferenceSurface(reference);
    for (RenderTarget& target : m_aTargets)
        target.Create(reference);
    m_bTargetsCreated = true;
}

// Disabling keeps the targets, so enabling again creates nothing.
void PostEffect::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (bEnabled && !m_bTargetsCreated)
        CreateTargets();
}

void PostEffect::ResizeTargets(const API3DLevelDesc& surface) {
    for (RenderTarget& target : m_aTargets)
        if (target.m_bSelfFormat)
            target.Create(surface);
}

void PostEffect::Update() {
    const float fElapsed = CurrentFrame().fGameTime - m_fStartTime;
    // The negated comparison also ends the run for a duration of 0 or a NaN, which keeps the
    // division below from a zero divisor.
    if (!(fElapsed < m_fDuration)) {
        // The reset comes before the signal, so a handler may start a new run with SetCurve
        // without having its duration wiped afterwards.
        ResetTimer();
        m_sigFinished.emit();
        return;
    }
    // The curve is read over 0 to 1: 1.5 seconds into a run of 6 reads it at 0.25. The clamp holds
    // back a curve that overshoots.
    m_fIntensity = std::clamp(m_IntensityCurve.Evaluate(fElapsed / m_fDuration), 0.0f, 1.0f);
}

// The start time is left alone here; the caller sets m_fStartTime as well, or the run counts from
// the last value, 0 after a reset.
void PostEffect::SetCurve(const typedModifier<float>& curve, float fDuration) {
    m_IntensityCurve = curve;
    m_fDuration = fDuration;
}

void PostEffect::ResetTimer() {
    m_fDuration = 0.0f;
    m_fStartTime = 0.0f;
    m_vcColor = float3{1.0f, 1.0f, 1.0f};
}

void PostEffect::SetElements(const ARRAY<PostEffectElement>& elements, const float4& vcData) {
    m_aElements = elements;
    m_vcElementsData = vcData;
}

// The result points into m_aTargets and is valid only while that array is unchanged. A found
// target may still hold a null texture, which RenderPass checks separately.
const RefPtr<API3DBaseTexture>* PostEffect::FindTarget(const StringA& sName) const {
    for (const RenderTarget& target : m_aTargets)
        if (target.m_sName == sName)
            return &target.m_pTexture;
    return nullptr;
}

void PostEffect::Render(const RefPtr<API3DBaseTexture>& pFinal, const RefPtr<API3DBaseTexture>& pSource) {
    if (!m_pEffect || !g_pAPI3D)
        return;
    g_pAPI3D->SetVertexDeclaration(m_pEffect->m_pDecl);
    // Input and output live across the passes: a name that matches no target leaves the texture of
    // the pass before in place. Only while nothing has been resolved yet are they null.
    RefPtr<API3DBaseTexture> pInput;
    RefPtr<API3DBaseTexture> pOutput;
    for (PostEffectPass& pass : m_aPasses) {
        if (pass.m_bOnlyInitial && pass.m_bDrawn)
            continue;
        RenderPass(pass, pInput, pOutput, pFinal, pSource);
    }
}

void PostEffect::RenderPass(PostEffectPass& pass, RefPtr<API3DBaseTexture>& pInput,
                            RefPtr<API3DBaseTexture>& pOutput, const RefPtr<API3DBaseTexture>& pFinal,
                            const RefPtr<API3DBaseTexture>& pSource) {
    // A pass without inputs has nothing to read.
    if (!pass.CheckInputs(pass.m_aIn.GetSize()))
        return;
    if (pass.m_aIn[0] == "SOURCE")
        pInput = pSource;
    else if (const RefPtr<API3DBaseTexture>* pTarget = FindTarget(pass.m_aIn[0]))
        pInput = *pTarget;
    if (pass.m_sOut == "FINAL")
        pOutput = pFinal;
    else if (const RefPtr<API3DBaseTexture>* pTarget = FindTarget(pass.m_sOut))
        pOutput = *pTarget;
    // Nothing to read or nowhere to write: the pass is skipped rather than
    // bind or copy a null texture.
    if (!pInput || !pOutput)
        return;
    ARRAY<RefPtr<API3DBaseTexture>>& textures = m_aPassTextures;
    textures.SetSize(0);
    textures.Add(pInput);
    // The further inputs are added in the order the targets are declared, not the order the pass
    // lists them: targets A, B with inputs SOURCE, B, A give source, A, B. The break adds a target
    // once even if it is listed twice. "SOURCE" is recognised only as the first input.
    for (const RenderTarget& target : m_aTargets)
        for (uint32_t i = 1; i < pass.m_aIn.GetSize(); ++i)
            if (target.m_sName == pass.m_aIn[i]) {
                textures.Add(target.m_pTexture);
                break;
            }
    // The copy must come before the draw, which then works on top of the source picture.
    if (pass.m_nTargetCopy != 0 && pSource)
        g_pAPI3D->CopySurface(pOutput.Get(), pSource.Get());
    g_pAPI3D->SetRenderTarget(RenderTargetSet(pOutput, RefPtr<API3DSurface>(), -1), false);
    API3DLevelDesc desc;
    pOutput->GetDesc(desc);
    // A copied picture must survive, so it is not cleared; a square target is not cleared either
    // and keeps its earlier content under the draw.
    if (pass.m_nTargetCopy == 0 && desc.Width != desc.Height)
        g_pAPI3D->Clear(CAPID3D::CLEAR_TARGET, &kClearColour, 1.0f, 0, 0, nullptr);
    API3DEffect& effect = *m_pEffect;
    effect.SetTechnique(pass.m_sTechnique);
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, 6);
    // Only the technique's first pass is drawn, whatever count Begin reports.
    effect.BeginPass(0);
    // The file's parameters go first, so the run-time intensity, colour and size set below win
    // over parameters of the same name.
    m_Parameters.ApplyParameters(effect);
    effect.SetValueByName("intensityPP", &m_fIntensity, 1);
    effect.SetValueByName("colorPP", &m_vcColor.x, 3);
    const float2 size{float(desc.Width), float(desc.Height)};
    effect.SetValueByName("finalTextureSize", &size.x, 2);
    DrawPostEffectPass(effect, pass, m_eRenderKind, textures, m_pMesh, m_aElements, m_vcElementsData);
    effect.EndPass();
    effect.End();
}

} // namespace PostProcessing
