/*
 * Turns script calls on a naval vessel into orders, settings and questions for its AI. A call
 * checks its numbers first, then looks up the AI through a helper or a direct cast; without one an
 * order does nothing and a question gets a fixed answer. The helpers differ in what they ask of
 * the vessel: its AI's class, that it isn't dead, or also that the world registry still knows it.
 * Registration fills one Python class, then passes it on for the group orders and senses.
 */
#include "script/NavalAIOrders.h"

#include "ai/CNavalAI.h"
#include "ai/NavalAITypes.h"
#include "naval/CNavalObject.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <vector>

namespace bp = boost::python;

// Gives the share of top speed that a wanted speed amounts to. The test is written as a negated >=
// so that a top speed that is not a number also ends in 0, since comparisons with NaN are false.
float NavalAISpeedFraction(float fSpeed, float fMaxSpeed) noexcept
{
    // A vessel without a top speed would be asked for 0/0.
    if (!(fMaxSpeed >= 0.001f))
        return 0.0f;
    // Capped at the top end only: with a top speed of 24, 12 gives 0.5 and 30 gives 1, while -6
    // gives -0.25 and keeps its sign.
    return std::min(fSpeed, fMaxSpeed) / fMaxSpeed;
}

namespace navalaiorders {

NAI::CNavalAI* AIOf(const CNavalObject& vessel)
{
    // Null covers two cases, a vessel without an AI and one whose AI is of another class, so
    // callers need just one test. A const vessel still yields an AI that can be changed.
    return dynamic_cast<NAI::CNavalAI*>(vessel.GetAI());
}

// The lookup for orders: a dead vessel gives null, so its AI gets none. It reads the vessel at
// once, without asking the registry.
NAI::CNavalAI* OrderableAI(const CNavalObject& vessel)
{
    return vessel.IsDead() ? nullptr : AIOf(vessel);
}

NAI::CNavalAI* AskableAI(const CNavalObject& vessel)
{
    // The registry is asked by address before IsDead reads the vessel; the other way round would
    // touch an object that may be gone.
    if (!IsWorldObjectAlive(&vessel) || vessel.IsDead())
        return nullptr;
    return AIOf(vessel);
}

} // namespace navalaiorders

namespace {

using V = CNavalObject;
using NAI::CNavalAI;
using navalaiorders::AskableAI;
using navalaiorders::OrderableAI;

// False means another behaviour or no AI to ask; a script can't tell the two apart.
bool BehaviourIs(const V& v, int32_t eBehaviour)
{
    const CNavalAI* pAI = AskableAI(v);
    return pAI && pAI->GetBehaviour() == eBehaviour;
}

// Checks both components under one name, so the script's error names the argument and not its x or
// y.
void RequirePoint(const float2& vc, const char* pszName)
{
    RequireFiniteArgument(vc.x, pszName);
    RequireFiniteArgument(vc.y, pszName);
}

// Where a script leaves out a speed or a distance, these functions pass -1 to the AI in its place.
struct Orders {
    static void Stay(V& v)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->SetBehavior(NAI::BehaviorStay);
    }
    static bool IsWaiting(const V& v) { return BehaviourIs(v, NAI::BehaviorStay); }
    static void MoveTo(V& v, const float2& vcPoint, float fSpeed)
    {
        RequirePoint(vcPoint, "point");
        RequireFiniteArgument(fSpeed, "speed");
        // "moveTo" is carried out by the AI's Retreat, which takes the speed ahead of the point.
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Retreat(fSpeed, vcPoint.x, vcPoint.y);
    }
    static void MoveToPoint(V& v, const float2& vcPoint) { MoveTo(v, vcPoint, -1.0f); }
    // The last number is accepted and dropped: moveTo(p, 10, 5) does the same as moveTo(p, 10).
    static void MoveToIgnoring(V& v, const float2& vcPoint, float fSpeed, float) { MoveTo(v, vcPoint, fSpeed); }
    static void Retreat(V& v, const float2& vcPoint)
    {
        RequirePoint(vcPoint, "point");
        // Makes the same AI call as "moveTo" without a speed, but casts the AI directly and so
        // doesn't ask whether the vessel is dead.
        if (auto* pAI = dynamic_cast<CNavalAI*>(v.GetAI()))
            pAI->Retreat(-1.0f, vcPoint.x, vcPoint.y);
    }
    static void MoveForwardAt(V& v, float fSpeed)
    {
        RequireFiniteArgument(fSpeed, "speed");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->MoveForward(fSpeed);
    }
    static void MoveForward(V& v) { MoveForwardAt(v, -1.0f); }
    static void TurnTo(V& v, const float2& vcDirection)
    {
        RequirePoint(vcDirection, "direction");
        // The components go on as given; the vector isn't brought to length 1 here.
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->TurnTo(vcDirection.x, vcDirection.y);
    }
    // Following at a distance: the middle number is taken and ignored.
    static void FollowAt(V& v, V* pTarget, float, float fDistance)
    {
        // Just the distance is checked. The ignored number isn't, so even a value that is not
        // finite passes there.
        RequireFiniteArgument(fDistance, "distance");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->MoveToObject(pTarget, fDistance);
    }
    static void Follow(V& v, V* pTarget) { FollowAt(v, pTarget, 0.0f, -1.0f); }
    static void FollowIgnoring(V& v, V* pTarget, float f) { FollowAt(v, pTarget, f, -1.0f); }
    // Following at an offset from the target.
    static void FollowOffset(V& v, V* pTarget, const float2& vcOffset)
    {
        RequirePoint(vcOffset, "offset");
        // The AI's second argument is fixed at 0 and the offset follows it. The number that the
        // longer form takes is dropped before it gets here.
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->FollowTo(pTarget, 0.0f, vcOffset.x, vcOffset.y);
    }
    static void FollowOffsetIgnoring(V& v, V* pTarget, const float2& vcOffset, float) { FollowOffset(v, pTarget, vcOffset); }
    static void RetreatFrom(V& v, float fDistance)
    {
        RequireFiniteArgument(fDistance, "distance");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->RetreatFrom(fDistance);
    }
    static bool IsRetreating(const V& v) { return BehaviourIs(v, NAI::BehaviorRetreat); }
    // The answer to "isRetreat" whatever the vessel does; "isRetreating" is the one that looks at
    // the behaviour.
    static bool False(const V&) { return false; }
    static void PursuitTarget(V& v, const float2& vcPoint, CAbstractInteractiveObject* pTarget)
    {
        RequirePoint(vcPoint, "point");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Pursuit(pTarget, vcPoint.x, vcPoint.y);
    }
    // A pursuit towards a point alone is the same order with a null target.
    static void Pursuit(V& v, const float2& vcPoint) { PursuitTarget(v, vcPoint, nullptr); }
    static void Smoke(V& v, float fTime)
    {
        RequireFiniteArgument(fTime, "time");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Smoke(fTime);
    }
    // "isSmoking" gives None, which counts as false in a script's condition, even after a "smoke"
    // order.
    static bp::object NoneOf(const V&) { return bp::object(); }
    static float3 TargetPos(const V& v)
    {
        // Asks the registry but not whether the vessel is dead, so a dead vessel that is still
        // registered reports its AI's target.
        const CNavalAI* pAI = IsWorldObjectAlive(&v) ? dynamic_cast<const CNavalAI*>(v.GetAI()) : nullptr;
        // The origin stands in for "no AI", so a script can't tell it from a target at (0, 0, 0).
        if (!pAI)
            return float3{};
        const float2 vc = pAI->GetTargetPos();
        // The AI works on a plane and its second component is the world's z: (120, 40) becomes
        // (120, 0, 40).
        return float3{vc.x, 0.0f, vc.y};
    }
    // Takes the argument and does nothing, so "drawPath" stays callable. Nothing below does the
    // same for "popWaypoint", which therefore leaves the route as it is.
    static void Ignore(V&, bool) {}
    static void Nothing(V&) {}
};

struct Route {
    static void Push(V& v, const float2& vcPoint)
    {
        RequirePoint(vcPoint, "point");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->PushWaypoint(vcPoint.x, vcPoint.y);
    }
    static void PushAt(V& v, const float2& vcPoint, float fSpeed)
    {
        RequirePoint(vcPoint, "point");
        RequireFiniteArgument(fSpeed, "speed");
        CNavalAI* pAI = OrderableAI(v);
        if (!pAI)
            return;
        // Needed because the plain PushWaypoint takes no speed. Position and speed are set here,
        // and what else a way point holds keeps its initial value.
        NAI::WayPoint point;
        point.m_vPosition = vcPoint;
        point.m_fSpeed = fSpeed;
        pAI->AddWayPoint(&point);
    }
    static void Clear(V& v)
    {
        // Uses the lookup that also asks the registry, unlike the two ways of adding a point.
        if (CNavalAI* pAI = AskableAI(v))
            pAI->ClearWaypoints();
    }
    static int Count(const V& v)
    {
        const CNavalAI* pAI = AskableAI(v);
        // 0 stands for an empty route as well as for no AI.
        return pAI ? static_cast<int>(pAI->GetWayPointsCount()) : 0;
    }
    static bp::list Points(const V& v)
    {
        bp::list result;
        if (const CNavalAI* pAI = AskableAI(v)) {
            // The points are copied twice, into this vector and then into a new list, so a script
            // can change the list without changing the route. Without an AI the list is empty.
            std::vector<float2> points;
            pAI->GetWaypoints(points);
            for (const float2& vc : points)
                result.append(vc);
        }
        return result;
    }
    static void Enable(V& v, bool bOn)
    {
        CNavalAI* pAI = OrderableAI(v);
        if (!pAI)
            return;
        // Switching on replaces whatever the vessel was doing. Switching off makes it stay only if
        // it was following waypoints, so a vessel that is covering another goes on covering.
        if (bOn)
            pAI->SetBehavior(NAI::BehaviorWaypoints);
        else if (pAI->GetBehaviour() == NAI::BehaviorWaypoints)
            pAI->SetBehavior(NAI::BehaviorStay);
    }
    static bool Enabled(const V& v) { return BehaviourIs(v, NAI::BehaviorWaypoints); }
};

struct Cruise {
    static void Lock(V& v)
    {
        if (CNavalAI* pAI = AskableAI(v))
            pAI->LockControl();
    }
    static void SetSpeed(V& v, float fSpeed)
    {
        RequireFiniteArgument(fSpeed, "speed");
        // The lock comes before the speed is set and is skipped when there is no naval AI; the
        // speed is set either way.
        if (auto* pAI = dynamic_cast<CNavalAI*>(v.GetAI()))
            pAI->LockControl();
        // Scripts give a speed while the vessel takes a fraction of its top speed: 12 with a top
        // speed of 24 sets 0.5, and 30 sets 1.
        v.SetSpeed(NavalAISpeedFraction(fSpeed, v.GetMaxPhysicalSpeed()));
    }
    static void SetControlMode(V& v, bool bOn)
    {
        if (auto* pAI = dynamic_cast<CNavalAI*>(v.GetAI()))
            pAI->SetAIControlMode(bOn);
    }
    // "setAIMinSpeed" accepts a number and changes nothing.
    static void Ignore(V&, float) {}
};

struct Battle {
    static void FreeAttackType(V& v, int eClass)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->FreeAttack(eClass);
    }
    // Without a class from the script, 0 is passed on.
    static void FreeAttack(V& v) { FreeAttackType(v, 0); }
    static void Attack(V& v, CAbstractInteractiveObject* pTarget, int eType)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Attack(pTarget, eType);
    }
    // The general attack with the torpedo type filled in. Its target must be a naval vessel, where
    // "attack" takes an interactive object of another kind too.
    static void TorpedoAttack(V& v, V* pTarget) { Attack(v, pTarget, NAI::AttackTorpedo); }
    static void Cover(V& v, CAbstractInteractiveObject* pTarget)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Cover(pTarget);
    }
    static void Defend(V& v, V* pTarget)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Defend(pTarget);
    }
    static bool IsAttacking(const V& v)
    {
        const CNavalAI* pAI = AskableAI(v);
        // Two behaviours count as attacking, the group attack and the free attack; under another
        // one the answer is False.
        return pAI && (pAI->GetBehaviour() == NAI::BehaviorGroupAttack || pAI->GetBehaviour() == NAI::BehaviorFreeAttack);
    }
    static bool IsCovering(const V& v) { return BehaviourIs(v, NAI::BehaviorCover); }
    static void ForceTorpedoLaunch(V& v)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->ForceTorpedoLaunch();
    }
};

// The AI's settings: written on a vessel that is not dead and has an AI.
struct Settings {
    // The setter is a template argument, so each setting becomes a function of its own with the
    // plain signature (vessel, value) that Boost.Python can bind. A new setting then needs one
    // line in the registration and no body here.
    template <class T, void (CNavalAI::*pfnSet)(T)>
    static void Set(V& v, T value)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            (pAI->*pfnSet)(value);
    }
    template <void (CNavalAI::*pfnSet)(float)>
    static void SetFinite(V& v, float f)
    {
        // Adds the check for finite numbers that a float setting needs, and leaves the dead or
        // missing AI to Set.
        RequireFiniteArgument(f, "value");
        Set<float, pfnSet>(v, f);
    }
    static void EnableZigzag(V& v) { Set<bool, &CNavalAI::SetZigZag>(v, true); }
    static void DisableZigzag(V& v) { Set<bool, &CNavalAI::SetZigZag>(v, false); }
    static bool IsZigzag(const V& v)
    {
        // Reads the flag without the death test, so a dead vessel can still answer True, though
        // Set no longer changes it.
        const auto* pAI = dynamic_cast<const CNavalAI*>(v.GetAI());
        return pAI && pAI->IsZigZag();
    }
    // Has a body of its own to narrow the target: the setter takes an interactive object, but
    // scripts may pass just a naval vessel here, or None.
    static void SetPriorTarget(V& v, V* pTarget) { Set<CAbstractInteractiveObject*, &CNavalAI::SetPriorAttackTarget>(v, pTarget); }
};

struct Group {
    static void Free(V& v)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->FreeGroup();
    }
    static void GoOut(V& v)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->GoOutGroup();
    }
    static void Restore(V& v)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->RestoreFormation();
    }
    static void ReturnToLeader(V& v)
    {
        CNavalAI* pAI = OrderableAI(v);
        // A vessel without a leader has nobody to go back to, so the order is dropped.
        if (pAI && pAI->GetLeader())
            pAI->RejoinLeader();
    }
    static bp::object Leader(const V& v)
    {
        const auto* pAI = dynamic_cast<const CNavalAI*>(v.GetAI());
        // The leader is tested before its vessel is asked for, and the vessel may be null as well;
        // both cases end in None.
        CNavalObject* pLeader = pAI && pAI->GetLeader() ? pAI->GetLeaderVessel() : nullptr;
        return pLeader ? GetPythonWrapper(pLeader) : bp::object();
    }
    static int Status(const V& v)
    {
        const auto* pAI = dynamic_cast<const CNavalAI*>(v.GetAI());
        // Without a naval AI the status reads as StatusCommon, so scripts get a valid status
        // number in that case too.
        return pAI ? pAI->GetStatus() : NAI::StatusCommon;
    }
    static bool UnderLeaderControl(const V& v)
    {
        // The death test comes first and spares the AI lookup; a dead vessel counts as not led.
        const auto* pAI = v.IsDead() ? nullptr : dynamic_cast<const CNavalAI*>(v.GetAI());
        return pAI && pAI->GetBehaviour() == NAI::BehaviorLedByLeader;
    }
};

} // namespace

void RegisterNavalAIOrders(NavalObjectClass& naval)
{
    // Forms with equal argument counts are told apart by type: "followTo" with a target and a
    // number ignores the number, while a float2 in that place is an offset. The same holds for its
    // three-argument forms. "defend" and "setDefendTarget" are two names for one function.
    naval.def("stay", &Orders::Stay)
        .def("isWaiting", &Orders::IsWaiting)
        .def("moveTo", &Orders::MoveToPoint)
        .def("moveTo", &Orders::MoveTo)
        .def("moveTo", &Orders::MoveToIgnoring)
        .def("retreat", &Orders::Retreat)
        .def("moveForward", &Orders::MoveForward)
        .def("moveForward", &Orders::MoveForwardAt)
        .def("turnTo", &Orders::TurnTo)
        .def("followTo", &Orders::Follow)
        .def("followTo", &Orders::FollowIgnoring)
        .def("followTo", &Orders::FollowAt)
        .def("followTo", &Orders::FollowOffset)
        .def("followTo", &Orders::FollowOffsetIgnoring)
        .def("retreatFrom", &Orders::RetreatFrom)
        .def("isRetreating", &Orders::IsRetreating)
        .def("isRetreat", &Orders::False)
        .def("pursuit", &Orders::Pursuit)
        .def("pursuitTarget", &Orders::PursuitTarget)
        .def("smoke", &Orders::Smoke)
        .def("isSmoking", &Orders::NoneOf)
        .def("getTargetPos", &Orders::TargetPos)
        .def("drawPath", &Orders::Ignore)
        .def("pushWaypoint", &Route::Push)
        .def("pushWaypointSp", &Route::PushAt)
        .def("clearWaypoints", &Route::Clear)
        .def("getWaypointsCount", &Route::Count)
        .def("getWaypoints", &Route::Points)
        .def("popWaypoint", &Orders::Nothing)
        .def("enableWaypointMovement", &Route::Enable)
        .def("waypointMovementEnabled", &Route::Enabled)
        .def("lockCruiseControl", &Cruise::Lock)
        .def("setAISpeed", &Cruise::SetSpeed)
        .def("setAIMinSpeed", &Cruise::Ignore)
        .def("setAIControllMode", &Cruise::SetControlMode)
        .def("freeAttack", &Battle::FreeAttack)
        .def("freeAttackType", &Battle::FreeAttackType)
        .def("attack", &Battle::Attack)
        .def("torpedoAttack", &Battle::TorpedoAttack)
        .def("cover", &Battle::Cover)
        .def("defend", &Battle::Defend)
        .def("setDefendTarget", &Battle::Defend)
        .def("isAttacking", &Battle::IsAttacking)
        .def("isCovering", &Battle::IsCovering)
        .def("forceTorpedoLaunch", &Battle::ForceTorpedoLaunch)
        .def("enableZigzag", &Settings::EnableZigzag)
        .def("disableZigzag", &Settings::DisableZigzag)
        .def("isZigzag", &Settings::IsZigzag)
        .def("enableAutoTorpedoAvoiding", &Settings::Set<bool, &CNavalAI::SetAutoTorpedoAvoiding>)
        .def("setAirAttackMode", &Settings::Set<bool, &CNavalAI::SetAirAttackingMode>)
        .def("setPriorAttackTarget", &Settings::SetPriorTarget)
        .def("setPriorAttackTargetType", &Settings::Set<int32_t, &CNavalAI::SetPriorAttackTargetsType>)
        .def("setBattleBehavior", &Settings::Set<int32_t, &CNavalAI::SetBattleBehavior>)
        .def("setDetectionObjectType", &Settings::Set<int32_t, &CNavalAI::SetDetectionObjectType>)
        .def("setCriticalDamage", &Settings::SetFinite<&CNavalAI::SetCriticalHP>)
        .def("setAlarmMessageTime", &Settings::SetFinite<&CNavalAI::SetAlarmMessageTime>)
        .def("setAlarmMessageDetectionCount", &Settings::Set<int32_t, &CNavalAI::SetAlarmDetectionsCount>)
        .def("freeGroup", &Group::Free)
        .def("goOutGroup", &Group::GoOut)
        .def("restoreFormation", &Group::Restore)
        .def("returnToLeader", &Group::ReturnToLeader)
        .def("getLeader", &Group::Leader)
        .def("getStatus", &Group::Status)
        .def("isUnderLeaderControl", &Group::UnderLeaderControl);
    // Both calls add to the same class object, so their methods end up beside these on
    // "NavalObject".
    navalaiorders::RegisterGroupOrders(naval);
    navalaiorders::RegisterSenses(naval);
}
