#pragma once
// The back-end-independent effect: one compiled variant of an effect source
// with its technique records, vertex declaration and macros. The back ends
// give the device behaviour.

#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Matrix.h"
#include "render/EffectMacro.h"
#include "render/TechniqueRecord.h"
#include "render/VERTEXDECLARATION.h"

#include <cfloat>
#include <map>
#include <string>

class API3DBaseTexture;
class API3DEffect_dx9c;
struct SemanticValues;

// Where a variant's files lie.
struct EffectFiles {
    StringA sCompiled;     // the compiled variant
    StringA sSource;       // the effect source
    StringA sDeclaration;  // the ".dcl" cache of the effect name
};

class API3DEffect : public RefClass<0> {
public:
    float m_fRenderPriority = 1.0f;
    StringA m_sName;
    RefPtr<VERTEXDECLARATION> m_pDecl;
    uint32_t m_Description[6] = {};
    EffectMacroList m_Macros;
    std::map<std::string, TechniqueRecord> m_mapTechniques;
    TechniqueRecord* m_pCurrentTechnique = nullptr;
    TechniqueRecord* m_pDefaultTechnique = nullptr;
    TechniqueRecord* m_pGenShadowMapTechnique = nullptr;
    TechniqueRecord* m_pUseShadowMapTechnique = nullptr;

    API3DEffect(const StringA& sName, const EffectMacroList* pMacros);
    ~API3DEffect() override = default;

    virtual API3DHANDLE GetParameterBySemantic(const char* pszSemantic, API3DHANDLE hParent) = 0;
    virtual API3DHANDLE GetParameterByName(const StringA& sName, API3DHANDLE hParent) = 0;
    virtual bool IsParameterUsed(API3DHANDLE hParameter, API3DHANDLE hTechnique) = 0;
    virtual void SetIntArrayBySemantic(const char* pszSemantic, const int32_t* pValues, uint32_t count) = 0;
    virtual void SetValueBySemantic(const char* pszSemantic, const void* pValues, uint32_t count) = 0;
    virtual void SetIntArrayByName(const char* pszName, const int32_t* pValues, uint32_t count) = 0;
    virtual void SetValueByName(const char* pszName, const void* pValues, uint32_t count) = 0;
    virtual void SetIntArray(API3DHANDLE h, const int32_t* pValues, uint32_t count) = 0;
    virtual void SetValue(API3DHANDLE h, const void* pValues, uint32_t count, uint32_t first = 0,
                          int32_t limit = -1) = 0;
    virtual API3DHANDLE GetParameterHandle(const char* pszSemantic) = 0;
    virtual void SetMatrix(API3DHANDLE h, const float4x4& matrix) = 0;
    virtual void CommitChanges() = 0;
    virtual void SetTechnique(const StringA& sName) = 0;
    virtual void SetDefaultTechnique() = 0;
    virtual void SetUseShadowMapTechnique() = 0;
    virtual void SetGenShadowMapTechnique() = 0;
    virtual void Begin(uint32_t* pPasses, uint32_t dwFlags) = 0;
    virtual void End() = 0;
    virtual void BeginPass(uint32_t pass) = 0;
    virtual void EndPass() = 0;
    virtual void ApplySemanticValues(const SemanticValues& values) = 0;
    virtual void SetTextureParameter(API3DHANDLE h, API3DBaseTexture* pTexture) = 0;
    virtual void SetTextureList(const ARRAY<RefPtr<API3DBaseTexture>>& textures) = 0;
    virtual bool GetPassDesc(API3DHANDLE hPass, PassDesc& desc) = 0;
    virtual bool GetInt(API3DHANDLE h, int32_t& value) = 0;
    // The first count floats of a float parameter's value; false when the
    // parameter holds fewer or is no float parameter.
    virtual bool GetFloats(API3DHANDLE h, float* pValues, uint32_t count) = 0;
    virtual bool GetBool(API3DHANDLE h, bool& value) = 0;
    virtual bool GetTechniqueDesc(API3DHANDLE hTechnique, TechniqueDesc& desc) = 0;
    virtual API3DHANDLE GetPass(API3DHANDLE hTechnique, uint32_t index) = 0;
    virtual API3DHANDLE GetAnnotation(API3DHANDLE hOwner, uint32_t index) = 0;
    virtual bool GetString(API3DHANDLE h, StringA& text) = 0;
    virtual API3DEffect_dx9c* AsEffectDx9c() { return nullptr; }
    virtual void* AsEffectDx10() { return nullptr; }
    virtual void* GetD3DXEffect() { return nullptr; }
    virtual void* GetD3D10Effect() { return nullptr; }
    virtual bool IsDx9Effect() const { return false; }
    virtual bool IsDx10Effect() const { return false; }
    // Compiles the source with m_Macros and writes the compiled file; negative on failure.
    virtual int32_t Load(const StringA& sSourcePath, const StringA& sCompiledPath) = 0;
    virtual int32_t LoadCompiled(const StringA& sCompiledPath) = 0;

    // A new, empty declaration of the back end's kind.
    virtual RefPtr<VERTEXDECLARATION> CreateDeclaration() { return RefPtr<VERTEXDECLARATION>(new VERTEXDECLARATION); }

    // Compiles or loads the variant, then its declaration: 0 failure, 2 success.
    static int LoadFromFile(API3DEffect& effect, const EffectFiles& files);
    static void BuildTechniqueRecord(TechniqueRecord& record, API3DEffect& effect, API3DHANDLE hTechnique);
    static TechniqueRecord* GetTechniqueRecord(API3DEffect& effect, const StringA& sName);
    static API3DHANDLE GetUsedParameterByName(API3DEffect& effect, const StringA& sName, API3DHANDLE hTechnique,
                                              API3DHANDLE hParent = API3DHANDLE::None());
    static API3DHANDLE GetUsedParameterBySemantic(API3DEffect& effect, const char* pszSemantic,
                                                  API3DHANDLE hTechnique, API3DHANDLE hParent = API3DHANDLE::None());
    static void AddDrawBinding(TechniqueRecord& record, API3DSemantic* pProvider, API3DHANDLE h, uint32_t w0,
                               uint32_t limit);
    static void AddBeginBinding(TechniqueRecord& record, API3DSemantic* pProvider, API3DHANDLE h, uint32_t w0,
                                uint32_t limit);
    // Reads a source with its includes expanded; false (logged) when the
    // file cannot be read or its includes form a cycle.
    static bool ReadEffectSource(std::string& text, const StringA& sPath);

protected:
    // The back end fills a pass record of a technique record.
    virtual void BuildPassRecord(PassRecord& pass, API3DHANDLE hTechnique, uint32_t index) = 0;
    // Applies the current technique's begin or per-draw bindings.
    void ApplyBindings(bool bBegin, const SemanticValues* pValues);
};
