/*
 * Draws one post-effect pass and uploads the constant shader values that go with it.
 * PostEffectPass and PostEffectParametrizer are filled through their Transfer methods, and the
 * parametrizer then turns its texture file names into textures in LoadXml. At draw time
 * ApplyParameters sets the constants by name, while DrawPostEffectPass binds the input pictures
 * and their sizes, picks the geometry from the render kind and marks the pass as drawn. All
 * geometry draws go through the global device pointer, and mesh draws first bind their buffers
 * with BindLastSubset.
 */
#include "view/PostEffectPass.h"

#include "core/Logger.h"
#include "edax/RecordField.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "view/PostEffect.h"

namespace PostProcessing {

namespace {

constexpr uint32_t kPassTriangleList = 4;
constexpr const char* kPostEffectPassLog = "POST_PROCESSING/PostEffectPass";

void SetTextureByName(API3DEffect& effect, const char* pszName, API3DBaseTexture* pTexture) {
    effect.SetTextureParameter(effect.GetParameterByName(StringA(pszName), API3DHANDLE::None()), pTexture);
}

float2 TextureSize(const RefPtr<API3DBaseTexture>& pTexture) {
    API3DLevelDesc desc;
    if (pTexture && pTexture->GetDesc(desc))
        return float2{float(desc.Width), float(desc.Height)};
    // A missing texture, or one whose description can't be read, yields an empty size, so the
    // caller still overwrites the size left in the effect by an earlier pass.
    return float2{};
}

// The mesh's last subset bound for drawing; null without one.
const SceneObjectSubset* BindLastSubset(CSceneObject* pMesh) {
    if (!pMesh || pMesh->m_aSubsets.IsEmpty() || !g_pAPI3D)
        return nullptr;
    // The returned pointer refers into the mesh's own array, so it is good only while that array
    // is unchanged. A negative stream number is bound as stream 0.
    const SceneObjectSubset& subset = pMesh->m_aSubsets[pMesh->m_aSubsets.GetSize() - 1];
    for (const VertexStreamSlot& slot : subset.m_aStreams)
        g_pAPI3D->SetVertexBuffer(slot.pBuffer, uint32_t(slot.nStream < 0 ? 0 : slot.nStream), slot.dwOffset,
                                  slot.dwStride);
    g_pAPI3D->SetIndexBuffer(subset.m_pIndexBuffer);
    return &subset;
}

// Every entry's floats by its name (the vector types are plain floats).
template <class P>
void ApplyNamedValues(API3DEffect& effect, const ARRAY<P>& params, uint32_t nFloats) {
    // nFloats must equal the number of floats in P's m_value, because the cast drops the type: a
    // float3 entry has to be passed with 3, and a larger count would read past the value.
    for (const P& p : params)
        effect.SetValueByName(p.m_sName.c_str(), reinterpret_cast<const float*>(&p.m_value), nFloats);
}

void DrawSubset(const SceneObjectSubset& subset) {
    // Uses the device without a null check, so call it only after BindLastSubset returned a
    // subset, which proves the device exists. A primitive kind of 0 is drawn as a triangle list.
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind ? subset.m_nPrimitiveKind : kPassTriangleList),
                                   subset.m_nBaseVertex, 0, uint32_t(subset.m_nVertexCount),
                                   uint32_t(subset.m_nFirstIndex), uint32_t(subset.m_nTriangleCount));
}

} // namespace

void PostEffectPass::Transfer(EdaxArchive& ar) {
    RecordField(ar, m_aIn, "in");
    RecordField(ar, m_sOut, "out");
    RecordField(ar, m_sTechnique, "technique");
    RecordField(ar, m_bOnlyInitial, "only_initial");
    RecordField(ar, m_nTargetCopy, "target_copy");
}

void PostEffectParametrizer::TextureParam::Transfer(EdaxArchive& ar) {
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sFile, "file");
}

void PostEffectParametrizer::Transfer(EdaxArchive& ar) {
    RecordField(ar, m_aFloats, "float_param");
    RecordField(ar, m_aFloat2s, "float2_param");
    RecordField(ar, m_aFloat3s, "float3_param");
    RecordField(ar, m_aFloat4s, "float4_param");
    RecordField(ar, m_aTextures, "texture");
}

void PostEffectParametrizer::LoadXml(XmlDocument& doc) {
    // The base call has to come first: it fills m_aTextures, and the loop needs each m_sFile. The
    // old texture is dropped before the request, so a reload without a device leaves null and not
    // the previous picture.
    EdaxStruct::LoadXml(doc);
    for (TextureParam& texture : m_aTextures) {
        texture.m_pTexture.Reset();
        if (g_pAPI3D)
            g_pAPI3D->GetTexture(texture.m_pTexture, texture.m_sFile, TextureLoadParams{});
    }
}

void PostEffectParametrizer::ApplyParameters(API3DEffect& effect) const {
    ApplyNamedValues(effect, m_aFloats, 1);
    ApplyNamedValues(effect, m_aFloat2s, 2);
    ApplyNamedValues(effect, m_aFloat3s, 3);
    ApplyNamedValues(effect, m_aFloat4s, 4);
    for (const TextureParam& p : m_aTextures)
        SetTextureByName(effect, p.m_sName.c_str(), p.m_pTexture.Get());
}

bool PostEffectPass::CheckInputs(uint32_t nInputs) {
    if (nInputs != 0)
        return true;
    // The flag is not cleared again here, so a pass that stays without inputs doesn't repeat the
    // warning on each frame.
    if (!m_bNoInputsLogged) {
        m_bNoInputsLogged = true;
        Logger::Instance().Log(Logger::Warning, kPostEffectPassLog, __LINE__,
                               "Post-effect pass \"%s\" -> \"%s\": no inputs, not drawn", m_sTechnique.c_str(),
                               m_sOut.c_str());
    }
    return false;
}

void DrawPostEffectPass(API3DEffect& effect, PostEffectPass& pass, uint32_t nRenderKind,
                        const ARRAY<RefPtr<API3DBaseTexture>>& inputs, CSceneObject* pMesh,
                        const ARRAY<PostEffectElement>& elements, const float4& vcElementsData) {
    if (!pass.CheckInputs(inputs.GetSize()))
        return;
    // Input 0 is the main source and is bound separately below, so numbering starts at 1. Three
    // inputs give sourceTexture, advanceTexture1 and advanceTexture2, each with a matching size
    // parameter.
    for (uint32_t i = 1; i < inputs.GetSize(); ++i) {
        SetTextureByName(effect, StringA().Format("advanceTexture%u", i).c_str(), inputs[i].Get());
        const float2 size = TextureSize(inputs[i]);
        effect.SetValueByName(StringA().Format("advanceTexture%uSize", i).c_str(), &size.x, 2);
    }
    SetTextureByName(effect, "sourceTexture", inputs[0].Get());
    const float2 size = TextureSize(inputs[0]);
    effect.SetValueByName("sourceTextureSize", &size.x, 2);
    // Post effects have no scene object behind them, so the per-draw values are applied with an
    // empty set.
    const SemanticValues noObject;
    if (nRenderKind == PostEffect::KIND_QUAD) {
        effect.ApplySemanticValues(noObject);
        if (g_pAPI3D)
            g_pAPI3D->DrawFullScreenQuad();
    } else if (nRenderKind == PostEffect::KIND_MESH_QUAD) {
        if (const SceneObjectSubset* pSubset = BindLastSubset(pMesh)) {
            effect.ApplySemanticValues(noObject);
            DrawSubset(*pSubset);
        }
    } else if (nRenderKind == PostEffect::KIND_MESHES) {
        const SceneObjectSubset* pSubset = BindLastSubset(pMesh);
        if (pSubset && !elements.IsEmpty()) {
            effect.SetValueByName("elementsDataPP", &vcElementsData.x, 4);
            effect.ApplySemanticValues(noObject);
            for (const PostEffectElement& element : elements) {
                effect.SetValueByName("positionPP", &element.position.x, 2);
                effect.SetValueByName("randomFactorPP", &element.fRandomFactor, 1);
                effect.SetValueByName("directionPP", &element.direction.x, 2);
                // The three values above change for each element, so they are committed before its
                // draw; otherwise the draw could still use those of the element before.
                // elementsDataPP is the same for all elements and is set once, ahead of the loop.
                effect.CommitChanges();
                DrawSubset(*pSubset);
            }
        }
    }
    // Reached by every pass that has inputs, including a mesh kind that found no subset or no
    // elements to draw.
    pass.m_bDrawn = true;
}

} // namespace PostProcessing
