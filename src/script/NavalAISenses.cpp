// "NavalObject"'s weapons, detection, recognition and searchlights as its
// naval AI keeps them.
#include "script/NavalAIOrders.h"

#include "ai/AttackType.h"
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CWeaponState.h"
#include "ai/NavalAITypes.h"
#include "naval/CNavalObject.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "weapons/CWeaponObject.h"
#include "world/WorldObjectRegistry.h"

namespace bp = boost::python;

namespace navalaisenses {

using V = CNavalObject;
using NAI::CNavalAI;
using navalaiorders::AIOf;
using navalaiorders::AskableAI;
using navalaiorders::OrderableAI;

// The object type whose detection record a torpedo is judged by.
constexpr int32_t kTorpedoObjectType = 24;

// Two steps that can each give null: no AI, or an AI without attack control. AIOf does not look at
// the vessel's state, so a dead vessel still yields its control; a caller for whom that matters
// tests IsDead itself, as Alarm and Peace do.
NAI::CAttackControl* AttackControlOf(const V& v)
{
    const CNavalAI* pAI = AIOf(v);
    return pAI ? pAI->GetAttackControl() : nullptr;
}

// One null test in the caller covers both a vessel without an AI and an AI that returns no filter.
// The vessel's state is not checked here either.
NAI::CFilter* FilterOf(const V& v)
{
    const CNavalAI* pAI = AIOf(v);
    return pAI ? pAI->GetTargetFilter() : nullptr;
}

// A world object as scripts may hold it: live, else None.
bp::object LiveWrapper(CAbstractInteractiveObject* pObject)
{
    // The null test stands before the registry query, and a default-made bp::object is Python's
    // None, so a missing object and a dead one look the same to a script.
    return pObject && IsWorldObjectAlive(pObject) ? GetPythonWrapper(pObject) : bp::object();
}

// The gate differs by method and is part of each one's behaviour. Bomb and Prioritets go through
// OrderableAI and do nothing on a dead vessel, while the ammunition query, the factors and the
// excluded targets use AIOf and reach the AI whatever the vessel's state.
struct Weapons {
    static void Bomb(V& v, const float2& vcStart, const float2& vcEnd)
    {
        // All four coordinates are checked before the AI is looked up, so a number that is not
        // finite is refused even for a vessel that would have ignored the order.
        for (float f : {vcStart.x, vcStart.y, vcEnd.x, vcEnd.y})
            RequireFiniteArgument(f, "point");
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->Bomb(vcStart.x, vcStart.y, vcEnd.x, vcEnd.y, NAI::AttackBomb);
    }
    static void PlayerAttack(V&, V*, int32_t) {}
    static void Prioritets(V& v, int32_t eNavalType, int32_t eAttackType)
    {
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->SetPriorWeaponForType(eNavalType, eAttackType);
    }
    static void Alarm(V& v)
    {
        // AttackControlOf ignores the vessel's state, so the dead test is made here; a dead vessel
        // gives null and the order is dropped. Peace follows the same pattern.
        if (NAI::CAttackControl* pControl = v.IsDead() ? nullptr : AttackControlOf(v))
            pControl->Alarm();
    }
    static void Peace(V& v)
    {
        if (NAI::CAttackControl* pControl = v.IsDead() ? nullptr : AttackControlOf(v))
            pControl->Peace();
    }
    static int AmmoCount(const V& v, int32_t eType)
    {
        const CNavalAI* pAI = AIOf(v);
        return pAI ? pAI->GetAmmoCount(eType) : 0;
    }
    static int Firing(const V& v, int32_t eType)
    {
        const NAI::CAttackControl* pControl = AttackControlOf(v);
        // Scripts get an int, 0 or 1. A vessel without attack control counts as not firing.
        return pControl && pControl->IsFiringActive(eType) ? 1 : 0;
    }
    static void EffectiveDistance(V& v, int32_t eType, float fFactor)
    {
        RequireFiniteArgument(fFactor, "factor");
        if (CNavalAI* pAI = AIOf(v))
            pAI->SetEffectiveDistanceFactor(eType, fFactor);
    }
    // The weapons of a row (all rows for the whole), for one object type or
    // every one (type 0).
    static void AccuracyFor(V& v, int32_t eType, int32_t nObjectType, float fFactor)
    {
        RequireFiniteArgument(fFactor, "factor");
        if (NAI::CAttackControl* pControl = AttackControlOf(v))
            pControl->SetWeaponAccuracyFactor(eType, nObjectType, fFactor);
    }
    // Object type 0 stands for every type, so a call with weapon row 5 and factor 0.5 reaches the
    // attack control as (5, 0, 0.5). The check of the factor is left to AccuracyFor.
    static void Accuracy(V& v, int32_t eType, float fFactor) { AccuracyFor(v, eType, 0, fFactor); }
    static void LowAggression(V& v, bool bLow)
    {
        // The flag is turned round on its way in: true (low aggression) gives level 0, false gives
        // level 1.
        if (NAI::CAttackControl* pControl = AttackControlOf(v))
            pControl->SetAggressionLevel(bLow ? 0 : 1);
    }
    static void ExcludeTarget(V& v, CAbstractInteractiveObject* pObject)
    {
        if (CNavalAI* pAI = AIOf(v))
            pAI->AddExcludedTarget(pObject);
    }
    static void ResetTargets(V& v)
    {
        if (CNavalAI* pAI = AIOf(v))
            pAI->ClearExcludedTargets();
    }
    static void AttackSignal(V& v, bool bOn) { v.EnableAttackSignal(bOn); }
    static bp::object EnemyAttacker(const V& v)
    {
        // The last attacker is held under another type. The dynamic_cast gives null when there is
        // none or when it is not an interactive object, and LiveWrapper turns that, or a dead
        // attacker, into None.
        return LiveWrapper(dynamic_cast<CAbstractInteractiveObject*>(v.GetLastAttacker()));
    }
};

struct Senses {
    static void TorpedoLooking(V& v, float a, float b, float c, float d)
    {
        for (float f : {a, b, c, d})
            RequireFiniteArgument(f, "looking parameter");
        // Four script numbers fill eight fields: the first two stand once, two zeros follow, and
        // the last two are each doubled. Arguments (100, 200, 3, 4) become {100, 200, 0, 0, 3, 3,
        // 4, 4}.
        if (NAI::CFilter* pFilter = FilterOf(v))
            pFilter->SetLookingParams(kTorpedoObjectType, INavalTargetFilter::LookingParams{a, b, 0, 0, c, c, d, d});
    }
    static void Detected(V& v, CAbstractInteractiveObject* pObject)
    {
        NAI::CFilter* pFilter = FilterOf(v);
        // Boost.Python hands None to a pointer parameter as null, so the object is tested as well
        // as the filter.
        if (pFilter && pObject)
            pFilter->IncludeVisibility(pObject);
    }
    static bool SeenInBinocular(const V& v, CAbstractInteractiveObject* pObject)
    {
        const NAI::CFilter* pFilter = FilterOf(v);
        return pFilter && pFilter->IsInPlayerView(pObject);
    }
    static int ObjectCount(const V& v)
    {
        NAI::CFilter* pFilter = FilterOf(v);
        // Asks the filter for the enemy relation alone, so friends and neutrals are not in the
        // number.
        return pFilter ? static_cast<int>(pFilter->GetAIObjectCount(RELATION_ENEMY)) : 0;
    }
    static bp::object LastDetected(const V& v)
    {
        // The vessel itself must be live before its AI is read; LiveWrapper then makes the same
        // test on the object found.
        const CNavalAI* pAI = IsWorldObjectAlive(&v) ? AIOf(v) : nullptr;
        return pAI ? LiveWrapper(pAI->GetLastDetectedObject()) : bp::object();
    }
    static bp::object LastRecognized(const V& v)
    {
        const CNavalAI* pAI = IsWorldObjectAlive(&v) ? AIOf(v) : nullptr;
        return pAI ? GetPythonWrapper(pAI->GetLastRecognizedObject()) : bp::object();
    }
    static int LastDetectedType(const V& v)
    {
        const CNavalAI* pAI = AIOf(v);
        const CAbstractInteractiveObject* pObject = pAI ? pAI->GetLastDetectedObject() : nullptr;
        // Type 0 is the answer for no AI, nothing detected or a detected object that is no longer
        // live. The liveness test must precede GetObjectType, since the AI may still hold an
        // object that has died.
        return pObject && IsWorldObjectAlive(pObject) ? pObject->GetObjectType() : 0;
    }
    static void SearchLightTime(V& v, float fSeconds)
    {
        RequireFiniteArgument(fSeconds, "time");
        if (NAI::CFilter* pFilter = FilterOf(v))
            pFilter->SetSearchLightNeedDetectionTime(fSeconds);
    }
    static void SearchLightBehaviour(V& v, int32_t eBehaviour)
    {
        if (CNavalAI* pAI = AIOf(v))
            pAI->SetSearchlightBehavior(eBehaviour);
    }
    static void FinishLoading(V& v)
    {
        if (CNavalAI* pAI = AIOf(v))
            pAI->FinishLoading();
    }
    // The AI keeps no debug value of its own; the call is taken and dropped.
    static void DebugInfo(V&, int) {}
    static void DebugInfoF(V&, float) {}
};

} // namespace navalaisenses

// Adds to the class object the caller passes in, so the names land on the existing Python class.
// Scripts find members by these exact strings, so spellings such as "setWeaponPrioritets" and
// "setLowAIAttackAgressionLevel" have to stay as they are.
void navalaiorders::RegisterSenses(NavalObjectClass& naval)
{
    naval.def("bomb", &navalaisenses::Weapons::Bomb)
        .def("playerAttack", &navalaisenses::Weapons::PlayerAttack)
        .def("setWeaponPrioritets", &navalaisenses::Weapons::Prioritets)
        .def("alarm", &navalaisenses::Weapons::Alarm)
        .def("peace", &navalaisenses::Weapons::Peace)
        .def("getWeaponAmmoCount", &navalaisenses::Weapons::AmmoCount)
        .def("isWeaponFiring", &navalaisenses::Weapons::Firing)
        .def("setAIWeaponEffDistFactor", &navalaisenses::Weapons::EffectiveDistance)
        .def("setAIWeaponAccuracyFactor", &navalaisenses::Weapons::Accuracy)
        .def("setAIWeaponAccuracyFactorTargetType", &navalaisenses::Weapons::AccuracyFor)
        .def("setLowAIAttackAgressionLevel", &navalaisenses::Weapons::LowAggression)
        .def("addMissionExcludedTarget", &navalaisenses::Weapons::ExcludeTarget)
        .def("resetMissionExcludedTargets", &navalaisenses::Weapons::ResetTargets)
        .def("enableAttackSignal", &navalaisenses::Weapons::AttackSignal)
        .def("getEnemyAttacker", &navalaisenses::Weapons::EnemyAttacker)
        .def("setTorpedoLookingParams", &navalaisenses::Senses::TorpedoLooking)
        .def("setDetectedObject", &navalaisenses::Senses::Detected)
        .def("isObjectSeenInBinocular", &navalaisenses::Senses::SeenInBinocular)
        .def("getAIObjectCount", &navalaisenses::Senses::ObjectCount)
        .def("getLastDetectedObject", &navalaisenses::Senses::LastDetected)
        .def("getLastRecognizedObject", &navalaisenses::Senses::LastRecognized)
        .def("getLastDetectedObjectType", &navalaisenses::Senses::LastDetectedType)
        .def("setSearchLightNeedDetectionTime", &navalaisenses::Senses::SearchLightTime)
        .def("setNavalSearchLightBehavior", &navalaisenses::Senses::SearchLightBehaviour)
        .def("finishLoading", &navalaisenses::Senses::FinishLoading)
        .def("setDebugInfo", &navalaisenses::Senses::DebugInfo)
        .def("setDebugInfoF", &navalaisenses::Senses::DebugInfoF);
}
