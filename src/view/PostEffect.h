#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DEffect.h"
#include "render/API3DResource.h"
#include "view/PostEffectPass.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <map>
#include <string>

class CSceneObject;
class PostEffectQueue;
class XmlDocument;

// One drop or streak of an effect drawn per element ("MESHES").
struct PostEffectElement {
    float2 position;
    float fRandomFactor = 0.0f;
    float2 direction;
};

namespace PostProcessing {

// A full-screen (or mesh-shaped) image operation on a camera's picture: its
// description file of "GAMEDATA/ENVIRONMENTS/PostEffects/" and its run-time
// state (enabled, intensity, a timed run).
class PostEffect : public EdaxStruct {
public:
    enum RunMode : uint32_t { RUN_STATIC = 0, RUN_TIMED = 1 };
    enum RenderKind : uint32_t { KIND_QUAD = 0, KIND_MESH_QUAD = 1, KIND_MESHES = 2 };
    static constexpr const char* kEffectFolder = "PostEffects/";

    // A texture the passes read and write, sized from the camera's picture.
    class RenderTarget : public EdaxStruct {
    public:
        static constexpr uint32_t kDefaultFormat = 21;

        RenderTarget();
        void Transfer(EdaxArchive& ar) override;
        // The texture for the reference surface (the camera's first target).
        void Create(const API3DLevelDesc& reference);
        // The format code of a name; an unknown or empty name gives A8R8G8B8.
        uint32_t FormatCode(const StringA& sFormat) const;
        // A size key: 0 or more as it is, -k the reference divided by k.
        static uint32_t SizeFrom(int32_t nKey, uint32_t nReference) noexcept;

        RefPtr<API3DBaseTexture> m_pTexture;
        StringA m_sName;
        StringA m_sFormat;
        bool m_bSelfFormat = false;
        // Without a key a target takes the camera's size.
        int32_t m_nWidth = -1;
        int32_t m_nHeight = -1;
        std::map<std::string, uint32_t> m_formats;

    private:
        void MakeTexture(uint32_t nWidth, uint32_t nHeight, uint32_t dwFormat);
    };

    explicit PostEffect(PostEffectQueue* pQueue);
    ~PostEffect() override;
    PostEffect(const PostEffect&) = delete;
    PostEffect& operator=(const PostEffect&) = delete;

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;

    // The first enabling creates the render targets.
    void SetEnabled(bool bEnabled);
    bool IsEnabled() const noexcept { return m_bEnabled; }
    // The SELF-format targets again for a new camera surface.
    void ResizeTargets(const API3DLevelDesc& surface);
    // One timing step of a timed run; the end emits m_sigFinished.
    void Update();
    void SetCurve(const typedModifier<float>& curve, float fDuration);
    void ResetTimer();
    void SetElements(const ARRAY<PostEffectElement>& elements, const float4& vcData);
    // Draws every pass once from the source into the final image.
    void Render(const RefPtr<API3DBaseTexture>& pFinal, const RefPtr<API3DBaseTexture>& pSource);

    // The name of a description file: its base name without the last extension.
    static StringA NameFromPath(const StringA& sPath);

    sigc::signal<void()> m_sigFinished;
    uint32_t m_eRunMode = RUN_TIMED;
    StringA m_sType;
    uint32_t m_eRenderKind = KIND_QUAD;
    StringA m_sRenderType;
    StringA m_sName;
    PostEffectQueue* m_pQueue = nullptr;
    PostEffectParametrizer m_Parameters;
    float m_fDuration = 0.0f;
    float m_fStartTime = 0.0f;
    float m_fIntensity = 0.0f;
    typedModifier<float> m_IntensityCurve;
    float3 m_vcColor{1.0f, 1.0f, 1.0f};
    StringA m_sMeshFile;
    CSceneObject* m_pMesh = nullptr;
    ARRAY<PostEffectElement> m_aElements;
    float4 m_vcElementsData;
    StringA m_sFxFile;
    RefPtr<API3DEffect> m_pEffect;
    ARRAY<RenderTarget> m_aTargets;
    ARRAY<PostEffectPass> m_aPasses;
    bool m_bTargetsCreated = false;

private:
    bool m_bEnabled = false;
    // The textures of the pass being drawn (storage kept between passes).
    ARRAY<RefPtr<API3DBaseTexture>> m_aPassTextures;
    void CreateTargets();
    // The texture of the first target of that name, or null.
    const RefPtr<API3DBaseTexture>* FindTarget(const StringA& sName) const;
    void RenderPass(PostEffectPass& pass, RefPtr<API3DBaseTexture>& pInput, RefPtr<API3DBaseTexture>& pOutput,
                    const RefPtr<API3DBaseTexture>& pFinal, const RefPtr<API3DBaseTexture>& pSource);
};

} // namespace PostProcessing
