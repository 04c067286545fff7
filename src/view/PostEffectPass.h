#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "edax/RecordField.h"
#include "render/API3DResource.h"

#include <cstdint>

class API3DEffect;
class CSceneObject;
struct PostEffectElement;

namespace PostProcessing {

// One pass of a post effect: its inputs, its output and the technique that
// draws it.
class PostEffectPass : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;

    ARRAY<StringA> m_aIn;
    StringA m_sOut;
    StringA m_sTechnique;
    bool m_bOnlyInitial = false;
    // Set by every draw of the pass; never transferred.
    bool m_bDrawn = false;
    int32_t m_nTargetCopy = 0;

    // False, said once per pass in the log, when the pass has no input to read.
    bool CheckInputs(uint32_t nInputs);

private:
    bool m_bNoInputsLogged = false;
};

// The constant shader values of a post effect, uploaded by name before each
// pass draws.
class PostEffectParametrizer : public EdaxStruct {
public:
    // A value uploaded under a name: 1 to 4 floats.
    template <class T>
    struct NamedParam : EdaxStruct {
        StringA m_sName;
        T m_value{};
        void Transfer(EdaxArchive& ar) override
        {
            RecordField(ar, m_sName, "name");
            RecordField(ar, m_value, "value");
        }
    };
    struct FloatParam : NamedParam<float> {};
    struct Float2Param : NamedParam<float2> {};
    struct Float3Param : NamedParam<float3> {};
    struct Float4Param : NamedParam<float4> {};
    struct TextureParam : EdaxStruct {
        RefPtr<API3DBaseTexture> m_pTexture;
        StringA m_sName;
        StringA m_sFile;
        void Transfer(EdaxArchive& ar) override;
    };

    void Transfer(EdaxArchive& ar) override;
    // The keys, then every texture parameter's file through the texture cache.
    void LoadXml(XmlDocument& doc) override;
    void ApplyParameters(API3DEffect& effect) const;

    ARRAY<FloatParam> m_aFloats;
    ARRAY<Float2Param> m_aFloat2s;
    ARRAY<Float3Param> m_aFloat3s;
    ARRAY<Float4Param> m_aFloat4s;
    ARRAY<TextureParam> m_aTextures;
};

// Binds a pass's resolved inputs ("sourceTexture", "advanceTexture%d" and
// their sizes) and draws it: a full-screen quad (kind 0), the mesh's last
// subset once (kind 1) or once per element (kind 2); then marks it drawn.
// Without inputs nothing is bound or drawn.
void DrawPostEffectPass(API3DEffect& effect, PostEffectPass& pass, uint32_t nRenderKind,
                        const ARRAY<RefPtr<API3DBaseTexture>>& inputs, CSceneObject* pMesh,
                        const ARRAY<PostEffectElement>& elements, const float4& vcElementsData);

} // namespace PostProcessing
