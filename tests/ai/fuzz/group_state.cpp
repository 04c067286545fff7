// Restores a group control from a saved state built from bytes (the
// formation fields, counts of any size, stations naming any member, member
// states of any value, NaN and infinities) and hands it custom formations
// of any length, then steers a few steps with three members: what reaches
// the ships stays finite and no station names a member it does not have.
#include "ai/CNavalGroupControl.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/StringA.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"
#include "FuzzShip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const char* const kFloatKeys[] = {
    "m_fFormationNavalDistance", "m_fFormationRadius", "m_fGroupOptimumMoveSpeed", "m_fGroupMoveDelayTimer",
    "m_fFormationRelativeSize", "m_fFormationAngle", "m_fFormationMakingDistance", "m_fFormationOrient",
    "m_tGroupMoveBehaviorParams.m_fMaxDistance", "m_tGroupMoveBehaviorParams.m_fMinDistance", "m_fMaximumSpeed",
    "m_fNeededSpeed",
};
const char* const kDwordKeys[] = {
    "( DWORD& )m_eGroupMovementState", "( DWORD& )m_eCurrentFormation", "( DWORD& )iFormationSize",
    "( DWORD& )iCustomFormationPointsCount", "( DWORD& )iChildsStatesCount", "( DWORD& )m_eCurrGroupMoveBehavior",
    "m_tGroupMoveBehaviorParams.m_dwTargetObjectID", "( DWORD& )m_eMoveType", "( DWORD& )iRefControlsCount",
};
const char* const kFloat3Keys[] = {"m_vNewFormationDirection", "m_vFormationPriorDirection"};

void FillState(StateFuzzReader& in, SaveLoadSystem::State& state)
{
    for (int n = 0; in.More() && n < 64; ++n) {
        switch (in.Byte() % 5) {
        case 0: state.SetFloat(in.Pick(kFloatKeys), in.Float()); break;
        case 1: state.SetDword(in.Pick(kDwordKeys), in.Dword()); break;
        case 2: state.SetFloat3(in.Pick(kFloat3Keys), float3(in.Float(), in.Float(), in.Float())); break;
        case 3: {
            const int i = in.Byte() % 24;
            state.SetInt(FormatString("tNode.m_iNavalIndex%d", i), static_cast<int32_t>(in.Dword()));
            state.SetFloat3(FormatString("tNode.m_vLocalPosition%d", i), float3(in.Float(), 0.0f, in.Float()));
            break;
        }
        default: {
            const int i = in.Byte() % 24;
            state.SetDword(FormatString("m_dChildsState[i]%d", i), in.Dword());
            state.SetFloat2(FormatString("m_dCustomFormationPoints[i]%d", i), float2(in.Float(), in.Float()));
            break;
        }
        }
    }
}

void Steer(NAI::CNavalGroupControl& group, NAI::CNavalControl* (&members)[3])
{
    for (int i = 0; i < 4; ++i) {
        group.Update(0.3f);
        for (NAI::CNavalControl* pMember : members)
            pMember->Update(0.3f);
        Check(group.GetMemberCount() <= NAI::kMaxGroupMembers);
        Check(group.GetWayNodes().GetSize() <= NAI::kMaxWayNodes);
        Check(std::isfinite(group.GetNeededSpeed()));
        for (NAI::CNavalControl* pMember : members) {
            Check(std::isfinite(pMember->GetOwner()->GetRequestedSpeed()));
            Check(std::isfinite(pMember->GetOwner()->GetRudderRequest()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pRoot = new CAbstract3DObject();
    CNavalObject* pLeader = MakeShip(*pRoot, float3(0.0f, 0.0f, 0.0f));
    CNavalObject* ships[3] = {MakeShip(*pRoot, float3(-120.0f, 0.0f, -40.0f)),
                              MakeShip(*pRoot, float3(150.0f, 0.0f, 30.0f)),
                              MakeShip(*pRoot, float3(10.0f, 0.0f, -300.0f))};
    {
        StateFuzzReader in(data, size);
        auto pGroup = std::make_unique<NAI::CNavalGroupControl>(pLeader);
        std::unique_ptr<NAI::CNavalControl> owned[3];
        NAI::CNavalControl* members[3];
        for (int i = 0; i < 3; ++i) {
            owned[i] = std::make_unique<NAI::CNavalControl>(ships[i]);
            members[i] = owned[i].get();
            members[i]->Enable();
            pGroup->AddMember(members[i]);
        }
        pGroup->Enable();
        // A custom formation of any length, then the formation kinds.
        ARRAY<float2> points;
        const uint32_t nPoints = in.Byte() * 3u;
        for (uint32_t i = 0; i < nPoints; ++i)
            points.Add(float2(in.Float(), in.Float()));
        pGroup->SetCustomFormation(points);
        pGroup->SetFormation(static_cast<NAI::FormationType>(in.Byte() % 8));
        pGroup->AddWayNode(float3(in.Float(), 0.0f, in.Float()), float3(0.0f, 0.0f, 1.0f), 20.0f, 0.0f);
        Steer(*pGroup, members);

        // A saved state loaded over the living group, members kept.
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        state.SetDword("m_tGroupMoveBehaviorParams.m_dwTargetObjectID", GetWorldObjectId(ships[1]));
        FillState(in, state);
        Check(pGroup->TransferState(&state));
        Steer(*pGroup, members);
        // Then the references resolved as after a load: ships without a
        // naval AI do not come back as members.
        Check(pGroup->ResolveAfterLoad());
        Check(pGroup->GetNodeCount() <= NAI::kMaxGroupMembers);
        for (uint32_t k = 0; k < pGroup->GetNodeCount(); ++k) {
            const int32_t iMember = pGroup->GetNode(k).m_iNavalIndex;
            Check(iMember >= -1 && iMember < static_cast<int32_t>(pGroup->GetMemberCount()));
        }
        Steer(*pGroup, members);
        ARRAY<NAI::FormationPreviewPoint> preview;
        pGroup->PreviewFormation(preview, static_cast<NAI::FormationType>(in.Byte() % 8), in.Float(), in.Float(), true);
        for (NAI::CNavalControl* pMember : members)
            pGroup->RemoveMember(pMember);
    }
    pRoot->Release();
    return 0;
}
