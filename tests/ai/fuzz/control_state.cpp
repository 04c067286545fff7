// Restores a steering control from a saved state built from bytes (its own
// keys with numbers that include NaN, infinities, huge counts and unknown
// ids), resolves it, steers a few steps and hands over: the route never
// passes 500 nodes, what reaches the ship is finite and within its limits,
// and a second save and restore keeps the route.
#include "ai/CNavalBaseControl.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/StringA.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "StateFuzzReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Pours bytes through StateFuzzReader into a keyed state, restores a CNavalBaseControl from it and
// lets that control steer a real ship built from an inline description. Each of the four steps
// runs Update, then FollowWayNodes, then ApplyToVessel, and the ship's requests are examined after
// the last of these. Both controls point at the same ship, so they live in an inner block that
// ends before its release. The key tables are grouped by value type and must spell the names as
// the control reads them.
const char* const kFloatKeys[] = {
    "m_fMaximumMoveRotationAngle", "m_fResultTargetSpeed", "m_fCurrMaximumSpeed", "m_fMaximumSpeed", "m_fNeededSpeed",
    "m_fGlobalObstaclesPassDistance", "m_fPowerEngineLeft", "m_fPowerEngineRight", "m_fRuddersAngle",
    "m_fRuddersSensebility", "m_fRotatingTimeLast", "m_fGivingWayHisterTime", "m_fGivingWayTimer",
    "m_fRotatingHisterTime", "m_fSnakeStrength", "m_fSnakePhase", "m_fMaxRuddersDeviation", "m_fCourseCheckTime",
    "m_fCourseRefreshTime", "m_fLandDangerEstimateTime", "m_fNavalMaximumSpeed", "m_fEnemyAvoidingDist",
};
const char* const kBoolKeys[] = {
    "m_bEnabled", "m_bReversMode", "m_bReversEnable", "m_bExactDirectionMoveMode", "m_bSnakeMode",
    "m_bControlLocked", "m_bNavalMaximumSpeedInited",
};
const char* const kFloat3Keys[] = {"m_vResultTargetDirection", "m_vObstaclesInfluence", "m_vWaitingDir"};
// Counts are drawn independently of the entries they announce, so a state may claim 0xFFFFFFFF way
// points while holding values for a few indices at most.
const char* const kCountKeys[] = {
    "( DWORD& )iRefControlsCount", "( DWORD& )iExcludeObstaclesCount", "( DWORD& )iMissionExcludeObstaclesCount",
    "( DWORD& )iWayPointCount", "( DWORD& )m_eMoveType",
};
// The index put in for %d runs from 0 to 7, so these keys reach just the first eight entries of a
// list.
const char* const kIndexedDwordKeys[] = {
    "m_dRefControlsID[i]%d", "m_dExcludedObstaclesID[i]%d", "m_dMissionExcludedObstaclesID[i]%d", "tWayNode.m_eState%d",
};
const char* const kIndexedFloatKeys[] = {"tWayNode.m_fMaxError%d", "tWayNode.m_fTime%d", "m_fEnemyAvoidDistanceTable[i]%d"};
const char* const kIndexedFloat3Keys[] = {"tWayNode.m_vDirection%d", "tWayNode.m_vPosition%d"};

// Spends one byte on the index and one on the kind of value, then more on the key and the value.
// The reader returns zeros past the end, so a cut record is still completed: a lone byte sets the
// first float key to NaN. The loop ends because every pass takes at least one byte.
void FillState(StateFuzzReader& in, SaveLoadSystem::State& state)
{
    while (in.More()) {
        const int nIndex = in.Byte() % 8;
        switch (in.Byte() % 8) {
        case 0: state.SetFloat(in.Pick(kFloatKeys), in.Float()); break;
        case 1: state.SetBool(in.Pick(kBoolKeys), in.Byte() & 1); break;
        case 2: state.SetFloat3(in.Pick(kFloat3Keys), float3(in.Float(), in.Float(), in.Float())); break;
        case 3: state.SetDword(in.Pick(kCountKeys), in.Dword()); break;
        case 4: state.SetDword(FormatString(in.Pick(kIndexedDwordKeys), nIndex), in.Dword()); break;
        case 5: state.SetFloat(FormatString(in.Pick(kIndexedFloatKeys), nIndex), in.Float()); break;
        // Directions and positions get a zero y, so the route lies in the horizontal plane while x
        // and z may still be NaN or infinite.
        case 6: state.SetFloat3(FormatString(in.Pick(kIndexedFloat3Keys), nIndex), float3(in.Float(), 0.0f, in.Float())); break;
        // Apart from its extremes, Float yields multiples of 8, so this case adds fractions from 0
        // to 2.55, for instance 50 giving 0.5, to reach fields whose useful range is small.
        default: state.SetFloat(in.Pick(kFloatKeys), static_cast<float>(in.Byte()) * 0.01f); break;
        }
    }
}

// Matches kFuzzShipXml except for the rudder's rotation speed, which is 0 here and 30 there. The
// engine section names its tank by text, so "tank" must stay equal in both components.
const char kStateFuzzShip[] =
    "<root><name>Ship</name><object_type>Destroyer</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
    "<bounding_radius val=\"30\"/><maximum_speed val=\"20\"/><full_speed_time val=\"20\"/><stop_distance val=\"60\"/>"
    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/>"
    "<component><clsid>fuel_tank</clsid><name>tank</name><initial_hp val=\"60\"/><hp val=\"60\"/><fuel_level val=\"100\"/></component>"
    "<component><clsid>machine_section</clsid><name>m1</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"20\"/>"
    "<drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"300\"/><fuel_tank>tank</fuel_tank></component>"
    "<component><clsid>rool_section</clsid><min_angle val=\"-35\"/><max_angle val=\"35\"/><rotation_speed val=\"0\"/></component>"
    "</root>";

// Ends the process on a broken rule, which the fuzzer records together with the input that caused
// it.
void StateFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pShip = new CNavalObject();
    pShip->LoadFromString(kStateFuzzShip, EDAX_MODE_INLINE);
    // The components come from the description, so this must follow the load.
    pShip->AttachComponents();
    {
        StateFuzzReader in(data, size);
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        FillState(in, state);
        NAI::CNavalBaseControl control(pShip);
        // Both calls must succeed for any input: bad values are to be replaced or cut, not
        // answered with a refusal.
        StateFuzzCheck(control.TransferState(&state));
        StateFuzzCheck(control.ResolveAfterLoad());
        // Checked before the first step as well, so that an oversized count has to be cut by the
        // restore itself and not by later steering.
        StateFuzzCheck(control.GetWayNodes().GetSize() <= NAI::kMaxWayNodes);
        for (int i = 0; i < 4; ++i) {
            control.Update(0.3f);
            control.FollowWayNodes(0.3f);
            control.ApplyToVessel();
            StateFuzzCheck(control.GetWayNodes().GetSize() <= NAI::kMaxWayNodes);
            // Holds even when the control is locked, since NaN or infinity in the saved fields
            // must not reach the ship.
            StateFuzzCheck(std::isfinite(pShip->GetRequestedSpeed()) && std::isfinite(pShip->GetRudderRequest()));
            // The saved state can set the lock itself, and then the limits on engines and rudder
            // are not demanded. Where they are, a NaN fails as well, because comparing it with 1
            // is false.
            if (!control.IsControlLocked()) {
                StateFuzzCheck(std::fabs(control.GetPowerEngineLeft()) <= 1.0f);
                StateFuzzCheck(std::fabs(control.GetPowerEngineRight()) <= 1.0f);
                StateFuzzCheck(std::fabs(control.GetRuddersAngle()) <= 1.0f);
            }
        }
        SaveLoadSystem::State again(SaveLoadSystem::State::Save);
        // The && keeps the order: the transfer runs only once PrepareSave has succeeded.
        StateFuzzCheck(control.PrepareSave() && control.TransferState(&again));
        again.SetDirection(SaveLoadSystem::State::Load);
        NAI::CNavalBaseControl restored(pShip);
        restored.TransferState(&again);
        // Compares the number of nodes, not their contents.
        StateFuzzCheck(restored.GetWayNodes().GetSize() == control.GetWayNodes().GetSize());
    }
    pShip->Release();
    return 0;
}
