/*
 * Adds to the crew manager what a vessel does to its people. Gun teams are hidden or brought up by
 * weapon class, each class with a flag that is saved with the crew. Switching the whole crew is
 * decided on the server, a client only sending the request. Blasts and collisions are turned into
 * HUMAN_HIT records, one for each person reached, and all of them pass through HitMember, which
 * hands them to the person's active controller.
 */
#include "crew/CNavalCrew.h"

#include "crew/CBattleshipCrew.h"
#include "crew/CBoatCrew.h"
#include "crew/CHumanAIController.h"
#include "crew/CHumanObject.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CrewMessages.h"
#include "crew/HUMAN_HIT.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/State.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "platform/net/BitStream.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponObject.h"

#include <algorithm>
#include <cmath>

const char CNavalCrew::TYPEID[] = "CNavalCrew::TYPEID";

namespace {

// Shared by all crews and not owned, so the settings must outlive their use here.
const GameSettings::sGame* s_pCrewSettings = nullptr;

// The gun class of a gun team's weapon; rocket launchers count as flak and
// as heavy guns.
const CWeaponObject* TeamWeapon(const CTeam& team)
{
    // AsMachineGunTeam is not const, hence the cast; the team is only read. A team without a
    // weapon belongs to no gun class.
    auto* pGuns = const_cast<CTeam&>(team).AsMachineGunTeam();
    return pGuns ? pGuns->GetWeapon() : nullptr;
}
bool IsLightTeam(const CTeam& team)
{
    const CWeaponObject* p = TeamWeapon(team);
    return p && p->isLightGun();
}
bool IsFlakTeam(const CTeam& team)
{
    const CWeaponObject* p = TeamWeapon(team);
    // Rocket launchers answer to the flak and the heavy switch alike, so the later call decides:
    // hiding flak and then raising heavy guns brings launcher crews up while the flak flag still
    // says hidden.
    return p && (p->isFlakGun() || p->isRocketLauncher());
}
bool IsHeavyTeam(const CTeam& team)
{
    const CWeaponObject* p = TeamWeapon(team);
    return p && (p->isHeavyGun() || p->isRocketLauncher());
}

template <class Crew>
EdaxStruct* MakeCrew(CNavalObject&)
{
    // The vessel argument is unused but belongs to the signature that RegisterItem takes.
    return new Crew();
}

} // namespace

void CNavalCrew::RegisterKinds()
{
    CNavalObject::RegisterItem("naval_crew", &MakeCrew<CNavalCrew>);
    CNavalObject::RegisterItem("boat_crew", &MakeCrew<CBoatCrew>);
    CNavalObject::RegisterItem("battleship_crew", &MakeCrew<CBattleshipCrew>);
}

void CNavalCrew::SetGameSettings(const GameSettings::sGame* pSettings) noexcept { s_pCrewSettings = pSettings; }

CNavalCrew::CNavalCrew() : m_fCreationTime(Now())
{
    m_pTypeId = TYPEID;
    m_nState = kPeace;
    m_fNextDistribution = -1.0f;
}

CNavalCrew::~CNavalCrew() = default;

// Null when the crew has no parent or its parent is no vessel, so callers must check.
CNavalObject* CNavalCrew::GetCrewVessel() const { return dynamic_cast<CNavalObject*>(GetParent()); }

bool CNavalCrew::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCrewManager::TransferState(pState))
        return false;
    pState->TransferInt("m_stateCNavalCrew", &m_nState);
    // TransferInt works on a signed int, so the flags travel through a copy that is written back
    // afterwards; without that a load would lose them.
    auto nFlags = int32_t(m_stateFlags);
    pState->TransferInt("m_stateFlags", &nFlags);
    m_stateFlags = uint32_t(nFlags);
    pState->TransferInt("m_bHiddenFlakGunners", &m_bHiddenFlakGunners);
    pState->TransferInt("m_bHiddenLightGunners", &m_bHiddenLightGunners);
    pState->TransferInt("m_bHiddenHeavyGunners", &m_bHiddenHeavyGunners);
    return true;
}

// Nothing is copied, neither members nor hidden flags. A derived crew has to override this to be
// cloned as its own kind.
CNavalCrew* CNavalCrew::Clone() const { return new CNavalCrew(); }

// ---- gunners -----------------------------------------------------------------------------

void CNavalCrew::HideGunClass(bool (*pfnOfClass)(const CTeam&), bool bHide)
{
    // The callers set their flag whether or not a team matched, so a vessel without flak guns
    // still needs HideFlakGunners(true) before AreAllGunnersHidden can hold.
    for (CTeam* pTeam : m_teams) {
        if (!pTeam || !pfnOfClass(*pTeam))
            continue;
        if (bHide)
            pTeam->Hide(0.0f, kGunnerHideDelay);
        else
            pTeam->Unhide();
    }
}

void CNavalCrew::HideLightGunners(bool bHide)
{
    HideGunClass(&IsLightTeam, bHide);
    m_bHiddenLightGunners = bHide ? 1 : 0;
}

void CNavalCrew::HideFlakGunners(bool bHide)
{
    HideGunClass(&IsFlakTeam, bHide);
    m_bHiddenFlakGunners = bHide ? 1 : 0;
}

void CNavalCrew::HideHeavyGunners(bool bHide)
{
    HideGunClass(&IsHeavyTeam, bHide);
    m_bHiddenHeavyGunners = bHide ? 1 : 0;
}

bool CNavalCrew::IsAllHidden() const
{
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<const CHumanObject*>(GetChild(i)))
            if (pHuman->IsPrivate() && !pHuman->IsHidden() && !pHuman->IsDead())
                return false;
    // Also reached by a crew with no privates or only dead ones.
    return true;
}

void CNavalCrew::HandleNetMessage(uint8_t nKind, net::BitStream& in)
{
    CCrewManager::HandleNetMessage(nKind, in);
    // A client ignores the request; acting on it would make SwitchPeoples send it out again.
    if (nKind == CrewNet::kSwitchPeoples && !IsNetClient())
        SwitchPeoples();
}

bool CNavalCrew::AskServerToSwitch() const
{
    if (!IsNetClient())
        return false;
    // A client's crew follows its server's: it only asks.
    const INavalSyncObject* pReplica = GetNetReplica();
    const CNavalObject* pVessel = GetCrewVessel();
    if (pReplica && pReplica->HasNetworkId() && pVessel && pVessel->IsNetworkCopy())
        Send(CrewNet::kSwitchPeoples, net::BitStream(), true);
    // True even when nothing could be sent, because a client must not switch its people by itself
    // in either case.
    return true;
}

void CNavalCrew::SwitchPeoples()
{
    if (AskServerToSwitch())
        return;
    // A toggle: a hidden crew comes up, and one in any other state, peace included, goes down.
    SetHidden(m_nState != kHidden);
}

// ---- what the vessel does to its people ---------------------------------------------------

void CNavalCrew::HitMember(CHumanObject& human, const HUMAN_HIT& hit)
{
    if (human.IsHidden() || human.IsDead())
        return;
    // The controller takes a pointer it may write through, so it gets a copy and the caller's
    // record stays unchanged. A person without an active controller takes no hit.
    HUMAN_HIT judged = hit;
    if (CHumanAIController* pController = human.GetActiveController())
        pController->OnHit(&judged);
}

void CNavalCrew::KnockDown(CHumanObject& human, const float3& vcDirection)
{
    HUMAN_HIT hit;
    hit.type = 4;
    hit.position = human.GetPosition();
    hit.vector = vcDirection;
    hit.time = Now();
    HitMember(human, hit);
}

void CNavalCrew::PushMembers(const float3& vcPoint, float fRadius)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    // The limit is 300 squared: a blast 250 from the eye gives 62500 and is near, one at 301 gives
    // 90601 and is far. Without a camera all blasts are far.
    const bool bNear = pCamera && LengthSq(pCamera->GetEyePosition() - vcPoint) <= kNearBlastSq;
    // Without settings both values are 0: people in range are still hit, but with no lift and no
    // force.
    const float fMaxUp = s_pCrewSettings ? s_pCrewSettings->RagdollOnExplosionMaxUp : 0.0f;
    const float fMul = s_pCrewSettings ? s_pCrewSettings->RagdollOnExplosionMul : 0.0f;
    // A hit may end a member (and his place among the children): the
    // people are taken first.
    std::vector<CHumanObject*> hit;
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)); pHuman && !pHuman->IsHidden())
            hit.push_back(pHuman);
    for (CHumanObject* pHuman : hit) {
        const float3 vcAt = pHuman->GetPosition();
        const float3 d = vcAt - vcPoint;
        const float fDistance = Length(d);
        // Written as a negation so that a distance that is not a number is skipped too. A radius
        // of 0 reaches nobody, which keeps it out of the division below.
        if (!(fDistance < fRadius))
            continue;
        HUMAN_HIT blast;
        blast.type = bNear ? kNearBlastHit : kFarBlastHit;
        blast.position = vcAt;
        // A person exactly at the blast point has no direction away from it; the zero vector
        // avoids dividing by 0 and leaves only the lift.
        blast.vector = fDistance > 0.0f ? d * (1.0f / fDistance) : float3{};
        // Tilts the push upwards, up to the settings' limit. An offset of (3, 0, 4) becomes (0.6,
        // 0, 0.8), and its y then rises to 1 or to the limit if that is lower.
        blast.vector.y = std::min(blast.vector.y + 1.0f, fMaxUp);
        // Falls off linearly from the full multiplier at the centre to 0 at the edge: at 5 of a
        // radius of 20 it is 0.75 of it.
        blast.force = (1.0f - fDistance / fRadius) * fMul;
        blast.time = Now();
        HitMember(*pHuman, blast);
    }
}

void CNavalCrew::ShakeMembers(const float3& vcJolt)
{
    const float fLengthSq = LengthSq(vcJolt);
    // The squared limit of 60000 is a jolt of about 245. Passing it also guarantees a length above
    // 0 for the division that follows.
    if (Now() - m_fCreationTime < kSettleTime || !(fLengthSq >= kMinJoltSq))
        return;
    const float3 n = vcJolt * (1.0f / std::sqrt(fLengthSq));
    // People fall against the jolt and upwards, its own vertical part being dropped: (300, 0, 0)
    // throws along (-0.71, 0.71, 0).
    const float3 vcThrow = Normalize(float3{-n.x, 1.0f, -n.z});
    // Collected first for the same reason as in PushMembers: a hit may change the children while
    // they are being walked.
    std::vector<CHumanObject*> people;
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)))
            people.push_back(pHuman);
    for (CHumanObject* pHuman : people)
        if (os::Random::Next() % 2 == 0 && !pHuman->IsHidden())
            KnockDown(*pHuman, vcThrow);
}

void CNavalCrew::ListMembersForAttack(std::vector<CAbstractInteractiveObject*>& out) const
{
    // The child count is the most this call can add. Entries already in the list are kept, and the
    // vector grows further by itself if they need the room.
    out.reserve(std::max<size_t>(out.capacity(), GetChildCount()));
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)); pHuman && !pHuman->IsHidden() && !pHuman->IsDead())
            out.push_back(pHuman);
}
