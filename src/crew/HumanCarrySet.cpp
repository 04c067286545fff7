/*
 * Sets the physics capsules of carried people just before each physics step, using the matrices
 * last stored in their entries. GetCarrySet creates the one set and connects OnPhysicsStep to the
 * pre-step signal. Lookup, insertion and removal all rely on the entries staying sorted by the
 * person's address.
 */
#include "crew/HumanCarrySet.h"

#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"

#include <sigc++/functors/mem_fun.h>

#include <algorithm>

namespace {

CarrySet* s_pCarrySet = nullptr;
// Room for a crowded mission before the array first grows.
constexpr size_t kCarryInitialRoom = 256;

// std::less orders pointers to unrelated objects, which the built-in comparison does not promise.
// The key is compared only as an address.
bool CarryKeyLess(const HUMAN_CARRY_ENTRY& entry, const CHumanObject* pKey)
{
    return std::less<const CHumanObject*>()(entry.pKey, pKey);
}

} // namespace

CarrySet::CarrySet()
{
    m_entries.reserve(kCarryInitialRoom);
}

CarrySet::~CarrySet()
{
    // The slot is bound to this object, so a connection left open would call into a deleted set.
    m_step.disconnect();
}

CarrySet& CarrySet::GetCarrySet()
{
    if (!s_pCarrySet)
        s_pCarrySet = new CarrySet();
    // A physics system made anew (a mission reloaded) gets the set tied again.
    if (!s_pCarrySet->m_step.connected())
        s_pCarrySet->m_step =
            PhysicsAPI::Instance().m_sigPreStep.connect(sigc::mem_fun(*s_pCarrySet, &CarrySet::OnPhysicsStep));
    return *s_pCarrySet;
}

CarrySet* CarrySet::GetIfAny() noexcept
{
    return s_pCarrySet;
}

void CarrySet::Destroy()
{
    delete s_pCarrySet;
    s_pCarrySet = nullptr;
}

// The pointer holds only until the next insertion or removal, which may move the entries.
HUMAN_CARRY_ENTRY* CarrySet::Find(const CHumanObject* pHuman) noexcept
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), pHuman, CarryKeyLess);
    return it != m_entries.end() && it->pKey == pHuman ? &*it : nullptr;
}

HUMAN_CARRY_ENTRY& CarrySet::FindOrInsert(const CHumanObject* pHuman)
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), pHuman, CarryKeyLess);
    if (it != m_entries.end() && it->pKey == pHuman)
        return *it;
    // A new entry has a null actor, so physics steps pass over it until it is filled in.
    HUMAN_CARRY_ENTRY entry;
    entry.pKey = pHuman;
    return *m_entries.insert(it, entry);
}

void CarrySet::Remove(const CHumanObject* pHuman) noexcept
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), pHuman, CarryKeyLess);
    if (it != m_entries.end() && it->pKey == pHuman)
        m_entries.erase(it);
}

// Entries hold bare pointers, so each must be removed or updated before its actor or carrier goes
// away.
void CarrySet::OnPhysicsStep(float fStep)
{
    (void)fStep;
    for (const HUMAN_CARRY_ENTRY& entry : m_entries)
        PlaceCarriedCapsule(entry.pCarrier, entry.mxLocal, entry.mxHips, entry.mxWorld, entry.pActiveMesh,
                            entry.pFpMesh, entry.pActor);
}

void CarrySet::PlaceCarriedCapsule(const float4x3* pCarrier, const float4x3& mxLocal, const float4x3& mxHips,
                                   const float4x3& mxWorld, const CHumanMesh* pActiveMesh,
                                   const CHumanMesh* pFpMesh, CPhysActor* pActor)
{
    if (!pActor)
        return;
    // Seen through his own eyes he stands where his world matrix says; on a
    // deck he rides the carrier as it is at this step.
    if (pCarrier && !(pFpMesh && pActiveMesh == pFpMesh)) {
        pActor->SetGlobalPose(mxHips * mxLocal * *pCarrier);
        return;
    }
    float4x3 mx = mxHips * mxWorld;
    // The world matrix is relative to the frame's origin, while the capsule needs absolute
    // coordinates: x = 3 with an origin at 5000 becomes 5003.
    mx.SetTranslation(mx.Translation() + CurrentFrame().vcOrigin);
    pActor->SetGlobalPose(mx);
}
