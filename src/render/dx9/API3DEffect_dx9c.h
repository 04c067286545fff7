#pragma once
// The Direct3D 9 effect: an effect of our format compiled into GL programs
// of the device, with parameters shared through the back end's pool.

#include "render/API3DEffect.h"
#include "render/API3DResource.h"

#include <memory>
#include <vector>

namespace gpu {
class Device;
class Effect;
class EffectPool;
class Texture;
}

class API3DEffect_dx9c : public API3DEffect {
public:
    static constexpr int32_t E_FAIL = int32_t(0x80004005u);

    // Where the device texture of a graphics-API texture comes from; the
    // back end's texture class registers it.
    using TextureResolver = const gpu::Texture* (*)(API3DBaseTexture*);
    static void SetTextureResolver(TextureResolver pfn);

    API3DEffect_dx9c(const StringA& sName, const EffectMacroList* pMacros, gpu::Device& device,
                     std::shared_ptr<gpu::EffectPool> pPool);
    ~API3DEffect_dx9c() override;

    // Loads the variant from its files and sets it up; null on failure.
    static RefPtr<API3DEffect_dx9c> CreateEffect9(const StringA& sName, const EffectMacroList& macros,
                                                  const EffectFiles& files, gpu::Device& device,
                                                  const std::shared_ptr<gpu::EffectPool>& pPool);

    API3DHANDLE GetParameterBySemantic(const char* pszSemantic, API3DHANDLE hParent) override;
    API3DHANDLE GetParameterByName(const StringA& sName, API3DHANDLE hParent) override;
    bool IsParameterUsed(API3DHANDLE hParameter, API3DHANDLE hTechnique) override;
    void SetIntArrayBySemantic(const char* pszSemantic, const int32_t* pValues, uint32_t count) override;
    void SetValueBySemantic(const char* pszSemantic, const void* pValues, uint32_t count) override;
    void SetIntArrayByName(const char* pszName, const int32_t* pValues, uint32_t count) override;
    void SetValueByName(const char* pszName, const void* pValues, uint32_t count) override;
    void SetIntArray(API3DHANDLE h, const int32_t* pValues, uint32_t count) override;
    void SetValue(API3DHANDLE h, const void* pValues, uint32_t count, uint32_t first, int32_t limit) override;
    API3DHANDLE GetParameterHandle(const char* pszSemantic) override;
    void SetMatrix(API3DHANDLE h, const float4x4& matrix) override;
    void CommitChanges() override;
    void SetTechnique(const StringA& sName) override;
    void SetDefaultTechnique() override;
    void SetUseShadowMapTechnique() override;
    void SetGenShadowMapTechnique() override;
    void Begin(uint32_t* pPasses, uint32_t dwFlags) override;
    void End() override;
    void BeginPass(uint32_t pass) override;
    void EndPass() override;
    void ApplySemanticValues(const SemanticValues& values) override;
    void SetTextureParameter(API3DHANDLE h, API3DBaseTexture* pTexture) override;
    void SetTextureList(const ARRAY<RefPtr<API3DBaseTexture>>& textures) override;
    bool GetPassDesc(API3DHANDLE hPass, PassDesc& desc) override;
    bool GetInt(API3DHANDLE h, int32_t& value) override;
    bool GetFloats(API3DHANDLE h, float* pValues, uint32_t count) override;
    bool GetBool(API3DHANDLE h, bool& value) override;
    bool GetTechniqueDesc(API3DHANDLE hTechnique, TechniqueDesc& desc) override;
    API3DHANDLE GetPass(API3DHANDLE hTechnique, uint32_t index) override;
    API3DHANDLE GetAnnotation(API3DHANDLE hOwner, uint32_t index) override;
    bool GetString(API3DHANDLE h, StringA& text) override;
    API3DEffect_dx9c* AsEffectDx9c() override { return this; }
    void* GetD3DXEffect() override { return m_pEffect.get(); }
    bool IsDx9Effect() const override { return true; }
    int32_t Load(const StringA& sSourcePath, const StringA& sCompiledPath) override;
    int32_t LoadCompiled(const StringA& sCompiledPath) override;
    RefPtr<VERTEXDECLARATION> CreateDeclaration() override;

    // A device texture bound directly (tests, the back end's own textures).
    void SetDeviceTexture(API3DHANDLE h, const gpu::Texture* pTexture);
    gpu::Effect* GetDeviceEffect() const { return m_pEffect.get(); }
    // How often the device effect's technique was switched.
    uint32_t GetTechniqueSwitchCount() const { return m_nTechniqueSwitches; }
    // Builds the technique records after a load; false when none is valid.
    bool SetUp();

protected:
    void BuildPassRecord(PassRecord& pass, API3DHANDLE hTechnique, uint32_t index) override;
    // Whether techniques the device cannot run still get records (they
    // report no passes then); by default they are left out with a log line.
    virtual bool KeepsInvalidTechniques() const { return false; }
    // The technique index of a technique handle, or -1.
    int Technique(API3DHANDLE h) const;

private:
    int Parameter(API3DHANDLE h) const;
    void SelectRecord(TechniqueRecord* pRecord, bool bAlways);

    gpu::Device& m_device;
    std::shared_ptr<gpu::EffectPool> m_pPool;
    std::unique_ptr<gpu::Effect> m_pEffect;
    uint32_t m_nTechniqueSwitches = 0;
    // The textures bound to parameters, held while bound: the device effect
    // keeps only the device texture, which must not die before the next draw
    // reads it.
    std::vector<RefPtr<API3DBaseTexture>> m_boundTextures;
};
