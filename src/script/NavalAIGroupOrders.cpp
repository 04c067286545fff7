// "NavalObject"'s groups, group orders, docking and cruise control.
#include "script/NavalAIOrders.h"

#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "ai/NavalAITypes.h"
#include "naval/CNavalObject.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "world/WorldObjectRegistry.h"

#include <array>
#include <vector>

namespace bp = boost::python;

namespace navalaigroups {

using V = CNavalObject;
using NAI::CNavalAI;
using navalaiorders::AIOf;
using navalaiorders::OrderableAI;

// A list item of the class asked for (None gives a null pointer); anything
// else raises TypeError and ends the call.
template <class T>
T ItemAs(const bp::object& item, const char* pszWhat)
{
    // For a pointer type extract accepts None and yields null, so callers have to expect null
    // items. For a value type such as float3, None fails the check.
    bp::extract<T> value(item);
    if (!value.check()) {
        // PyErr_Format just sets the Python error. The throw on the next line is what leaves the
        // C++ call and lets Boost.Python report it; without it the extraction below would still
        // run.
        PyErr_Format(PyExc_TypeError, "a list item is no %s", pszWhat);
        bp::throw_error_already_set();
    }
    return value();
}

V* VesselItem(const bp::object& item)
{
    return ItemAs<V*>(item, "NavalObject");
}

bool Joins(const V* pVessel)
{
    // The order matters: null first, then the registry, and IsDead last, because that one reads
    // the vessel itself and must not touch one the registry no longer knows.
    return pVessel && IsWorldObjectAlive(pVessel) && !pVessel->IsDead();
}

template <class T>
std::vector<T*> ItemsOf(const bp::list& items, const char* pszWhat)
{
    // The whole list is converted before the caller gives an order, so a wrong item raises with
    // nothing half done. None items keep their place as null pointers: [a, None] becomes {a,
    // null}.
    std::vector<T*> out;
    const auto n = bp::len(items);
    out.reserve(static_cast<size_t>(n));
    for (bp::ssize_t i = 0; i < n; ++i)
        out.push_back(ItemAs<T*>(items[i], pszWhat));
    return out;
}

// The forms of "makeGroup" sort out members with Joins and hand back the caller. Attack, cover and
// move return nothing, pass their lists on unfiltered and do nothing when the caller is dead.
struct Groups {
    // The members that are live and not dead, in list order; the caller
    // leads them.
    static bp::object Make(V& v, const bp::list& members, float fSpacing)
    {
        RequireFiniteArgument(fSpacing, "spacing");
        const auto n = bp::len(members);
        std::vector<V*> vessels;
        // With members [a, None, b, c] and b dead, the group gets {a, c}. Items are read before
        // the AI is looked up, so a wrong one raises before a group changes.
        for (bp::ssize_t i = 0; i < n; ++i)
            if (V* pVessel = VesselItem(members[i]); Joins(pVessel))
                vessels.push_back(pVessel);
        if (CNavalAI* pAI = AIOf(v))
            CNavalAI::MakeGroup(pAI, vessels, fSpacing);
        // The caller's script object comes back even when it has no naval AI and no group was
        // made.
        return GetPythonWrapper(&v);
    }
    static bp::object MakePlain(V& v, const bp::list& members) { return Make(v, members, 0.0f); }
    // Each member keeps its offset's x and z; a member left out takes its
    // offset with it. Every item is read before anything is ordered.
    static bp::object MakeAt(V& v, const bp::list& members, const bp::list& offsets, float fSpacing)
    {
        RequireFiniteArgument(fSpacing, "spacing");
        const auto n = bp::len(members);
        std::vector<V*> vessels;
        std::vector<float2> points;
        // One index walks both lists. An offset list that is too short raises IndexError at the
        // first missing place, before the AI is touched; offsets beyond the last member are not
        // read.
        for (bp::ssize_t i = 0; i < n; ++i) {
            const float3 vcOffset = ItemAs<float3>(offsets[i], "float3");
            RequireFiniteArgument(vcOffset, "offset");
            V* pVessel = VesselItem(members[i]);
            // Skips after the offset has been read and before either push, which keeps the two
            // vectors the same length. Members [a, b, c] with b dead and offsets (10,0,5),
            // (20,0,5), (30,0,5) give {a, c} and {(10,5), (30,5)}.
            if (!Joins(pVessel))
                continue;
            vessels.push_back(pVessel);
            points.emplace_back(vcOffset.x, vcOffset.z);
        }
        if (CNavalAI* pAI = AIOf(v)) {
            // A vessel that already leads gives up its old group before the new members go in.
            // With another status it goes straight to SetGroupMembers.
            if (pAI->GetStatus() == NAI::StatusLeader)
                pAI->FreeGroup();
            pAI->SetGroupMembers(vessels, points, fSpacing);
        }
        return GetPythonWrapper(&v);
    }
    static bp::object MakeAtPlain(V& v, const bp::list& members, const bp::list& offsets)
    {
        return MakeAt(v, members, offsets, 0.0f);
    }
    static void Attack(V& v, const bp::list& targets)
    {
        if (v.IsDead())
            return;
        // Read ahead of the AI lookup, so a wrong item raises TypeError even for a caller without
        // a naval AI. A dead caller has returned by now and its list isn't looked at.
        const std::vector<CAbstractInteractiveObject*> objects = ItemsOf<CAbstractInteractiveObject>(targets, "InteractiveObject");
        if (CNavalAI* pAI = AIOf(v))
            pAI->GroupAttack(objects);
    }
    static void Cover(V& v, const bp::list& targets)
    {
        if (v.IsDead())
            return;
        const std::vector<CAbstractInteractiveObject*> objects = ItemsOf<CAbstractInteractiveObject>(targets, "InteractiveObject");
        if (CNavalAI* pAI = AIOf(v))
            pAI->GroupCover(objects);
    }
    static void MoveTo(V& v, const bp::list& members, const float2& vcPoint)
    {
        // The point is checked before the death test, so a bad number raises on a dead vessel too.
        RequireFiniteArgument(vcPoint.x, "point");
        RequireFiniteArgument(vcPoint.y, "point");
        if (v.IsDead())
            return;
        const std::vector<V*> vessels = ItemsOf<V>(members, "NavalObject");
        // The caller's AI is just the condition for the order. The call itself is static and gets
        // the list alone, so the caller moves along when the list names it.
        if (AIOf(v))
            CNavalAI::GroupMoveTo(vessels, vcPoint.x, vcPoint.y);
    }
};

struct Docking {
    static void DockTo(V& v, V* pTarget)
    {
        // Needs a living vessel with a naval AI and a target; with None as target the present
        // orders stay as they are.
        if (CNavalAI* pAI = OrderableAI(v); pAI && pTarget)
            pAI->DockTo(pTarget);
    }
    static bool IsDockingAt(const V& v, V* pOther, float fDistance)
    {
        RequireFiniteArgument(fDistance, "distance");
        const CNavalAI* pAI = OrderableAI(v);
        return pAI && pAI->IsDockingTo(pOther, fDistance);
    }
    // Asks with a distance of 0 and leaves its meaning to the AI.
    static bool IsDocking(const V& v, V* pOther) { return IsDockingAt(v, pOther, 0.0f); }
};

struct Cruise {
    // The common movement control and, when there is one, the group's.
    static std::array<NAI::CNavalBaseControl*, 2> Controls(const CNavalAI& ai)
    {
        // Either entry may be null, so the loops over this array test each pointer before using
        // it.
        return {ai.GetCommonControl(), ai.GetGroupControl()};
    }
    // Cruise control switches only while the active control exists.
    static void Switch(V& v, bool bOn)
    {
        CNavalAI* pAI = AIOf(v);
        // Asking for the state it already has does nothing, so a script may repeat the call
        // without Enable running again. The vessel isn't asked whether it is dead.
        if (pAI && pAI->IsEnabled() != bOn && pAI->GetActiveControl())
            pAI->Enable(bOn);
    }
    static void Enable(V& v) { Switch(v, true); }
    static void Disable(V& v) { Switch(v, false); }
    static bool Enabled(const V& v)
    {
        const CNavalAI* pAI = AIOf(v);
        return pAI && pAI->IsEnabled();
    }
    static void MaxSpeed(V& v, float fSpeed)
    {
        RequireFiniteArgument(fSpeed, "speed");
        // What scripts call the maximum speed is stored as the AI's default speed.
        if (CNavalAI* pAI = OrderableAI(v))
            pAI->SetDefaultSpeed(fSpeed);
    }
    static void AvoidDistance(V& v, float fDistance, int32_t nObjectType)
    {
        RequireFiniteArgument(fDistance, "distance");
        CNavalAI* pAI = OrderableAI(v);
        if (!pAI)
            return;
        // Sets the distance on both controls, so a vessel with a group control doesn't keep a
        // different one there. The script gives distance and then type; the engine call takes them
        // the other way round.
        for (NAI::CNavalBaseControl* pControl : Controls(*pAI))
            if (pControl)
                pControl->SetEnemyAvoidDistance(nObjectType, fDistance);
    }
    static void ExcludeObstacle(V& v, CAbstractInteractiveObject* pObject)
    {
        // The exclusion is added through the AI, while the reset below clears the lists of the
        // controls one by one.
        if (CNavalAI* pAI = AIOf(v))
            pAI->AddExcludedObstacle(pObject);
    }
    static void ResetObstacles(V& v)
    {
        CNavalAI* pAI = AIOf(v);
        if (!pAI)
            return;
        for (NAI::CNavalBaseControl* pControl : Controls(*pAI))
            if (pControl)
                pControl->ClearMissionExcludedObstacles();
    }
};

} // namespace navalaigroups

void navalaiorders::RegisterGroupOrders(NavalObjectClass& naval)
{
    // Two forms of "makeGroup" take two arguments and are told apart by type: a number is the
    // spacing, a list the offsets. The others differ in count, as the two forms of "isDockingTo"
    // do.
    naval.def("makeGroup", &navalaigroups::Groups::MakePlain)
        .def("makeGroup", &navalaigroups::Groups::Make)
        .def("makeGroup", &navalaigroups::Groups::MakeAtPlain)
        .def("makeGroup", &navalaigroups::Groups::MakeAt)
        .def("groupAttack", &navalaigroups::Groups::Attack)
        .def("groupCover", &navalaigroups::Groups::Cover)
        .def("groupMoveTo", &navalaigroups::Groups::MoveTo)
        .def("dockTo", &navalaigroups::Docking::DockTo)
        .def("isDockingTo", &navalaigroups::Docking::IsDocking)
        .def("isDockingTo", &navalaigroups::Docking::IsDockingAt)
        .def("enableCruiseControl", &navalaigroups::Cruise::Enable)
        .def("disableCruiseControl", &navalaigroups::Cruise::Disable)
        .def("isCruiseControlEnabled", &navalaigroups::Cruise::Enabled)
        .def("setAIMaxSpeed", &navalaigroups::Cruise::MaxSpeed)
        .def("setEnemyAvoidingDistance", &navalaigroups::Cruise::AvoidDistance)
        .def("addMissionExcludedObstacle", &navalaigroups::Cruise::ExcludeObstacle)
        .def("resetMissionExcludedObstacles", &navalaigroups::Cruise::ResetObstacles);
}
