/*
 * Holds a group of units, steps them and ends them with the swarm. Units are linked both ways: the
 * list here and the back pointer in each unit. A destroyed unit may leave the list by itself, so
 * removals check the size first.
 */
#include "ambient/CSwarm.h"

#include "ambient/CLots.h"
#include "ambient/CSwarmUnit.h"
#include "edax/RecordField.h"

const char CSwarm::TYPEID[] = "CSwarm::TYPEID";

CSwarm::CSwarm(CLots* pOwner) : m_pOwner(pOwner) {}

CSwarm::~CSwarm()
{
    DestroyUnits();
}

void CSwarm::DestroyUnits()
{
    while (!m_units.IsEmpty()) {
        CSwarmUnit* pUnit = m_units[m_units.GetSize() - 1];
        const uint32_t nBefore = m_units.GetSize();
        pUnit->Destroy();
        // A unit that did not leave the list on its own is taken out here.
        if (m_units.GetSize() == nBefore)
            m_units.RemoveAt(nBefore - 1);
    }
}

bool CSwarm::Update(const float4x3& mParentWorld)
{
    // Still true, because false would make the registry release the swarm.
    if (!m_bEnabled)
        return true;
    for (uint32_t i = 0; i < m_units.GetSize();) {
        CSwarmUnit* pUnit = m_units[i];
        if (pUnit->Update(mParentWorld)) {
            ++i;
            continue;
        }
        const uint32_t nBefore = m_units.GetSize();
        pUnit->Destroy();
        // If the unit already left the list, index i holds the next unit, which must not be
        // removed.
        if (m_units.GetSize() == nBefore)
            m_units.RemoveAt(i);
    }
    return true;
}

void CSwarm::SetTransform(const float4x3& m)
{
    m_mxTransform = m;
}

CSwarm* CSwarm::Clone() const
{
    // CreateEmpty picks the kind and CopyKindFrom fills it, so a derived kind has to override both
    // to be cloned whole.
    CSwarm* pCopy = CreateEmpty();
    pCopy->m_pOwner = m_pOwner;
    pCopy->CopyKindFrom(*this);
    return pCopy;
}

void CSwarm::CopyFrom(const CSwarm& other)
{
    m_sName = other.m_sName;
    // Set before the units are added, as an overriding AddUnit may place them by it.
    m_mxTransform = other.m_mxTransform;
    DestroyUnits();
    for (const CSwarmUnit* pUnit : other.m_units)
        AddUnit(pUnit->Clone());
    // Done last so that the flag reaches the new clones as well.
    SetEnabled(other.IsEnabled());
}

void CSwarm::SetEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
    for (uint32_t i = m_units.GetSize(); i-- > 0;)
        m_units[i]->SetEnabled(bEnabled);
}

void CSwarm::AddUnit(CSwarmUnit* pUnit)
{
    if (!pUnit)
        return;
    pUnit->m_pSwarm = this;
    m_units.Add(pUnit);
}

void CSwarm::RemoveUnit(CSwarmUnit* pUnit)
{
    for (uint32_t i = m_units.GetSize(); i-- > 0;) {
        if (m_units[i] != pUnit)
            continue;
        pUnit->m_pSwarm = nullptr;
        m_units.RemoveAt(i);
        return;
    }
}

void CSwarm::Release()
{
    // Leaving the list before deletion keeps the registry from holding a dead pointer.
    if (m_pOwner)
        m_pOwner->ForgetPlaced(this);
    DestroyUnits();
    delete this;
}

void CSwarm::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    // Only the name is recorded; a loaded swarm starts enabled, with the identity transform.
    RecordField(ar, m_sName, "m_sName");
}
