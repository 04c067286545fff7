// Restores a single-ship control from a saved state built from bytes (its
// behaviour keys and the avoidance fields, with NaN, infinities, unknown
// behaviours and ids), among two other ships and an island, and steers a
// few steps: what reaches the ship is finite and within its limits, a
// restored target that goes away leaves nothing dangling.
#include "ai/CNavalControl.h"
#include "core/Logger.h"
#include "core/State.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"
#include "FuzzShip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

const char* const kFloatKeys[] = {
    "m_tMoveBehaviorParams.m_fMaxDistance", "m_tMoveBehaviorParams.m_fMinDistance", "m_fManualSpeed",
    "m_fGlobalObstaclesPassDistance", "m_fRotatingHisterTime", "m_fGivingWayHisterTime", "m_fGivingWayTimer",
    "m_fLandDangerEstimateTime", "m_fNavalMaximumSpeed", "m_fEnemyAvoidingDist", "m_fMaximumSpeed", "m_fNeededSpeed",
};
const char* const kDwordKeys[] = {
    "m_dwParentControlID", "( DWORD& )m_eCurrMoveBehavior", "m_tMoveBehaviorParams.m_dwTargetObjectID",
    "( DWORD& )m_eMoveType", "( DWORD& )iWayPointCount", "( DWORD& )iExcludeObstaclesCount",
};

class Island : public CAbstractInteractiveObject {
public:
    TypeId GetTypeId() const override { return WorldTypeIds::kIsland; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pRoot = new CAbstract3DObject();
    CNavalObject* pShip = MakeShip(*pRoot, float3(0.0f, 0.0f, 0.0f));
    CNavalObject* pOther = MakeShip(*pRoot, float3(20.0f, 0.0f, 120.0f));
    CNavalObject* pThird = MakeShip(*pRoot, float3(0.0f, 0.0f, 0.0f));
    auto* pIsland = new Island();
    pRoot->AttachChild(pIsland);
    pIsland->SetPosition(float3(-200.0f, 0.0f, 150.0f));
    pIsland->SetBoundingRadius(150.0f);
    WorldObjectRegistry::Register(WorldObjectRegistry::kIslands, pIsland);
    {
        StateFuzzReader in(data, size);
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        // A target that exists, under its id, and one that does not.
        state.SetDword("m_tMoveBehaviorParams.m_dwTargetObjectID", GetWorldObjectId(pOther));
        while (in.More()) {
            if (in.Byte() % 2)
                state.SetFloat(in.Pick(kFloatKeys), in.Float());
            else
                state.SetDword(in.Pick(kDwordKeys), in.Dword());
        }
        state.SetFloat2("m_tMoveBehaviorParams.m_vOffsetFromTarget", float2(in.Float(), in.Float()));
        NAI::CNavalControl control(pShip);
        Check(control.TransferState(&state));
        Check(control.ResolveAfterLoad());
        control.Enable();
        for (int i = 0; i < 6; ++i) {
            if (i == 3) {
                const bool bFollowedOther = control.GetTarget() == pOther;
                pOther->Release();
                pOther = nullptr;
                Check(!bFollowedOther || control.GetTarget() == nullptr);
            }
            control.Update(0.3f);
            Check(control.GetWayNodes().GetSize() <= NAI::kMaxWayNodes);
            Check(std::isfinite(pShip->GetRequestedSpeed()) && std::isfinite(pShip->GetRudderRequest()));
            if (!control.IsControlLocked()) {
                Check(std::fabs(control.GetPowerEngineLeft()) <= 1.0f);
                Check(std::fabs(control.GetRuddersAngle()) <= 1.0f);
            }
        }
    }
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kIslands, pIsland);
    (void)pThird;
    pRoot->Release();
    return 0;
}
