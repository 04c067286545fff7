// The crew's animation scripts: runs of its template's scripts, or of the
// global crew's when it has none of that name.
#include "crew/CAnimationScript.h"
#include "crew/CCrewManager.h"

std::unique_ptr<CAnimationScript> CCrewManager::FindScript(const StringA& sName) const
{
    const CAnimationScript* pFound = m_template.FindScript(sName);
    if (!pFound) {
        const CCrewManager* pGlobal = GetGlobalCrewIfAny();
        if (pGlobal && pGlobal != this)
            pFound = pGlobal->m_template.FindScript(sName);
    }
    return pFound ? pFound->Clone() : nullptr;
}

std::unique_ptr<IHumanAnimScript> CCrewManager::MakeScript(const StringA& sName, CHumanObject& human, int32_t nParam)
{
    std::unique_ptr<CAnimationScript> pScript = FindScript(sName);
    if (!pScript)
        return nullptr;
    pScript->Start(&human);
    pScript->m_bLoop = nParam ? 1 : 0;
    return pScript;
}
