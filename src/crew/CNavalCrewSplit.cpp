// A vessel that breaks in two splits its crew: each half takes the teams
// of its parts, the people standing on it, the duties of its parts and
// half of the reserve; the old crew is left empty for the old vessel to end.
#include "crew/CNavalCrew.h"

#include "crew/CGroundController.h"
#include "crew/CHumanObject.h"
#include "crew/CPathMap.h"
#include "crew/CrewDuty.h"

#include "naval/CNavalObject.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"

#include <algorithm>

namespace {

constexpr const char* kAtEase = "at_ease";

// The part number comes in as a signed 64-bit value, so a team index of -1 and the full range of
// uint32_t both fit. Negative numbers are refused before the cast, which would otherwise turn -1
// into a huge unsigned value.
bool Holds(const std::vector<uint32_t>& parts, int64_t nPart)
{
    return nPart >= 0 && std::find(parts.begin(), parts.end(), uint64_t(nPart)) != parts.end();
}

// Every part the duty names lies in the set; a station duty names the team
// of its station (none when the team has no index), a duty without parts
// belongs everywhere.
bool DutyBelongs(const CrewDuty& duty, const std::vector<uint32_t>& parts)
{
    // Only the index of the station's team counts here; the duty's own part list is not looked at.
    // A duty without a station, or whose station has no team, ends up with index -1 and belongs to
    // neither half.
    if (duty.m_nKind == CrewDuty::kStation) {
        const CTeam* pTeam = duty.m_pStation ? duty.m_pStation->GetTeam() : nullptr;
        const int32_t nIndex = pTeam ? pTeam->GetTeamIndex() : -1;
        return nIndex >= 0 && Holds(parts, nIndex);
    }
    // An empty list falls through to true. Since MoveDuties asks about the first half before the
    // second, a duty without parts goes to the first.
    for (uint32_t dwPart : duty.m_parts)
        if (!Holds(parts, dwPart))
            return false;
    return true;
}

// Sends a living person the at-ease command; the dead are passed over so that no command reaches
// them.
void AtEase(CHumanObject& human)
{
    if (!human.IsDead())
        human.ForceCommand(StringA(kAtEase), 1);
}

} // namespace

// Splits with empty part lists and the threshold at z = 0. No team index is found in an empty
// list, so the teams are all let go and the duties that name a part or a station are dropped. The
// people are still shared out by where they stand, and duties without parts go to the first half.
void CNavalCrew::ShareWithHalves(CNavalObject& first, CNavalObject& second)
{
    Split(first, {}, second, {}, 0.0f);
}

INavalCrewDuties::HalfCrews CNavalCrew::SplitBetween(CNavalObject& first, const std::vector<uint32_t>& partsA,
                                                     CNavalObject& second, const std::vector<uint32_t>& partsB,
                                                     float fSplit)
{
    const auto [pA, pB] = Split(first, partsA, second, partsB, fSplit);
    return {pA, pB};
}

// Does the whole split in a fixed order: new crews, path map, settings, teams, people, duties,
// reserve, and last the state. m_pPathMap must not be null on entry. Afterwards this crew has no
// teams, duties or reserve numbers, and the caller gets both halves, already attached as children
// of their vessels.
std::pair<CNavalCrew*, CNavalCrew*> CNavalCrew::Split(CNavalObject& first, const std::vector<uint32_t>& partsA,
                                                      CNavalObject& second, const std::vector<uint32_t>& partsB,
                                                      float fSplit)
{
    CNavalCrew* pA = Clone();
    CNavalCrew* pB = Clone();
    first.AttachChild(pA);
    second.AttachChild(pB);
    m_fReservePercent = 0.0f;
    UpdateReserveDuties();
    pA->SetName(first.GetName());
    pB->SetName(second.GetName());
    // Nobody may still walk a route of the old map once it goes.
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)))
            if (auto* pGround = dynamic_cast<CGroundController*>(pHuman->GetGroundController()))
                pGround->Reset();
    // The map is cut at the same z as the people in MoveMembers, with the same comparison, so a
    // person and the nodes on his side of the cut go to the same half.
    auto maps = m_pPathMap->Split(fSplit);
    pA->m_pPathMap = std::move(maps.first);
    pB->m_pPathMap = std::move(maps.second);
    // The split has emptied the old map of its nodes. An empty map takes its place so that the
    // pointer stays usable; it has no valid node and so yields no route between nodes.
    m_pPathMap = std::make_unique<CPathMap>();
    for (CNavalCrew* pHalf : {pA, pB}) {
        pHalf->m_template = m_template;
        pHalf->m_sTemplate = m_sTemplate;
        pHalf->m_deathSamples = m_deathSamples;
        pHalf->m_splashSamples = m_splashSamples;
        // The halves abandon ship as the whole vessel would have.
        pHalf->m_fMinEvacTime = m_fMinEvacTime;
        pHalf->m_fMaxEvacTime = m_fMaxEvacTime;
        pHalf->m_fMinTeamEvacTime = m_fMinTeamEvacTime;
        pHalf->m_fMaxTeamEvacTime = m_fMaxTeamEvacTime;
    }
    PassToGlobalCrew();
    // Teams and people must move before the duties: both steps set each person's crew, and
    // MoveDuties compares that crew with the half a duty goes to in order to decide whether he
    // keeps it.
    MoveTeams(*pA, partsA, *pB, partsB);
    MoveMembers(*pA, first, *pB, second, fSplit);
    MoveDuties(*pA, partsA, *pB, partsB);
    // Integer division rounds down and the second half takes the remainder, so nobody is lost: 5
    // officers become 2 and 3, a single one goes to the second half.
    pA->m_nRemainOfficers = m_nRemainOfficers / 2;
    pA->m_nRemainPrivates = m_nRemainPrivates / 2;
    pB->m_nRemainOfficers = m_nRemainOfficers - pA->m_nRemainOfficers;
    pB->m_nRemainPrivates = m_nRemainPrivates - pA->m_nRemainPrivates;
    m_nRemainOfficers = 0;
    m_nRemainPrivates = 0;
    m_duties.clear();
    // The reserve list holds plain pointers to duties that by now belong to a half or are
    // destroyed, so it must not outlive the move.
    m_reserve.clear();
    m_teams.clear();
    m_occupancy.clear();
    m_free.clear();
    m_delayed.clear();
    // The state is set last, when both halves already have their map, teams, people and duties.
    pA->SetState(Now(), m_nState);
    pB->SetState(Now(), m_nState);
    return {pA, pB};
}

// Hands each team to the half that holds its index, together with the people in its slots. The
// list itself is not changed during the walk; Split clears it afterwards.
void CNavalCrew::MoveTeams(CNavalCrew& a, const std::vector<uint32_t>& partsA, CNavalCrew& b,
                           const std::vector<uint32_t>& partsB)
{
    for (CTeam* pTeam : m_teams) {
        if (!pTeam)
            continue;
        const int32_t nIndex = pTeam->GetTeamIndex();
        // The first half is asked first, so an index in both lists goes there. With parts {0, 2}
        // and {1}, team 2 goes to a, team 1 to b, and team 5 or a team with index -1 to neither.
        CNavalCrew* pTo = Holds(partsA, nIndex) ? &a : Holds(partsB, nIndex) ? &b : nullptr;
        if (!pTo) {
            // A team of neither half is left without a crew, not with this one.
            pTeam->ForgetCrew();
            pTeam->SetOwner(nullptr);
            continue;
        }
        pTo->m_teams.push_back(pTeam);
        pTeam->MoveToCrew(pTo, pTo);
        for (uint32_t i = 0; i < pTeam->GetSlotCount(); ++i)
            if (CTeamSlot* pSlot = pTeam->GetTeamSlot(i))
                if (CHumanObject* pMan = pSlot->GetOccupant())
                    pMan->SetCrew(pTo);
    }
}

// Moves one person from this crew to a half. He is taken off this crew's lists before his crew
// changes, and is listed as free in the new one only if he has no order.
void CNavalCrew::Adopt(CHumanObject& human, CNavalCrew& to, CNavalObject& half)
{
    Unlist(human);
    human.SetCrew(&to);
    if (!human.GetOrder())
        to.AddFreeHuman(human);
    // Each actor of the body is paired with each actor of the hull, so 2 and 3 actors make 6
    // ignored pairs. If either has no physics model, there is nothing to pair.
    CPhysModel* pBody = human.GetPhysModel();
    CPhysModel* pHull = half.GetPhysModel();
    // His body and the half he stands on no longer collide.
    if (pBody && pHull)
        for (uint32_t i = 0; i < pBody->GetActorCount(); ++i)
            for (uint32_t j = 0; j < pHull->GetActorCount(); ++j)
                PhysicsAPI::Instance().IgnorePair(pBody->GetActor(i), pHull->GetActor(j));
}

void CNavalCrew::MoveMembers(CNavalCrew& a, CNavalObject& first, CNavalCrew& b, CNavalObject& second, float fSplit)
{
    // The people are gathered first, so the walk over the children does not depend on what
    // adopting a person does to the child list.
    std::vector<CHumanObject*> people;
    for (uint32_t i = GetChildCount(); i-- > 0;)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)))
            people.push_back(pHuman);
    for (CHumanObject* pHuman : people) {
        // The comparison is strict: with a split at 0, a person at z = -3 goes to the second half
        // and one exactly at 0 to the first, as CPathMap::Split does with nodes.
        const bool bSecond = pHuman->GetLocalMatrix().Translation().z < fSplit;
        Adopt(*pHuman, bSecond ? b : a, bSecond ? second : first);
        // Someone under an order or hidden keeps what he is doing; only the visible and idle are
        // put at ease.
        if (!pHuman->GetOrder() && !pHuman->IsHidden())
            AtEase(*pHuman);
    }
}

void CNavalCrew::MoveDuties(CNavalCrew& a, const std::vector<uint32_t>& partsA, CNavalCrew& b,
                            const std::vector<uint32_t>& partsB)
{
    // Each duty leaves the list before it is judged, and the local unique_ptr owns it meanwhile,
    // so a duty that goes to neither half is destroyed at the end of its turn.
    while (!m_duties.empty()) {
        std::unique_ptr<CrewDuty> pDuty = std::move(m_duties.back());
        m_duties.pop_back();
        // A duty whose parts lie on both sides of the break belongs to neither half. With halves
        // {1, 2} and {4, 5}, a duty naming 1 and 4 fails both tests and is dropped.
        CNavalCrew* pTo = DutyBelongs(*pDuty, partsA) ? &a : DutyBelongs(*pDuty, partsB) ? &b : nullptr;
        CHumanObject* pHuman = pDuty->m_pHuman;
        if (!pTo) {
            // The man is cut loose before the duty is destroyed and then put at ease, so he is not
            // left acting on a duty that is gone.
            pDuty->CutHuman();
            if (pHuman)
                AtEase(*pHuman);
            continue;
        }
        const bool bReserve = pDuty->m_nKind == CrewDuty::kReserve;
        // After release the local pointer is null, so the rest of the turn works through pMoved.
        CrewDuty* pMoved = pDuty.release();
        pTo->AddDuty(pMoved);
        if (bReserve)
            pTo->m_reserve.push_back(pMoved);
        if (!pHuman)
            continue;
        // The duty went by its parts but the man by where he stood, so they may be in different
        // halves. Together, the duty starts its commands afresh; apart, it goes on without him and
        // he is put at ease.
        if (pHuman->GetCrew() == pTo) {
            pMoved->RestartCommands();
        } else {
            pMoved->CutHuman();
            AtEase(*pHuman);
        }
    }
}
