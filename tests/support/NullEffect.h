/*
 * Gives each override an inert answer, so code that drives an effect can run without a graphics
 * device. Handle lookups return None, queries return false, and setters, techniques and passes
 * have empty bodies. A derived class replaces just the calls it cares about.
 */
#pragma once
// An effect that holds its records and does nothing on any device: the base
// of effects made up by tests and benchmarks.
#include "render/API3DEffect.h"

namespace testsupport {

class NullEffect : public API3DEffect {
public:
    // Name and macros go straight to the base; nothing is loaded or compiled here.
    NullEffect(const StringA& sName, const EffectMacroList* pMacros) : API3DEffect(sName, pMacros) {}

    API3DHANDLE GetParameterBySemantic(const char*, API3DHANDLE) override { return API3DHANDLE::None(); }
    API3DHANDLE GetParameterByName(const StringA&, API3DHANDLE) override { return API3DHANDLE::None(); }
    // A caller that asks before setting a value is told that no parameter needs one.
    bool IsParameterUsed(API3DHANDLE, API3DHANDLE) override { return false; }
    void SetIntArrayBySemantic(const char*, const int32_t*, uint32_t) override {}
    void SetValueBySemantic(const char*, const void*, uint32_t) override {}
    void SetIntArrayByName(const char*, const int32_t*, uint32_t) override {}
    void SetValueByName(const char*, const void*, uint32_t) override {}
    void SetIntArray(API3DHANDLE, const int32_t*, uint32_t) override {}
    void SetValue(API3DHANDLE, const void*, uint32_t, uint32_t, int32_t) override {}
    API3DHANDLE GetParameterHandle(const char*) override { return API3DHANDLE::None(); }
    void SetMatrix(API3DHANDLE, const float4x4&) override {}
    void CommitChanges() override {}
    void SetTechnique(const StringA&) override {}
    void SetDefaultTechnique() override {}
    void SetUseShadowMapTechnique() override {}
    void SetGenShadowMapTechnique() override {}
    // Nothing is written through the pointer, so the caller's variable keeps the value it had
    // before the call.
    void Begin(uint32_t*, uint32_t) override {}
    void End() override {}
    void BeginPass(uint32_t) override {}
    void EndPass() override {}
    void ApplySemanticValues(const SemanticValues&) override {}
    void SetTextureParameter(API3DHANDLE, API3DBaseTexture*) override {}
    void SetTextureList(const ARRAY<RefPtr<API3DBaseTexture>>&) override {}
    // False goes with an untouched output argument, here and in the other queries below, so the
    // output holds nothing new after the call.
    bool GetPassDesc(API3DHANDLE, PassDesc&) override { return false; }
    bool GetInt(API3DHANDLE, int32_t&) override { return false; }
    bool GetFloats(API3DHANDLE, float*, uint32_t) override { return false; }
    bool GetBool(API3DHANDLE, bool&) override { return false; }
    bool GetTechniqueDesc(API3DHANDLE, TechniqueDesc&) override { return false; }
    API3DHANDLE GetPass(API3DHANDLE, uint32_t) override { return API3DHANDLE::None(); }
    API3DHANDLE GetAnnotation(API3DHANDLE, uint32_t) override { return API3DHANDLE::None(); }
    bool GetString(API3DHANDLE, StringA&) override { return false; }
    // Both loads return -1 whatever they are given, without looking for a file.
    int32_t Load(const StringA&, const StringA&) override { return -1; }
    int32_t LoadCompiled(const StringA&) override { return -1; }

protected:
    // The record stays as the caller passed it in.
    void BuildPassRecord(PassRecord&, API3DHANDLE, uint32_t) override {}
};

} // namespace testsupport
