#pragma once
// A named effect with its own macros and preferred technique, handing out
// one effect variant per feature mask and remembering them.

#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "render/API3DEffect.h"

#include <map>

class EffectCache;

class API3DMaterial : public RefClass<0> {
public:
    EffectMacroList m_Macros;
    std::map<uint32_t, RefPtr<API3DEffect>> m_mapVariants;
    StringA m_sTechnique;
    StringA m_sName;
    RefPtr<VERTEXDECLARATION> m_pDecl;
    float m_fRenderPriority = 0.0f;

    // Builds the base variant (mask 0) at once.
    API3DMaterial(EffectCache& cache, const StringA& sName, const EffectMacroList* pMacros);
    ~API3DMaterial() override = default;

    RefPtr<API3DEffect> GetEffect(uint32_t dwMask);
    void SetTechnique(const StringA& sName);

private:
    static void PreferTechnique(API3DEffect& effect, const StringA& sName);

    EffectCache& m_Cache;
};
