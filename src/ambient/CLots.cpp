/*
 * Keeps the single registry through which swarms are described, copied into the world, stepped,
 * drawn and released. Loading a description sets the previous records aside, reads new ones and
 * fills the template swarms with cloned units. Placing a swarm clones a template and hands its
 * units to their facings, which do the drawing, while the placed list drives the updates. A swarm
 * being released calls back into the registry to leave that list, so loops that release swarms
 * compare the list size before and after. Teardown ends swarms before facings, and facings before
 * template units.
 */
#include "ambient/CLots.h"

#include "ambient/CSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "ambient/CUnitFacing.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"

#include <algorithm>

namespace {

constexpr const char* kLotsLog = "AMBIENT/Lots";
constexpr const char* kSwarmsFolder = "/GAMEDATA/swarms/";

// Set by GetLots and cleared by Release or the destructor, so a later GetLots makes a fresh
// registry instead of returning a dead one.
CLots* s_pLots = nullptr;

// From the last record to the first: the later of two alike names wins.
template <class T>
T* FindByName(const ARRAY<T*>& records, const StringA& sName)
{
    for (uint32_t i = records.GetSize(); i-- > 0;)
        if (records[i] && records[i]->m_sName == sName)
            return records[i];
    return nullptr;
}

} // namespace

CLots::CLots() = default;

CLots::~CLots()
{
    // The test keeps the end of one registry from clearing a pointer that already names another.
    if (s_pLots == this)
        s_pLots = nullptr;
}

CLots& CLots::GetLots()
{
    if (!s_pLots)
        s_pLots = new CLots;
    return *s_pLots;
}

CLots* CLots::FindLots() noexcept
{
    return s_pLots;
}

CLots& CLots::Create(const StringA& sName)
{
    XmlDocument doc(StringA(kSwarmsFolder) + sName, false);
    // Fetched before the file is checked, so even an unreadable description leaves a registry in
    // being, with its earlier templates untouched.
    CLots& lots = GetLots();
    if (!doc.IsOpen()) {
        Logger::Instance().Log(Logger::Error, kLotsLog, __LINE__, "Swarm description '%s' cannot be read",
                               sName.c_str());
        return lots;
    }
    lots.LoadXml(doc);
    return lots;
}

void CLots::LoadXml(XmlDocument& doc)
{
    // Must come before the read. BuildTemplates walks the whole description storage, so records
    // left over from an earlier load would be applied again and their swarms filled twice.
    RetireStorages();
    CAbstractInteractiveObject::LoadXml(doc);
    BuildTemplates();
}

// Resolves the three names of each description against the current storages only; retired records
// are not searched. A description with a missing name is skipped and the others are still built.
void CLots::BuildTemplates()
{
    for (uint32_t d = m_vecDescStorage.GetSize(); d-- > 0;) {
        const SSwarmDesc& desc = *m_vecDescStorage[d];
        CSwarmUnit* pUnit = FindTemplateUnit(desc.m_sUnitName);
        CSwarm* pSwarm = FindTemplateSwarm(desc.m_sSwarmName);
        CUnitFacing* pFacing = FindFacing(desc.m_sUnitFacingName);
        if (!pUnit || !pSwarm || !pFacing) {
            Logger::Instance().Log(Logger::Error, kLotsLog, __LINE__,
                                   "Swarm description of unit '%s', swarm '%s', facing '%s' names a missing %s; skipped",
                                   desc.m_sUnitName.c_str(), desc.m_sSwarmName.c_str(),
                                   desc.m_sUnitFacingName.c_str(), !pUnit ? "unit" : !pSwarm ? "swarm" : "facing");
            continue;
        }
        uint32_t nCount = desc.m_dwUnitCount;
        if (nCount > kMaxUnitCount) {
            Logger::Instance().Log(Logger::Error, kLotsLog, __LINE__, "Swarm '%s' asks for %u units; %u are made",
                                   desc.m_sSwarmName.c_str(), nCount, kMaxUnitCount);
            nCount = kMaxUnitCount;
        }
        for (uint32_t i = 0; i < nCount; ++i) {
            // The same clone goes into two lists: the swarm owns and steps it, the facing draws
            // it. The template unit itself joins neither.
            CSwarmUnit* pClone = pUnit->Clone();
            pSwarm->AddUnit(pClone);
            pFacing->AddUnit(pClone);
        }
    }
}

bool CLots::Update(const float4x3& mParentWorld)
{
    // The index moves on only when a swarm stays. After a removal the next swarm sits at the same
    // index, so advancing there would skip its step for this frame.
    for (uint32_t i = 0; i < m_vecPlaced.GetSize();) {
        CSwarm* pSwarm = m_vecPlaced[i];
        if (pSwarm->Update(mParentWorld)) {
            ++i;
            continue;
        }
        const uint32_t nBefore = m_vecPlaced.GetSize();
        pSwarm->Release();
        // CSwarm::Release normally takes the swarm out through ForgetPlaced. Removing by index
        // again without this test would drop a different, living swarm; the pointer itself may no
        // longer be used here.
        if (m_vecPlaced.GetSize() == nBefore)
            m_vecPlaced.RemoveAt(i);
    }
    return true;
}

int32_t CLots::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    for (uint32_t i = m_vecUnitFacing.GetSize(); i-- > 0;)
        m_vecUnitFacing[i]->AddToRenderCycle(camera, nVisibility, nLod);
    // Swarms placed from an earlier description are still drawn by its facings.
    for (uint32_t i = m_retiredFacings.GetSize(); i-- > 0;)
        if (!m_retiredFacings[i]->GetUnits().IsEmpty())
            m_retiredFacings[i]->AddToRenderCycle(camera, nVisibility, nLod);
    return nVisibility;
}

CSwarm* CLots::PutSwarmAtPos(const StringA& sSwarmName, const StringA& sNewName, const float3& vcPosition)
{
    const CSwarm* pTemplate = FindTemplateSwarm(sSwarmName);
    if (!pTemplate) {
        Logger::Instance().Log(Logger::Error, kLotsLog, __LINE__, "No template swarm '%s' to place as '%s'",
                               sSwarmName.c_str(), sNewName.c_str());
        return nullptr;
    }
    // The clone carries the template's name, transform, units and enabled flag, so the new name
    // and position have to be set after it.
    CSwarm* pCopy = pTemplate->Clone();
    pCopy->SetOwner(this);
    pCopy->SetName(sNewName);
    // Only the translation is replaced; the template's rotation is kept. SetTransform is virtual,
    // which lets a kind such as CPatrolSwarm move its units along with the change.
    float4x3 m = pCopy->GetTransform();
    m.SetTranslation(vcPosition);
    pCopy->SetTransform(m);
    // Units that come out of the copy with a facing set are added to it here, since
    // CSwarm::AddUnit links a unit to its swarm alone.
    const ARRAY<CSwarmUnit*>& units = pCopy->GetUnits();
    for (uint32_t i = units.GetSize(); i-- > 0;)
        if (CUnitFacing* pFacing = units[i]->GetFacing())
            pFacing->AddUnit(units[i]);
    m_vecPlaced.Add(pCopy);
    return pCopy;
}

bool CLots::EnableSwarm(const StringA& sName)
{
    return SetSwarmEnabled(sName, true);
}

bool CLots::DisableSwarm(const StringA& sName)
{
    return SetSwarmEnabled(sName, false);
}

bool CLots::SetSwarmEnabled(const StringA& sName, bool bEnabled)
{
    // When several placed swarms share a name, only the one placed last is switched.
    CSwarm* pSwarm = FindPlacedSwarm(sName);
    if (!pSwarm) {
        Logger::Instance().Log(Logger::Warning, kLotsLog, __LINE__, "No placed swarm '%s'", sName.c_str());
        return false;
    }
    pSwarm->SetEnabled(bEnabled);
    return true;
}

void CLots::ForgetPlaced(CSwarm* pSwarm)
{
    // Walks backwards so that a removal does not disturb the indices still to be visited.
    for (uint32_t i = m_vecPlaced.GetSize(); i-- > 0;)
        if (m_vecPlaced[i] == pSwarm)
            m_vecPlaced.RemoveAt(i);
}

CSwarm* CLots::FindTemplateSwarm(const StringA& sName) const
{
    return FindByName(m_vecSwarmStorage, sName);
}

CSwarm* CLots::FindPlacedSwarm(const StringA& sName) const
{
    return FindByName(m_vecPlaced, sName);
}

CSwarmUnit* CLots::FindTemplateUnit(const StringA& sName) const
{
    return FindByName(m_vecUnitStorage, sName);
}

CUnitFacing* CLots::FindFacing(const StringA& sName) const
{
    return FindByName(m_vecUnitFacing, sName);
}

// Moves only the pointers: emptying the arrays afterwards frees no record. The retired lists own
// the records until Release.
void CLots::RetireStorages()
{
    for (CSwarm* p : m_vecSwarmStorage)
        m_retiredSwarms.Add(p);
    for (CUnitFacing* p : m_vecUnitFacing)
        m_retiredFacings.Add(p);
    for (CSwarmUnit* p : m_vecUnitStorage)
        m_retiredUnits.Add(p);
    for (SSwarmDesc* p : m_vecDescStorage)
        m_retiredDescs.Add(p);
    m_vecSwarmStorage.SetSize(0);
    m_vecUnitFacing.SetSize(0);
    m_vecUnitStorage.SetSize(0);
    m_vecDescStorage.SetSize(0);
}

// Swarms go first because their units still point at facings, and because each swarm's Release
// calls ForgetPlaced, which needs the registry and its lists intact. The base part is released
// last.
void CLots::Release()
{
    for (uint32_t i = m_vecSwarmStorage.GetSize(); i-- > 0;)
        m_vecSwarmStorage[i]->Release();
    m_vecSwarmStorage.SetSize(0);
    for (uint32_t i = m_retiredSwarms.GetSize(); i-- > 0;)
        m_retiredSwarms[i]->Release();
    m_retiredSwarms.SetSize(0);
    // Takes the last swarm each time. The size check makes sure the list shrinks on every pass, so
    // the loop ends even if a swarm did not remove itself.
    while (!m_vecPlaced.IsEmpty()) {
        CSwarm* pSwarm = m_vecPlaced[m_vecPlaced.GetSize() - 1];
        const uint32_t nBefore = m_vecPlaced.GetSize();
        pSwarm->Release();
        if (m_vecPlaced.GetSize() == nBefore)
            m_vecPlaced.RemoveAt(nBefore - 1);
    }
    // The swarm lists are already empty at this point, so these two calls end the facings, units
    // and descriptions.
    ReleaseStorages(m_vecSwarmStorage, m_vecUnitFacing, m_vecUnitStorage, m_vecDescStorage);
    ReleaseStorages(m_retiredSwarms, m_retiredFacings, m_retiredUnits, m_retiredDescs);
    if (s_pLots == this)
        s_pLots = nullptr;
    CAbstractInteractiveObject::Release();
}

void CLots::ReleaseStorages(ARRAY<CSwarm*>& swarms, ARRAY<CUnitFacing*>& facings, ARRAY<CSwarmUnit*>& units,
                            ARRAY<SSwarmDesc*>& descs)
{
    for (uint32_t i = swarms.GetSize(); i-- > 0;)
        swarms[i]->Release();
    swarms.SetSize(0);
    for (uint32_t i = facings.GetSize(); i-- > 0;)
        facings[i]->Release();
    facings.SetSize(0);
    // Template units belong to no swarm and no facing; Destroy skips the
    // missing links.
    for (uint32_t i = units.GetSize(); i-- > 0;)
        units[i]->Destroy();
    units.SetSize(0);
    for (uint32_t i = descs.GetSize(); i-- > 0;)
        delete descs[i];
    descs.SetSize(0);
}
