// The saved state of a group control: the steering control's keys, then the
// formation fields, the stations, the custom points and the member states
// as counted lists. Members themselves travel as the referenced controls.
#include "ai/CNavalBaseGroupControl.h"
#include "ai/StateTransfer.h"

#include "core/State.h"
#include "core/StringA.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

using SaveLoadSystem::State;

bool IsFiniteVector3(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A damaged vector read back leaves the value as it was.
void TransferGroupFloat3(State& state, const StringA& sKey, float3& v)
{
    // The copy starts from the present value, so one call serves both directions: saving writes it
    // out, loading puts the stored vector in the copy first, where it can be checked.
    float3 read = v;
    state.TransferFloat3(sKey, &read);
    if (IsFiniteVector3(read))
        v = read;
}

// Saving and loading take separate paths here. On loading the matrix is taken whole or not at all:
// a missing key or one row that is not finite leaves m as it was.
void TransferGroupMatrix(State& state, const char* pszKey, float4x3& m)
{
    if (state.GetDirection() == State::Save) {
        state.SetMatrix(pszKey, m);
        return;
    }
    float4x3 read;
    if (!state.GetMatrix(pszKey, read))
        return;
    // The rows are checked before the assignment, so m is never left half replaced.
    for (int r = 0; r < 4; ++r)
        if (!IsFiniteVector3(read.Row(r)))
            return;
    m = read;
}

// An enum stored as its 32-bit value.
template <class E>
void TransferGroupEnum(State& state, const char* pszKey, E& e)
{
    // The value goes through a local of the stored width, so the enum itself may have another
    // size. The way back passes through a signed type: -1 is stored as 0xFFFFFFFF and returns as
    // -1.
    auto dw = static_cast<uint32_t>(e);
    state.TransferDword(pszKey, &dw);
    e = static_cast<E>(static_cast<int32_t>(dw));
}

// The count of a list; on loading at most a group's worth.
uint32_t TransferGroupCount(State& state, const char* pszKey, uint32_t dwCount)
{
    state.TransferDword(pszKey, &dwCount);
    return state.GetDirection() == State::Load ? std::min(dwCount, kMaxGroupMembers) : dwCount;
}

// The station's number is part of each key, so station 2 reads and writes "tNode.m_iNavalIndex2".
// Changing a key's text would cut the link to states already saved.
void TransferFormationNode(State& state, int i, FormationNode& node)
{
    TransferGroupFloat3(state, FormatString("tNode.m_vLocalPosition%d", i), node.m_vLocalPosition);
    TransferGroupFloat3(state, FormatString("tNode.m_vLocalDirection%d", i), node.m_vLocalDirection);
    state.TransferInt(FormatString("tNode.m_iNavalIndex%d", i), &node.m_iNavalIndex);
    state.TransferInt(FormatString("tNode.m_iNavalPrioritet%d", i), &node.m_iNavalPrioritet);
    state.TransferBool(FormatString("tNode.m_bFlagmanPlace%d", i), &node.m_bFlagmanPlace);
    state.TransferBool(FormatString("tNode.m_bTransportPlace%d", i), &node.m_bTransportPlace);
}

} // namespace

// One body serves saving and loading. The base control's keys come first, then the single fields,
// then three lists, each with its count ahead of its entries because the count drives the loop.
// The pointer is checked only after the base call, so the base receives a null state as well.
bool CNavalBaseGroupControl::TransferState(SaveLoadSystem::State* pState)
{
    CNavalBaseControl::TransferState(pState);
    if (!pState)
        return true;
    State& s = *pState;
    const bool bLoad = s.GetDirection() == State::Load;
    // The leader's speed is a fraction of the slowest top speed: a damaged
    // one is taken from the ship again.
    if (bLoad && !(std::isfinite(m_fNavalMaximumSpeed) && m_fNavalMaximumSpeed >= 0.0f))
        InitNavalMaximumSpeed();
    // These speeds are not read in this function, so they are judged after the base call. Infinity
    // or NaN becomes 100; a finite value stays.
    for (float* pSpeed : {&m_fMaximumSpeed, &m_fNeededSpeed})
        if (bLoad && !std::isfinite(*pSpeed))
            *pSpeed = 100.0f;
    TransferGroupEnum(s, "( DWORD& )m_eGroupMovementState", m_eGroupMovementState);
    TransferGroupEnum(s, "( DWORD& )m_eCurrentFormation", m_eCurrentFormation);
    TransferGroupFloat3(s, "m_vFormationPriorDirection", m_vFormationPriorDirection);
    TransferFiniteFloat(s, "m_fFormationNavalDistance", m_fFormationNavalDistance);
    TransferFiniteFloat(s, "m_fFormationRadius", m_fFormationRadius);
    s.TransferBool("m_bStartFormation", &m_bStartFormation);
    s.TransferBool("m_bStartRotation", &m_bStartRotation);
    s.TransferBool("m_bEndRotation", &m_bEndRotation);
    TransferGroupFloat3(s, "m_vNewFormationDirection", m_vNewFormationDirection);
    TransferGroupFloat3(s, "m_vFormationPosition", m_vFormationPosition);
    TransferGroupMatrix(s, "m_tmFormationTransform", m_tmFormationTransform);
    TransferGroupMatrix(s, "m_tmFormationInvTransform", m_tmFormationInvTransform);
    // The two rotations are not saved. They are derived from the transforms and must follow both
    // matrix transfers, or they would belong to the old formation.
    m_tmFormationRotation = m_tmFormationTransform.Rotation();
    m_tmFormationInvRotation = m_tmFormationInvTransform.Rotation();
    TransferFiniteFloat(s, "m_fGroupOptimumMoveSpeed", m_fGroupOptimumMoveSpeed);
    TransferFiniteFloat(s, "m_fGroupMoveDelayTimer", m_fGroupMoveDelayTimer);
    TransferFiniteFloat(s, "m_fFormationRelativeSize", m_fFormationRelativeSize);
    TransferFiniteFloat(s, "m_fFormationAngle", m_fFormationAngle);
    TransferFiniteFloat(s, "m_fFormationDistance", m_fFormationDistance);
    s.TransferBool("m_bFormationWayPointMode", &m_bFormationWayPointMode);
    TransferFiniteFloat(s, "m_fFormationMakingDistance", m_fFormationMakingDistance);
    // Whatever is read is reduced to a side right after: -0.3 becomes -1, while 0 and 0.3 become
    // 1.
    TransferFiniteFloat(s, "m_fFormationOrient", m_fFormationOrient);
    // Only the side matters: a damaged orientation keeps its sign.
    m_fFormationOrient = m_fFormationOrient < 0.0f ? -1.0f : 1.0f;

    const uint32_t nNodes = TransferGroupCount(s, "( DWORD& )iFormationSize", m_tNodes.GetSize());
    // Add appends, so stations from before the load have to go first or the restored ones would
    // land behind them.
    if (bLoad)
        m_tNodes.Clear();
    for (uint32_t i = 0; i < nNodes; ++i) {
        // A load starts from a default node, so a damaged vector leaves that default and not the
        // position of some earlier station.
        FormationNode node = bLoad ? FormationNode() : m_tNodes.m_dNodes[i];
        TransferFormationNode(s, int(i), node);
        if (bLoad)
            m_tNodes.Add(node);
    }

    const uint32_t nPoints = TransferGroupCount(s, "( DWORD& )iCustomFormationPointsCount", m_dCustomFormationPoints.GetSize());
    // Points are written by index below, so the list needs its full size before the loop. The
    // count has already been limited to a group's worth.
    if (bLoad)
        m_dCustomFormationPoints.SetSize(nPoints);
    for (uint32_t i = 0; i < nPoints; ++i) {
        float2 p = bLoad ? float2(0.0f, 0.0f) : m_dCustomFormationPoints[i];
        s.TransferFloat2(FormatString("m_dCustomFormationPoints[i]%d", int(i)), &p);
        // One bad component discards the whole point: (NaN, 50) becomes (0, 0), not (0, 50).
        m_dCustomFormationPoints[i] = std::isfinite(p.x) && std::isfinite(p.y) ? p : float2(0.0f, 0.0f);
    }

    const uint32_t nStates = TransferGroupCount(s, "( DWORD& )iChildsStatesCount", m_dChildsState.GetSize());
    if (bLoad)
        m_dChildsState.SetSize(nStates);
    for (uint32_t i = 0; i < nStates; ++i) {
        // The state is handled as an unsigned number, so a negative stored value turns into a very
        // large one and the single upper bound below rejects it too.
        auto dw = static_cast<uint32_t>(bLoad ? MemberState::InFormation : m_dChildsState[i]);
        s.TransferDword(FormatString("m_dChildsState[i]%d", int(i)), &dw);
        // An unknown state reads as a member on its own.
        m_dChildsState[i] = dw <= static_cast<uint32_t>(MemberState::Returning) ? static_cast<MemberState>(dw)
                                                                                : MemberState::Detached;
    }
    return true;
}

bool CNavalBaseGroupControl::PrepareSave() { return CNavalBaseControl::PrepareSave(); }

// The order matters. Members are dropped first, then station indexes are held against the count
// that remains. With three members left, index 2 stays and index 3 becomes -1, the one negative
// value let through.
bool CNavalBaseGroupControl::ResolveAfterLoad()
{
    CNavalBaseControl::ResolveAfterLoad();
    DropMissingMembers();
    for (FormationNode& node : m_tNodes.m_dNodes)
        if (node.m_iNavalIndex < -1 || node.m_iNavalIndex >= static_cast<int32_t>(GetMemberCount()))
            node.m_iNavalIndex = -1;
    return true;
}

void CNavalBaseGroupControl::DropMissingMembers()
{
    // Ships that did not come back, members beyond a group's worth and
    // states without a member go; the rest keep their states.
    bool bDropped = false;
    // Walks from the back so that a removal does not shift entries still to be visited; a list of
    // three is visited as 2, 1, 0. Testing before the decrement ends the loop at zero without the
    // unsigned index wrapping.
    for (uint32_t i = m_dRefControls.GetSize(); i-- > 0;) {
        if (i < kMaxGroupMembers && GetMember(i) && GetMember(i)->GetOwner())
            continue;
        m_dRefControls.RemoveAt(i);
        // Member and state share an index, so both are removed together. If B goes from A, B, C,
        // then C moves to index 1 along with its own state.
        if (i < m_dChildsState.GetSize())
            m_dChildsState.RemoveAt(i);
        bDropped = true;
    }
    // The saved state list may be longer or shorter than the member list. Cutting it and then
    // filling it with InFormation leaves one state for each member.
    m_dChildsState.SetSize(std::min(m_dChildsState.GetSize(), GetMemberCount()));
    while (m_dChildsState.GetSize() < GetMemberCount())
        m_dChildsState.Add(MemberState::InFormation);
    if (m_dCustomFormationPoints.GetSize() > kMaxGroupMembers)
        m_dCustomFormationPoints.SetSize(kMaxGroupMembers);
    // Comes last because members, states and points are settled by now. Without a dropped member
    // the restored stations are kept and not worked out again.
    if (bDropped)
        RebuildFormation(false);
}

} // namespace NAI
