/*
 * Gives scripts the crew: men, the managers that hold them, their teams and the slots within a
 * team. Scripts reach engine objects through wrappers, got either from GetPythonWrapper or, as a
 * new object on each call, from the wrapper map's GetSeparate. The functions between check
 * numbers, turn None and missing parts into a 0 or None result, and translate script integers to
 * flags. Looking requests share one path: each builds a target and passes it to Look, which gives
 * it to the man's queue. RegisterHumanModule ties it together and must run after
 * CAbstractInteractiveObject has its script class.
 */
#include "script/HumanModule.h"

#include "crew/CCabinTeam.h"
#include "crew/CCabiner.h"
#include "crew/CCameraTarget.h"
#include "crew/CCrewManager.h"
#include "crew/CHeadController.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CLookTarget.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CMachineGunner.h"
#include "crew/CNavalCrew.h"
#include "crew/CTeamSlot.h"
#include "crew/LookTargetQueue.h"
#include "naval/CNavalObject.h"
#include "config/FrameValues.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/SignalBridge.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace humanscript {

using H = CHumanObject;

// The look target kinds a script's point asks for: with its position handed
// to the head, or plain.
constexpr uint32_t kPointWithPosition = CLookTarget::kOwned | CLookTarget::kWithPosition;
// Differs from the kind above only in lacking kWithPosition; kOwned is set in both.
constexpr uint32_t kPlainPoint = CLookTarget::kOwned;

// A new script object of the object's most derived class on every call; it
// reads as released once the object is gone. None for null.
template <class T>
bp::object Reference(T* pObject)
{
    return PythonWrapperMap::Instance().GetSeparate(pObject);
}

// A queued target waits until the others have left; else it is current at once.
int Look(H& h, CLookTarget* pTarget, int bQueued)
{
    // Takes over the caller's reference to the target: it goes to the queue, or is released here
    // when the man has no queue, as otherwise nothing would let go of it. The caller must not use
    // the target afterwards.
    LookTargetQueue* pQueue = h.GetLookTargets();
    if (!pQueue) {
        pTarget->Release();
        return 0;
    }
    // The current target is taken from the back of the queue, so pushing at the front means
    // waiting and pushing at the back means taking over now.
    if (bQueued)
        pQueue->PushFront(pTarget);
    else
        pQueue->PushBack(pTarget);
    // Scripts read this as 1 when the target was taken and 0 when it was not.
    return 1;
}

struct Humans {
    // Returns the man's own result unchanged; the finite check on the power comes before he is
    // asked.
    static int Say(H& h, const StringA& sSentence, float fPower)
    {
        RequireFiniteArgument(fPower, "value");
        return h.Say(sSentence, fPower);
    }
    static int LookAtPoint(H& h, const float3& vcPoint, int bFlag, float fSeconds, int bQueued)
    {
        // Checked ahead of the queue test, so a NaN is refused even for a man who has no look
        // targets and would return 0 anyway.
        RequireFiniteArgument(vcPoint, "point");
        RequireFiniteArgument(fSeconds, "duration");
        // Tested before the target is made, so none is created just to be released again in Look.
        if (!h.GetLookTargets())
            return 0;
        // bFlag picks between the two kinds above: any value but 0 gives the one with its position
        // handed to the head.
        return Look(h, new CLookTarget(vcPoint, bFlag ? kPointWithPosition : kPlainPoint, fSeconds), bQueued);
    }
    static int LookAtObject(H& h, CAbstractInteractiveObject* pTarget, const float3& vcOffset, float fSeconds,
                            int bQueued)
    {
        RequireFiniteArgument(vcOffset, "offset");
        RequireFiniteArgument(fSeconds, "duration");
        // None from a script arrives as a null pointer and gives 0; without this test the
        // dereference below would go through null.
        if (!pTarget || !h.GetLookTargets())
            return 0;
        return Look(h, new CLookTarget(*pTarget, vcOffset, fSeconds), bQueued);
    }
    // At the other man's head when he shows one, else at him.
    static int LookAtHuman(H& h, H* pOther, float fSeconds, int bQueued)
    {
        RequireFiniteArgument(fSeconds, "duration");
        if (!pOther || !h.GetLookTargets())
            return 0;
        CHumanMesh* pMesh = pOther->GetMainMesh();
        const CHeadController* pHead = pOther->GetHeadController();
        // Both parts are needed, the mesh as the target and the head controller for the bone to
        // aim at. With either missing, the man himself becomes the target with a zero offset.
        if (pMesh && pHead)
            return Look(h, new CLookTarget(*pMesh, pHead->GetHeadBone(), fSeconds), bQueued);
        return Look(h, new CLookTarget(*pOther, float3{}, fSeconds), bQueued);
    }
    // A camera target already current only lasts longer.
    static int LookAtCamera(H& h, float fSeconds, int bQueued)
    {
        RequireFiniteArgument(fSeconds, "duration");
        LookTargetQueue* pQueue = h.GetLookTargets();
        if (!pQueue)
            return 0;
        // Nothing is added to the queue here, so repeated calls do not pile up camera targets. An
        // empty queue, or a current target of another kind, goes on to a new one below.
        if (CLookTarget* pLast = pQueue->GetCurrent(); pLast && pLast->IsCameraTarget()) {
            // Counts the target's own duration anew from now: with a duration of 4 at game time
            // 100, it expires at 104.
            pLast->SetExpiry(pLast->GetDuration() + CurrentFrame().fGameTime);
            return 1;
        }
        return Look(h, new CCameraTarget(fSeconds), bQueued);
    }
    static int PointOut(H& h, CAbstractInteractiveObject* pTarget, float fSeconds)
    {
        RequireFiniteArgument(fSeconds, "duration");
        // The target is passed on as it comes, null included when the script gives None; the
        // script gets 0 in either case.
        h.PointOut(pTarget, fSeconds);
        return 0;
    }
    static int PointOutPoint(H&, const float3&, float) { return 0; }
    static bp::list Commands(H& h)
    {
        // A new list on each call: a script may change it without touching the man's commands.
        bp::list out;
        for (const StringA& sLine : h.CommandList())
            out.append(sLine);
        return out;
    }
    static int Visible(const H& h) { return h.IsVisible() ? 1 : 0; }
    // Asks IsDeadForScript, whereas Suicide below tests IsDead; the two are separate questions to
    // the engine and need not be swapped for one another.
    static int Dead(const H& h) { return h.IsDeadForScript(); }
    static void SetRunMode(H& h, int nMode) { h.SetRunMode(nMode); }
    static void Suicide(H& h)
    {
        // A man already dead is left alone, so calling this twice does no more than calling it
        // once.
        if (!h.IsDead())
            h.Suicide();
    }
};

// The crew manager's side of the bindings. Single men, teams and slots come back as script
// objects, and a null from the manager is handed to the wrapper functions as it is.
struct Crews {
    using C = CCrewManager;
    static bp::object Team(const C& c, const StringA& sName) { return ScriptTeamOf(c.GetTeam(sName)); }
    static bp::object Nearest(const C& c) { return PythonWrapperMap::Instance().GetSeparate(c.GetNearestVisibleHuman()); }
    static bp::object Random(const C& c) { return PythonWrapperMap::Instance().GetSeparate(c.GetRandomVisibleHuman()); }
    static bp::list Visible(const C& c)
    {
        // A snapshot taken at the call; men who appear or vanish later do not change a list the
        // script already holds.
        bp::list out;
        for (H* pHuman : c.GetVisibleHumans())
            out.append(GetPythonWrapper(pHuman));
        return out;
    }
    // Vacant and Next use the same GetFreeMember: Vacant passes the script's preference and true,
    // Next passes false for both.
    static bp::object Vacant(C& c, int bPrefer) { return GetPythonWrapper(c.GetFreeMember(bPrefer != 0, true)); }
    static bp::object Next(C& c) { return GetPythonWrapper(c.GetFreeMember(false, false)); }
    // The speaking posts belong to a vessel's crew only.
    template <CTeamSlot* (C::*pfnSlot)() const>
    static bp::object NavalSlot(const C& c)
    {
        // The cast only tests the crew's kind. For any other crew the script gets None and the
        // slot method is not called; for a naval crew it is called through the base, where it is
        // declared.
        return dynamic_cast<const CNavalCrew*>(&c) ? Reference((c.*pfnSlot)()) : bp::object();
    }
    static bp::object Create(C& c, const StringA& sType) { return GetPythonWrapper(c.CreateHuman(sType)); }
    static void SetReserve(C& c, float fShare)
    {
        RequireFiniteArgument(fShare, "share");
        c.SetReservePercent(fShare);
    }
    static void Alarm(C& c) { c.Alarm(); }
    static void Panic(C& c) { c.Panic(); }
    static void Peace(C& c) { c.Peace(); }
};

struct NavalCrews {
    using N = CNavalCrew;
    // Fixes the engine method and its flag at compile time, so three methods serve six script
    // names: hideFlakGunners and unhideFlakGunners are the same method called with true and false.
    template <void (N::*pfnHide)(bool), bool bHide>
    static void Hide(N& n)
    {
        (n.*pfnHide)(bHide);
    }
    static void HideAll(N& n) { n.SetHidden(true); }
    static void UnhideAll(N& n) { n.SetHidden(false); }
    // Sends the command through the crew's SetProperty and reports its answer as 1 or 0.
    static int Execute(N& n, const StringA& sCommand) { return n.SetProperty(sCommand) ? 1 : 0; }
    static void AllRunMode(N& n, bool bRun) { n.SetRunMode(bRun); }
    static void Evac(N& n) { n.Evacuate(); }
};

// A team or post kept by a script reads false once its device is gone.
template <class T>
bool Alive(const bp::object& self)
{
    // Takes the script object rather than a T&: once the device is gone, Boost.Python could not
    // convert the argument, and the call would fail in the very case it has to report as false.
    return bp::extract<T*>(self).check();
}

struct Teams {
    static void Hide(CTeam& t, float fMinimum, float fMaximum)
    {
        // Both delays are checked before the team is told anything, so a bad maximum does not
        // leave it half ordered.
        RequireFiniteArgument(fMinimum, "minDelay");
        RequireFiniteArgument(fMaximum, "maxDelay");
        t.Hide(fMinimum, fMaximum);
    }
    static bp::object Slot(const CTeam& t, int nIndex)
    {
        // A negative index gives None. Without the test, the cast would turn -1 into 4294967295.
        return nIndex < 0 ? bp::object() : Reference(t.GetTeamSlot(static_cast<uint32_t>(nIndex)));
    }
    static sigc::signal<void()>& FocusMemberLost() { return CTeam::FocusMemberLost(); }
};

struct Slots {
    // Looks at the occupant, while the auto management functions below look at the crew member.
    static int Employed(const CTeamSlot& s) { return s.GetOccupant() ? 1 : 0; }
    static void EnableAuto(CTeamSlot& s, int bOn)
    {
        // A slot without a crew member ignores the request, and nothing is kept for whoever comes
        // later. AutoEnabled reports 0 for such a slot.
        if (ITeamSlotDuty* pMember = s.GetCrewMember())
            pMember->SetAutoManaged(bOn != 0);
    }
    static int AutoEnabled(const CTeamSlot& s)
    {
        const ITeamSlotDuty* pMember = s.GetCrewMember();
        return pMember && pMember->IsAutoManaged() ? 1 : 0;
    }
    static bp::object Human(const CTeamSlot& s) { return GetPythonWrapper(s.GetOccupant()); }
};

// The camera's look into a man's eyes, passed on to scripts as (man, his
// vessel, None).
ScriptSignalObject3& CameraWatchSignal()
{
    // One signal for the whole program, made on the first call. It is declared before the
    // connection so that it exists by the time the handler can run; being static, the handler uses
    // it without capturing it.
    static ScriptSignalObject3 signal;
    // Kept in a static so that connecting happens once; an ordinary local would connect again on
    // each call, and scripts would hear every look several times.
    static const sigc::connection feed = CHumanObject::SignalCameraWatch().connect(
        [](CHumanObject* pHuman, CNavalObject* pVessel, void*) {
            // The engine's third argument is dropped, and scripts get None in its place.
            signal.emit(GetPythonWrapper(pHuman), GetPythonWrapper(pVessel), bp::object());
        });
    return signal;
}

bp::object CreateHuman(const StringA& sType, const float3& vcPosition, const float3& vcDirection,
                       const float3& vcVelocity)
{
    // The three vectors are checked before anything is created, so a NaN in any of them leaves no
    // man behind. Going through pointers avoids copying them.
    for (const float3* p : {&vcPosition, &vcDirection, &vcVelocity})
        RequireFiniteArgument(*p, "position");
    return GetPythonWrapper(CCrewManager::CreateHumanAt(sType, vcPosition, vcDirection, vcVelocity));
}

bp::object CreateParachutist(const StringA& sType, const float3& vcPosition, const float3& vcDirection,
                             const float3& vcVelocity)
{
    // The same check as in CreateHuman, done before the parachutist is made.
    for (const float3* p : {&vcPosition, &vcDirection, &vcVelocity})
        RequireFiniteArgument(*p, "position");
    return GetPythonWrapper(CCrewManager::CreateParachutist(sType, vcPosition, vcDirection, vcVelocity));
}

void RegisterHumans()
{
    using F = Humans;
    // The lookAt forms are told apart by count and type: lookAt(man, 3.0, 0) has three arguments
    // and reaches LookAtHuman, while with four a point goes to LookAtPoint and an object, a man
    // included, to LookAtObject. CAbstractInteractiveObject must be registered first, being the
    // base.
    bp::class_<H, PythonPtr<H>, bp::bases<CAbstractInteractiveObject>, boost::noncopyable>("HumanObject", bp::no_init)
        .def("moveToTeam", &H::MoveToTeam)
        .def("say", &F::Say)
        .def("forceCommand", &H::ForceCommand)
        .def("pushCommand", &H::PushCommand)
        .def("playScript", &H::PlayScript)
        .def("pushScript", &H::PushScript)
        .def("lookAt", &F::LookAtPoint)
        .def("lookAt", &F::LookAtObject)
        .def("lookAt", &F::LookAtHuman)
        .def("pointOut", &F::PointOut)
        .def("pointOut", &F::PointOutPoint)
        .def("lookAtCamera", &F::LookAtCamera)
        .def("commandList", &F::Commands)
        .def("isVisible", &F::Visible)
        .def("isDead", &F::Dead)
        .def("setRunMode", &F::SetRunMode)
        .def("suicide", &F::Suicide)
        .add_static_property("signalCameraWatch",
                             bp::make_function(&CameraWatchSignal, bp::return_value_policy<bp::reference_existing_object>()));
    // This call is also the first use of the signal, so the feed from the engine is connected at
    // registration, before any script asks for it.
    MarkStaticScriptSignal(&CameraWatchSignal());
}

void RegisterCrews()
{
    using F = Crews;
    using C = CCrewManager;
    // Comes before NavalCrew below, which names it as its base and so inherits these methods.
    bp::class_<C, PythonPtr<C>, boost::noncopyable>("CrewManager", bp::no_init)
        .def("totalMembers", &C::GetTotalMembers)
        .def("remainMembers", &C::GetRemainMembers)
        .def("setRepairingTeamProc", &F::SetReserve)
        .def("getTeam", &F::Team)
        .def("getNearestVisibleHuman", &F::Nearest)
        .def("getRandomVisibleHuman", &F::Random)
        .def("getVisibleHumans", &F::Visible)
        .def("getVacantHuman", &F::Vacant)
        .def("getNextHuman", &F::Next)
        .def("getCapmateSlot", &F::NavalSlot<&C::GetCapmateSlot>)
        .def("getBosunSlot", &F::NavalSlot<&C::GetBosunSlot>)
        .def("getSailorSlot", &F::NavalSlot<&C::GetSailorSlot>)
        .def("createHuman", &F::Create)
        .def("alarm", &F::Alarm)
        .def("panic", &F::Panic)
        .def("peace", &F::Peace);
    using N = CNavalCrew;
    using G = NavalCrews;
    // A wrapper of a naval crew offers these beside the base's methods; one of another crew lacks
    // them, while the slot getters exist on both and give None there.
    bp::class_<N, PythonPtr<N>, bp::bases<C>, boost::noncopyable>("NavalCrew", bp::no_init)
        .def("hideHeavyGunners", &G::Hide<&N::HideHeavyGunners, true>)
        .def("hideFlakGunners", &G::Hide<&N::HideFlakGunners, true>)
        .def("hideLightGunners", &G::Hide<&N::HideLightGunners, true>)
        .def("unhideHeavyGunners", &G::Hide<&N::HideHeavyGunners, false>)
        .def("unhideFlakGunners", &G::Hide<&N::HideFlakGunners, false>)
        .def("unhideLightGunners", &G::Hide<&N::HideLightGunners, false>)
        .def("hideAll", &G::HideAll)
        .def("unhideAll", &G::UnhideAll)
        .def("isAllHidden", &N::IsAllHidden)
        .def("switchPeoples", &N::SwitchPeoples)
        .def("executeCommand", &G::Execute)
        .def("allSetRunMode", &G::AllRunMode)
        .def("evac", &G::Evac);
}

void RegisterTeams()
{
    // The lost-focus signal is static and belongs to no single team, so it is handed out as an
    // existing object, with no tie to any team's lifetime.
    bp::class_<CTeam, PythonPtr<CTeam>, boost::noncopyable>("Team", bp::no_init)
        .def("__bool__", &Alive<CTeam>)
        .def("hide", &Teams::Hide)
        .def("unhide", &CTeam::Unhide)
        .def("numSlots", &CTeam::GetSlotCount)
        .def("numEmployedSlots", &CTeam::GetEmployedSlotCount)
        .def("getSlot", &Teams::Slot)
        .add_static_property("focusMemberLost", bp::make_function(&Teams::FocusMemberLost,
                                                                  bp::return_value_policy<bp::reference_existing_object>()));
    MarkStaticScriptSignal(&CTeam::FocusMemberLost());
    // The kinds of team add no methods; having classes of their own lets a script tell them apart.
    // They must follow Team, their base.
    bp::class_<CMachineGunTeam, PythonPtr<CMachineGunTeam>, bp::bases<CTeam>, boost::noncopyable>("MachineGunTeam",
                                                                                                 bp::no_init);
    bp::class_<CCabinTeam, PythonPtr<CCabinTeam>, bp::bases<CTeam>, boost::noncopyable>("CabinTeam", bp::no_init);
    // Must precede MachineGunner and Cabiner, which are registered as kinds of slot.
    bp::class_<CTeamSlot, PythonPtr<CTeamSlot>, boost::noncopyable>("TeamSlot", bp::no_init)
        .def("__bool__", &Alive<CTeamSlot>)
        .def("employed", &Slots::Employed)
        .def("enableAutoManagement", &Slots::EnableAuto)
        .def("autoManagementEnabled", &Slots::AutoEnabled)
        .def("getHuman", &Slots::Human);
    bp::class_<CMachineGunner, PythonPtr<CMachineGunner>, bp::bases<CTeamSlot>, boost::noncopyable>("MachineGunner",
                                                                                                   bp::no_init);
    bp::class_<CCabiner, PythonPtr<CCabiner>, bp::bases<CTeamSlot>, boost::noncopyable>("Cabiner", bp::no_init);
}

} // namespace humanscript

bp::object ScriptCrewOf(CAbstract3DObject* pCrew)
{
    // An object that is not a crew, like a null pointer, comes out of the cast as null, which
    // gives the script None.
    return PythonWrapperMap::Instance().GetSeparate(dynamic_cast<CCrewManager*>(pCrew));
}

bp::object ScriptTeamOf(CTeam* pTeam)
{
    // Each call makes a new script object, so two results for the same team are not the same
    // object to a script.
    return humanscript::Reference(pTeam);
}

void RegisterHumanModule()
{
    // These three calls register separate families of classes, each with its bases first. The two
    // functions after them go into the scope that is current now, so the module must be the
    // current scope when this runs.
    humanscript::RegisterHumans();
    humanscript::RegisterCrews();
    humanscript::RegisterTeams();
    bp::def("createHuman", &humanscript::CreateHuman);
    bp::def("createParachutist", &humanscript::CreateParachutist);
}
