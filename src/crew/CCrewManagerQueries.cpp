// What scripts, the HUD and the carrier ask of a crew.
#include "crew/CCabinTeam.h"
#include "crew/CCrewManager.h"

#include "crew/CHumanObject.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CTeamSlot.h"
#include "crew/CrewDuty.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "platform/os/Random.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"

#include <algorithm>

namespace {

// Accepts null, so the result of a failed dynamic_cast can be passed straight in.
bool IsShownHuman(const CHumanObject* pHuman) { return pHuman && pHuman->IsVisible(); }

} // namespace

int32_t CCrewManager::GetRemainMembers() const
{
    // Widening the first term makes the whole sum 64-bit, so it cannot wrap before the clamp. For
    // example, 2,000,000,000 officers and 200,000,000 privates come back as 2,147,483,647.
    const int64_t n = int64_t(m_nRemainOfficers) + m_nRemainPrivates + GetChildCount();
    return int32_t(std::min<int64_t>(n, INT32_MAX));
}

int32_t CCrewManager::GetTotalMembers() const
{
    // Reads the template's figures alone, so neither the remaining counters nor the attached
    // children change the result.
    const int64_t n = int64_t(m_template.num_officers) + m_template.num_privates;
    return int32_t(std::min<int64_t>(n, INT32_MAX));
}

CTeam* CCrewManager::GetTeam(const StringA& sName) const
{
    // With duplicate names the earliest team in m_teams wins.
    for (CTeam* pTeam : m_teams)
        if (pTeam->GetTeamName() == sName)
            return pTeam;
    return nullptr;
}

std::vector<CHumanObject*> CCrewManager::GetVisibleHumans() const
{
    std::vector<CHumanObject*> humans;
    // Children that are not humans are passed over. The list keeps child order and holds plain
    // pointers, which give the caller no ownership.
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i));
        if (IsShownHuman(pHuman))
            humans.push_back(pHuman);
    }
    return humans;
}

CHumanObject* CCrewManager::GetNearestVisibleHuman() const
{
    // With no camera in the frame, distances are measured from a default float3 instead.
    const ICamera* pCamera = CurrentFrame().pCamera;
    const float3 vcEye = pCamera ? pCamera->GetEyePosition() : float3{};
    CHumanObject* pNearest = nullptr;
    // Also the search limit: a human at 1e8 units or farther is never picked.
    float fBest = 1e8f;
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i));
        if (!IsShownHuman(pHuman) || pHuman->IsInFocus())
            continue;
        const float fDistance = Length(pHuman->GetPosition() - vcEye);
        // The strict comparison keeps the earlier child on a tie: distances 12, 7, 7 give the
        // second child.
        if (fDistance < fBest) {
            fBest = fDistance;
            pNearest = pHuman;
        }
    }
    return pNearest;
}

CHumanObject* CCrewManager::GetRandomVisibleHuman() const
{
    // Makes at most n draws, and the same child can come up repeatedly. With 3 children, draws of
    // 4, 7 and 1 all land on index 1. With no children the loop is skipped, so there is no
    // division by zero.
    const uint32_t n = GetChildCount();
    CAbstract3DObject* pLast = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        pLast = GetChild(uint32_t(os::Random::Next()) % n);
        auto* pHuman = dynamic_cast<CHumanObject*>(pLast);
        if (pHuman && !pHuman->IsDead() && !pHuman->IsInFocus() && pHuman->IsVisible())
            return pHuman;
    }
    // When no draw passed the checks, the last one is returned without them, so it may be dead,
    // hidden or in focus. The result is null if that child is no human or the crew has no
    // children.
    return dynamic_cast<CHumanObject*>(pLast);
}

CTeamSlot* CCrewManager::GetSpeakingGunSlot(uint32_t dwVoice) const
{
    for (CTeam* pTeam : m_teams) {
        CMachineGunTeam* pGuns = pTeam->AsMachineGunTeam();
        // Each lookup passes null on to the next, so one test of pSocket covers a team without
        // guns, without a weapon or with another kind of parent.
        CWeaponObject* pWeapon = pGuns ? pGuns->GetWeapon() : nullptr;
        const auto* pSocket = pWeapon ? dynamic_cast<const CNavalWeaponSocket*>(pWeapon->GetParent()) : nullptr;
        if (!pSocket || pSocket->GetSpeechPerson() != dwVoice)
            continue;
        // If no slot of a matching team can speak, the search goes on with the next team.
        for (uint32_t i = 0; i < pGuns->GetSlotCount(); ++i)
            if (CTeamSlot* pSlot = pGuns->GetTeamSlot(i); pSlot && pSlot->CanSpeak())
                return pSlot;
    }
    return nullptr;
}

CTeamSlot* CCrewManager::GetCapmateSlot() const
{
    for (CTeam* pTeam : m_teams) {
        CCabinTeam* pCabin = pTeam->AsCabinTeam();
        if (!pCabin)
            continue;
        // The first slot able to speak wins, in team order and then slot order.
        for (uint32_t i = 0; i < pCabin->GetSlotCount(); ++i)
            if (CTeamSlot* pSlot = pCabin->GetTeamSlot(i); pSlot && pSlot->CanSpeak())
                return pSlot;
    }
    return nullptr;
}

CHumanObject* CCrewManager::FindHumanById(int32_t nId) const
{
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)); pHuman && pHuman->GetHumanId() == nId)
            return pHuman;
    return nullptr;
}

CrewDuty* CCrewManager::FindDutyById(int32_t nId) const
{
    // The duty stays owned by m_duties, so the returned pointer is good only while its entry
    // remains there.
    for (const std::unique_ptr<CrewDuty>& pDuty : m_duties)
        if (pDuty->m_nId == nId)
            return pDuty.get();
    return nullptr;
}

// ---- what the carrier asks ---------------------------------------------------------------

uint32_t CCrewManager::GetMemberCount() const { return uint32_t(GetRemainMembers()); }

uint32_t CCrewManager::GetPositionCount() const
{
    // Counts filled and empty stations alike.
    return uint32_t(std::count_if(m_duties.begin(), m_duties.end(),
                                  [](const std::unique_ptr<CrewDuty>& p) { return p->m_nKind == CrewDuty::kStation; }));
}

float CCrewManager::GetPresentRatio() const
{
    const uint32_t nPositions = GetPositionCount();
    // Avoids dividing by zero; a crew without stations reports 0, not 1.
    if (nPositions == 0)
        return 0.0f;
    // Applies the same kind test as GetPositionCount, which keeps the ratio between 0 and 1: three
    // manned stations out of four give 0.75.
    const auto nPresent = std::count_if(m_duties.begin(), m_duties.end(), [](const std::unique_ptr<CrewDuty>& p) {
        return p->m_nKind == CrewDuty::kStation && p->m_pHuman;
    });
    return float(nPresent) / float(nPositions);
}

bool CCrewManager::IsReady() const
{
    // A station duty with no station object does not hold the crew back, and neither does a
    // missing human. With no duties the answer is true.
    for (const std::unique_ptr<CrewDuty>& pDuty : m_duties)
        if (pDuty->m_nKind == CrewDuty::kStation && pDuty->m_pStation && !pDuty->m_pStation->IsReady())
            return false;
    return true;
}
