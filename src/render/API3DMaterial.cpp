/*
 * Builds effect variants on demand from one name and macro set, keeps them by feature mask and
 * applies the preferred technique to those built before and after it was chosen.
 */
#include "render/API3DMaterial.h"

#include "render/EffectCache.h"
#include "render/EffectNames.h"

API3DMaterial::API3DMaterial(EffectCache& cache, const StringA& sName, const EffectMacroList* pMacros)
    : m_sName(sName), m_Cache(cache)
{
    // Must come before GetEffect, which passes m_Macros to the cache.
    if (pMacros)
        m_Macros = *pMacros;
    if (RefPtr<API3DEffect> pBase = GetEffect(0)) {
        m_pDecl = pBase->m_pDecl;
        m_fRenderPriority = pBase->m_fRenderPriority;
    }
}

void API3DMaterial::PreferTechnique(API3DEffect& effect, const StringA& sName)
{
    // Without a record for the name the default technique stays as it was.
    if (TechniqueRecord* pRecord = API3DEffect::GetTechniqueRecord(effect, sName))
        effect.m_pDefaultTechnique = pRecord;
    effect.SetTechnique(sName);
}

RefPtr<API3DEffect> API3DMaterial::GetEffect(uint32_t dwMask)
{
    // Bit 31 does not tell variants apart: 0x80000001 finds the variant of mask 1.
    dwMask &= 0x7FFFFFFFu;
    if (const auto it = m_mapVariants.find(dwMask); it != m_mapVariants.end())
        return it->second;
    const auto build = [this](uint32_t dwVariant) {
        RefPtr<API3DEffect> pEffect = m_Cache.GetEffect(m_sName, &m_Macros, dwVariant);
        if (pEffect && !m_sTechnique.IsEmpty())
            PreferTechnique(*pEffect, m_sTechnique);
        // A null result is stored too, so a failed variant is not requested again.
        m_mapVariants[dwVariant] = pEffect;
        return pEffect;
    };
    RefPtr<API3DEffect> pEffect = build(dwMask);
    // A point light that comes later (an explosion's) asks for the lit form
    // of a variant in use: it is built now, with it, not in that frame.
    if (!(dwMask & EF_POINT_LIGHTS) && !m_mapVariants.count(dwMask | EF_POINT_LIGHTS))
        build(dwMask | EF_POINT_LIGHTS);
    return pEffect;
}

void API3DMaterial::SetTechnique(const StringA& sName)
{
    for (auto& [mask, pEffect] : m_mapVariants)
        if (pEffect)
            PreferTechnique(*pEffect, sName);
    // Kept for variants built later.
    m_sTechnique = sName;
}
