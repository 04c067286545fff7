// The saved state of a steering control: its fields under their own names,
// then the referenced ships, the excluded obstacles and the route as counted
// lists. Object references travel as world ids.
#include "ai/CNavalBaseControl.h"
#include "ai/NavalAIAccess.h"

#include "core/LoadedValues.h"
#include "core/State.h"
#include "core/StringA.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>

namespace NAI {

namespace {

using SaveLoadSystem::State;

constexpr const char* kSaveLog = "AI\\NavalControl";

// More ids than any mission holds objects: a larger count in a state is
// damage, and restoring it would only exhaust memory.
constexpr uint32_t kMaxSavedIds = 4096;

// One loop serves both directions: saving copies each id out of the list, loading writes the
// transferred id into it. The element key holds a literal [i] followed by the index, so
// "m_dRefControlsID[i]%d" gives m_dRefControlsID[i]0, then m_dRefControlsID[i]1.
void TransferIdList(State& state, const char* pszCountKey, const char* pszElementKey, ARRAY<uint32_t>& ids)
{
    uint32_t dwCount = ids.GetSize();
    state.TransferDword(pszCountKey, &dwCount);
    if (state.GetDirection() == State::Load) {
        // The limit has to come before SetSize. A loaded count of 5000 becomes 4096, and the ids
        // beyond that are not read. The list gets its full size here because the loop assigns by
        // index and does not append.
        dwCount = std::min(dwCount, kMaxSavedIds);
        ids.SetSize(dwCount);
    }
    for (uint32_t i = 0; i < dwCount; ++i) {
        uint32_t dwId = 0;
        if (state.GetDirection() == State::Save)
            dwId = ids[i];
        state.TransferDword(FormatString(pszElementKey, int(i)), &dwId);
        ids[i] = dwId;
    }
}

// Unlike the id lists, a loaded route is built by appending, and the count itself is not cut. The
// node limit is tested inside the loop instead.
void TransferWayNodes(State& state, ARRAY<WayNode>& nodes)
{
    uint32_t dwCount = nodes.GetSize();
    state.TransferDword("( DWORD& )iWayPointCount", &dwCount);
    const bool bLoad = state.GetDirection() == State::Load;
    // The old route must go first, or the loaded nodes would be appended behind it and count
    // towards kMaxWayNodes.
    if (bLoad)
        nodes.SetSize(0);
    for (uint32_t i = 0; i < dwCount; ++i) {
        // Ends the loop once the route is full, so a damaged count can neither grow the list past
        // kMaxWayNodes nor keep the loop running.
        if (bLoad && nodes.GetSize() >= kMaxWayNodes)
            break;
        // Loading starts from a default node. Saving works on a copy, so the transfers below never
        // write into the live route.
        WayNode node = bLoad ? WayNode() : nodes[i];
        // The state is signed but travels as a dword, hence the detour through an unsigned local:
        // -1 goes out as 0xFFFFFFFF and is turned back into -1.
        auto eState = static_cast<uint32_t>(node.m_eState);
        state.TransferDword(FormatString("tWayNode.m_eState%d", int(i)), &eState);
        node.m_eState = static_cast<int32_t>(eState);
        state.TransferFloat(FormatString("tWayNode.m_fMaxError%d", int(i)), &node.m_fMaxError);
        state.TransferFloat(FormatString("tWayNode.m_fTime%d", int(i)), &node.m_fTime);
        state.TransferFloat3(FormatString("tWayNode.m_vDirection%d", int(i)), &node.m_vDirection);
        state.TransferFloat3(FormatString("tWayNode.m_vPosition%d", int(i)), &node.m_vPosition);
        if (bLoad)
            nodes.Add(node);
    }
}

} // namespace

// The same calls run for saving and loading; the direction inside the state decides which way the
// values go. Only ids pass through here, not pointers, so PrepareSave must have filled the id
// lists before a save, and ResolveAfterLoad must run after a load to turn them back into
// references. A null state counts as success and changes nothing.
bool CNavalBaseControl::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    State& s = *pState;
    s.TransferFloat("m_fMaximumMoveRotationAngle", &m_fMaximumMoveRotationAngle);
    s.TransferFloat3("m_vResultTargetDirection", &m_vResultTargetDirection);
    s.TransferFloat("m_fResultTargetSpeed", &m_fResultTargetSpeed);
    s.TransferBool("m_bEnabled", &m_bEnabled);
    s.TransferFloat("m_fCurrMaximumSpeed", &m_fCurrMaximumSpeed);
    s.TransferFloat("m_fMaximumSpeed", &m_fMaximumSpeed);
    s.TransferFloat("m_fNeededSpeed", &m_fNeededSpeed);
    s.TransferFloat3("m_vObstaclesInfluence", &m_vObstaclesInfluence);
    s.TransferFloat("m_fGlobalObstaclesPassDistance", &m_fGlobalObstaclesPassDistance);
    s.TransferFloat("m_fPowerEngineLeft", &m_fPowerEngineLeft);
    s.TransferFloat("m_fPowerEngineRight", &m_fPowerEngineRight);
    s.TransferFloat("m_fRuddersAngle", &m_fRuddersAngle);
    s.TransferFloat("m_fRuddersSensebility", &m_fRuddersSensebility);
    auto eMoveType = static_cast<uint32_t>(m_eMoveType);
    s.TransferDword("( DWORD& )m_eMoveType", &eMoveType);
    m_eMoveType = static_cast<int32_t>(eMoveType);
    s.TransferBool("m_bReversMode", &m_bReversMode);
    s.TransferFloat("m_fRotatingTimeLast", &m_fRotatingTimeLast);
    s.TransferFloat("m_fGivingWayHisterTime", &m_fGivingWayHisterTime);
    s.TransferFloat("m_fGivingWayTimer", &m_fGivingWayTimer);
    s.TransferFloat3("m_vWaitingDir", &m_vWaitingDir);
    s.TransferBool("m_bReversEnable", &m_bReversEnable);
    s.TransferFloat("m_fRotatingHisterTime", &m_fRotatingHisterTime);
    s.TransferBool("m_bExactDirectionMoveMode", &m_bExactDirectionMoveMode);
    s.TransferFloat("m_fSnakeStrength", &m_fSnakeStrength);
    s.TransferFloat("m_fSnakePhase", &m_fSnakePhase);
    s.TransferBool("m_bSnakeMode", &m_bSnakeMode);
    s.TransferFloat("m_fMaxRuddersDeviation", &m_fMaxRuddersDeviation);
    s.TransferFloat("m_fCourseCheckTime", &m_fCourseCheckTime);
    s.TransferFloat("m_fCourseRefreshTime", &m_fCourseRefreshTime);
    s.TransferFloat("m_fLandDangerEstimateTime", &m_fLandDangerEstimateTime);
    s.TransferBool("m_bControlLocked", &m_bControlLocked);
    s.TransferFloat("m_fNavalMaximumSpeed", &m_fNavalMaximumSpeed);
    s.TransferBool("m_bNavalMaximumSpeedInited", &m_bNavalMaximumSpeedInited);
    s.TransferFloat("m_fEnemyAvoidingDist", &m_fEnemyAvoidingDist);
    // One key per object type, with the index appended to the literal [i]. The number of entries
    // is not stored, so it follows kObjectTypeCount.
    for (uint32_t i = 0; i < kObjectTypeCount; ++i)
        s.TransferFloat(FormatString("m_fEnemyAvoidDistanceTable[i]%d", int(i)), &m_fEnemyAvoidDistanceTable[i]);
    TransferIdList(s, "( DWORD& )iRefControlsCount", "m_dRefControlsID[i]%d", m_dRefControlsID);
    TransferIdList(s, "( DWORD& )iExcludeObstaclesCount", "m_dExcludedObstaclesID[i]%d", m_dExcludedObstaclesID);
    TransferIdList(s, "( DWORD& )iMissionExcludeObstaclesCount", "m_dMissionExcludedObstaclesID[i]%d",
                   m_dMissionExcludedObstaclesID);
    TransferWayNodes(s, m_dWayNodes);
    // Runs last because the checks cover the route as well as the plain fields. A save skips them
    // and leaves the live values alone.
    if (s.GetDirection() == State::Load)
        CheckLoadedSteering();
    return true;
}

// Passes the loaded values that steering depends on through the range and finite-number checks,
// each with a fallback and the key to report. Speeds have a lower bound of zero, while engine
// power, rudder angle and needed speed may be negative and only have to be finite.
void CNavalBaseControl::CheckLoadedSteering()
{
    using namespace loadedvalues;
    constexpr const char* kSource = kSaveLog;
    InRange(m_eMoveType, kMoveNormal, kMoveArrived, kMoveNormal, kSource, "m_eMoveType");
    AtLeast(m_fMaximumSpeed, 0.0f, 0.0f, kSource, "m_fMaximumSpeed");
    // The maximum speed just checked serves as the fallback here, so the line above has to come
    // first.
    AtLeast(m_fCurrMaximumSpeed, 0.0f, m_fMaximumSpeed, kSource, "m_fCurrMaximumSpeed");
    AtLeast(m_fNavalMaximumSpeed, 0.0f, 0.0f, kSource, "m_fNavalMaximumSpeed");
    Finite(m_fNeededSpeed, 0.0f, kSource, "m_fNeededSpeed");
    Finite(m_fResultTargetSpeed, 0.0f, kSource, "m_fResultTargetSpeed");
    Finite(m_fPowerEngineLeft, 0.0f, kSource, "m_fPowerEngineLeft");
    Finite(m_fPowerEngineRight, 0.0f, kSource, "m_fPowerEngineRight");
    Finite(m_fRuddersAngle, 0.0f, kSource, "m_fRuddersAngle");
    Finite(m_vResultTargetDirection, float3{}, kSource, "m_vResultTargetDirection");
    Finite(m_vObstaclesInfluence, float3{}, kSource, "m_vObstaclesInfluence");
    for (WayNode& node : m_dWayNodes) {
        Finite(node.m_vPosition, float3{}, kSource, "tWayNode.m_vPosition");
        Finite(node.m_vDirection, float3{}, kSource, "tWayNode.m_vDirection");
    }
}

// Rebuilds the three id lists from the live pointers; without this call a save would write
// whatever ids the lists held before. A control is recorded by the id of the ship that owns it.
bool CNavalBaseControl::PrepareSave()
{
    m_dRefControlsID.SetSize(m_dRefControls.GetSize());
    for (uint32_t i = 0; i < m_dRefControls.GetSize(); ++i) {
        CNavalBaseControl* pControl = m_dRefControls[i];
        // An empty slot is written as 0 and not skipped, so that each id keeps the index of its
        // reference. A group relies on this, as its member states are matched to the references by
        // index.
        m_dRefControlsID[i] = pControl ? GetWorldObjectId(pControl->GetOwner()) : 0;
    }
    const auto ids = [](const ARRAY<CAbstractInteractiveObject*>& objects, ARRAY<uint32_t>& out) {
        out.SetSize(objects.GetSize());
        for (uint32_t i = 0; i < objects.GetSize(); ++i)
            out[i] = GetWorldObjectId(objects[i]);
    };
    ids(m_dExcludedObstacles, m_dExcludedObstaclesID);
    ids(m_dMissionExcludedObstacles, m_dMissionExcludedObstaclesID);
    return true;
}

// The reverse of PrepareSave. The ships must already be registered in the world and have their AI,
// with its leader status in place, or the references come out null.
bool CNavalBaseControl::ResolveAfterLoad()
{
    m_dRefControls.SetSize(m_dRefControlsID.GetSize());
    for (uint32_t i = 0; i < m_dRefControlsID.GetSize(); ++i) {
        auto* pShip = dynamic_cast<CNavalObject*>(FindWorldObjectById(m_dRefControlsID[i]));
        // Either cast may fail, for an object that is no ship or an AI without this interface. The
        // reference then stays null.
        const auto* pAI = pShip ? dynamic_cast<const INavalAIAccess*>(pShip->GetAI()) : nullptr;
        CNavalBaseControl* pControl = nullptr;
        // The id names only the ship, but its AI can offer two controls. The status decides: a
        // leader is referenced through its group control, another ship through its single control.
        if (pAI)
            pControl = pAI->GetStatus() == INavalAIAccess::kStatusLeader ? pAI->GetGroupControl()
                                                                         : pAI->GetSingleControl();
        // Stored even when null, so the list keeps its length and order. Users of the list
        // therefore have to expect null entries.
        m_dRefControls[i] = pControl;
    }
    const auto objects = [](const ARRAY<uint32_t>& ids, ARRAY<CAbstractInteractiveObject*>& out) {
        out.SetSize(ids.GetSize());
        for (uint32_t i = 0; i < ids.GetSize(); ++i)
            out[i] = FindWorldObjectById(ids[i]);
    };
    objects(m_dExcludedObstaclesID, m_dExcludedObstacles);
    objects(m_dMissionExcludedObstaclesID, m_dMissionExcludedObstacles);
    return true;
}

} // namespace NAI
