/*
 * Lets scripts work with the scene's root object: its clock and time scale, children, effects,
 * chronometers, physics rays and ropes. Static wrappers check the script's arguments where needed
 * and pass them to the root, the physics scene or the screens; RegisterCommonRoot binds them
 * either as methods of "RootObject", with the root as first argument, or as module functions,
 * several of which look up the current root at the time of the call. Scene objects go back to
 * Python through GetPythonWrapper, while a chronometer goes back inside a ScriptChronometer handle
 * that watches its lifetime.
 */
#include "script/CommonRoot.h"

#include "core/Logger.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEffects.h"
#include "script/ScriptScreens.h"
#include "script/SignalBridge.h"
#include "springs/CPhysRope.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <boost/python.hpp>

#include <cfloat>
#include <cmath>
#include <vector>

namespace bp = boost::python;

// What a script holds of a chronometer: it follows the chronometer's end
// (released, marked and dropped, or gone with its root) and then does
// nothing, so a handle kept too long never reaches freed memory.
class ScriptChronometer {
public:
    // A handle made this way acts like a dead one: its slot is empty, so Get returns null.
    ScriptChronometer() = default;
    // The pointer must not be null, as it is dereferenced to bind the slot. The bound method is
    // not called through the slot; the binding serves the lifetime tracking of sigc++, which
    // empties a slot when the trackable object behind it is destroyed.
    explicit ScriptChronometer(Chronometer* pChronometer)
        : m_pChronometer(pChronometer), m_life(sigc::mem_fun(*pChronometer, &ChronometerTrigger::isRunned)) {}

    // Tells whether the chronometer still exists by looking at the slot, without touching the
    // pointer's target. The other methods ask again on every call; do not keep the result across
    // code that may end the chronometer.
    Chronometer* Get() const { return m_life.empty() ? nullptr : m_pChronometer; }

    // The duration is checked before the handle is, so a bad number is treated alike on a live and
    // on a dead chronometer.
    void Run(float fSeconds) {
        RequireFiniteArgument(fSeconds, "seconds");
        if (Chronometer* p = Get())
            p->run(fSeconds);
    }
    // A dead chronometer counts as not running, so a script polling this sees false instead of an
    // error.
    bool IsRunned() const {
        const Chronometer* p = Get();
        return p && p->isRunned();
    }
    void Cancel() {
        if (Chronometer* p = Get())
            p->cancel();
    }
    // A dead chronometer hands out a signal of the script's own that never fires.
    static bp::object CutoffSignal(const bp::object& self) {
        // The function takes the Python object itself, not the C++ handle, because the lifetime
        // link made further down needs both Python objects.
        Chronometer* p = bp::extract<const ScriptChronometer&>(self)().Get();
        if (!p)
            return bp::object(ScriptSignalVoid());
        // This converter wraps a pointer without owning it: the signal stays a member of the
        // chronometer and is not deleted with its Python object.
        bp::reference_existing_object::apply<ScriptSignalVoid*>::type convert;
        // The handle takes over the new reference the converter returns, and raises the pending
        // Python error if that is null.
        bp::object signal(bp::handle<>(convert(&p->signalCutoff)));
        // The signal object keeps the handle's script object alive.
        bp::objects::make_nurse_and_patient(signal.ptr(), self.ptr());
        return signal;
    }

private:
    // Not owned, and valid only while m_life is not empty; read it through Get.
    Chronometer* m_pChronometer = nullptr;
    // Copying the handle copies this slot, and the copy is tracked in its own right. That matters
    // because Boost.Python stores a copy of the temporary handle that CreateChronometer builds.
    sigc::slot<bool()> m_life;
};

namespace {

constexpr const char kCommonRootLog[] = "Python/Common";
// The slowest game a script may ask for: a hundredth of real time.
constexpr float kMinScriptTimeScale = 0.01f;
// The ropes scripts make: ten segments of 4 cm radius, 0.2 per metre.
constexpr float kScriptRopeDensity = 0.2f;
constexpr float kScriptRopeRadius = 0.04f;
constexpr float kScriptRopeSegments = 10.0f;

} // namespace

struct CommonRootFunctions {
    // ---- the root and its clock ----
    static bp::object Root() { return GetPythonWrapper(CRootObject::Current()); }
    static float Time(const CRootObject& r) { return r.Clock().fTime; }
    static float LastTime(const CRootObject& r) { return r.Clock().fPrevTime; }
    static float Step(const CRootObject& r) { return r.Clock().fStep; }
    // The reference points into the root, so it is bound with return_internal_reference, which
    // keeps the Python root object alive as long as a script holds the signal.
    static ScriptSignalVoid& ReelExpandSignal(CRootObject& r) { return r.signalReelExpand; }
    static ScriptSignalVoid& ReleaseSignal(CRootObject& r) { return r.signalRelease; }

    // With the HUD its game-speed step follows the doubled scale; without
    // it the scale is taken as it is.
    static void SetTimeScale(CRootObject& r, float fScale) {
        // A scale of 0 or below would stop (or turn back) game time with no
        // pause to lift; scripts pause through "pause". Larger ones are cut
        // to the root's maximum below.
        RequireFiniteArgument(fScale, "scale");
        // The finite check stands before this one because comparisons with NaN are false, so a
        // range test alone is no reliable filter for it. A scale of 0.005 lies below the lower
        // bound, 0.5 lies inside the range.
        RequireArgumentInRange(fScale, kMinScriptTimeScale, FLT_MAX, "_setTimeScale", "scale");
        // In fixed time mode the request is dropped without an error, but only after its argument
        // has been checked.
        if (r.IsFixedTimeMode())
            return;
        ScriptScreens& screens = ScriptScreens::Get();
        if (!screens.HasHud()) {
            r.SetTimeScale(fScale);
            return;
        }
        // The doubled value must be in place before the step is applied, since the step follows
        // it. A script's 1.0 is stored as 2.0 and 0.5 as 1.0; TimeScale reads the root's value
        // back without halving it.
        r.SetTimeScale(2.0f * fScale);
        screens.ApplyTimeScaleStep();
    }
    static float TimeScale(const CRootObject& r) { return r.GetTimeScale(); }
    // Without a HUD the root is paused directly. With one, the scale is set to 1.0 and the HUD's
    // step applied, and the root's own Pause is not called from here. Fixed time mode ignores the
    // request.
    static void Pause(CRootObject& r) {
        if (r.IsFixedTimeMode())
            return;
        ScriptScreens& screens = ScriptScreens::Get();
        if (!screens.HasHud()) {
            r.Pause();
            return;
        }
        r.SetTimeScale(1.0f);
        screens.ApplyTimeScaleStep();
    }
    static void Resume(CRootObject& r) { r.Resume(); }
    static bool IsPaused(const CRootObject& r) { return r.IsPaused(); }
    static void SetFixedTimeMode(CRootObject& r, bool bFixed) { r.SetFixedTimeMode(bFixed); }
    static bool IsFixedTimeMode(const CRootObject& r) { return r.IsFixedTimeMode(); }
    // A curve with a point that is no finite number is refused (and logged) by the root.
    static void AddTimeCurve(CRootObject& r, const std::vector<float2>& points) { r.AddTimeCurve(TimeCurve(points)); }

    // ---- the scene ----
    static void Attach(CRootObject& r, CAbstract3DObject* pObject) { r.AttachChild(pObject); }
    static void Detach(CRootObject& r, CAbstract3DObject* pObject) { r.DetachChild(pObject); }
    static bp::object AttachMesh(CRootObject& r, const StringA& sFile, const float3& vcPosition) {
        RequireWorldPoint(vcPosition, "attachMesh", "position");
        // The factory is a function pointer that may be unset. That case and a mesh the factory
        // cannot make end the same way: an error in the log and None for the script, not an
        // exception.
        const CAbstract3DObject::MeshObjectFactory pfnFactory = CAbstract3DObject::GetMeshObjectFactory();
        CAbstract3DObject* pObject = pfnFactory ? pfnFactory(sFile) : nullptr;
        if (!pObject) {
            Logger::Instance().Log(Logger::Error, kCommonRootLog, __LINE__, "attachMesh: no object for mesh '%s'",
                                   sFile.c_str());
            return bp::object();
        }
        // The position is set before attaching, so the object joins the scene already in its
        // place. It is written to the local matrix and thus counts relative to the root.
        pObject->GetLocalMatrix().SetTranslation(vcPosition);
        r.AttachChild(pObject);
        return GetPythonWrapper(pObject);
    }
    // Torpedoes (and air bombs, once they have a kind of their own) among
    // the root's direct children.
    static bp::list IncidentalObjects(CRootObject& r) {
        bp::list result;
        // Empty child places are skipped, and torpedoes attached deeper in the tree are not found.
        // The list is built afresh on each call, so later changes among the children do not show
        // in it.
        for (uint32_t i = 0; i < r.GetChildCount(); ++i)
            if (CAbstract3DObject* pChild = r.GetChild(i); pChild && pChild->IsKindOf(WorldTypeIds::kTorpedo))
                result.append(GetPythonWrapper(pChild));
        return result;
    }
    static void CreateExplosion(CRootObject& r, const StringA& sType, const float3& vcPosition, int nKind,
                                CAbstract3DObject* pSource) {
        RequireWorldPoint(vcPosition, "createExplosion", "position");
        r.CreateExplosion(sType, vcPosition, nKind, pSource);
    }
    // The position has to be a usable world point, while the scale need only be finite. The two
    // shorter forms below end up here, so these checks cover them too.
    static void PlayEffect(CRootObject& r, const StringA& sName, const float3& vcPosition, uint32_t dwValue,
                           const float3& vcScale) {
        RequireWorldPoint(vcPosition, "playEffect", "position");
        RequireFiniteArgument(vcScale, "scale");
        StartScriptEffect(r, sName, vcPosition, dwValue, vcScale);
    }
    // Boost.Python cannot see C++ default arguments through a function pointer, so the defaults,
    // value 1 and scale (1, 1, 1), are spelled out in separate overloads, which Python tells apart
    // by the number of arguments.
    static void PlayEffect2(CRootObject& r, const StringA& sName, const float3& vcPosition) {
        PlayEffect(r, sName, vcPosition, 1, float3(1, 1, 1));
    }
    static void PlayEffect3(CRootObject& r, const StringA& sName, const float3& vcPosition, uint32_t dwValue) {
        PlayEffect(r, sName, vcPosition, dwValue, float3(1, 1, 1));
    }

    // ---- module functions on the current root ----
    static void BeginRenderSkipping() {
        // The name passed along is the one scripts call, so keep it equal to the registered name.
        // Without a current root nothing happens.
        if (CRootObject* pRoot = CurrentRootFor("beginRenderSkipping"))
            pRoot->SetRenderSkipping(true);
    }
    static void EndRenderSkipping() {
        if (CRootObject* pRoot = CurrentRootFor("endRenderSkipping"))
            pRoot->SetRenderSkipping(false);
    }
    // Gives None when there is no current root. Otherwise the root must supply a real chronometer,
    // because the handle's constructor dereferences it.
    static bp::object CreateChronometer() {
        CRootObject* pRoot = CurrentRootFor("createChronometer");
        return pRoot ? bp::object(ScriptChronometer(pRoot->CreateChronometer())) : bp::object();
    }
    // Both a current root and a live chronometer are needed. Once the chronometer is gone Get
    // returns null, so releasing it a second time through any copy of the handle does nothing.
    static void ReleaseChronometer(const ScriptChronometer& chronometer) {
        CRootObject* pRoot = CurrentRootFor("releaseChronometer");
        if (Chronometer* p = chronometer.Get(); pRoot && p)
            pRoot->RemoveChronometer(p);
    }
    // Works like the release but only marks the chronometer; the handle stays usable until the
    // chronometer really ends.
    static void MarkChronometer(const ScriptChronometer& chronometer) {
        CRootObject* pRoot = CurrentRootFor("markChronometer");
        if (Chronometer* p = chronometer.Get(); pRoot && p)
            pRoot->MarkChronometer(p);
    }
    static void BeginReel() { ScriptScreens::Get().BeginReel(); }
    static void EndReel() { ScriptScreens::Get().EndReel(); }

    // ---- rays ----
    // The actor hit first, or null: also without a physics scene and for a
    // ray that is no finite line.
    static const CPhysActor* Cast(const float3& vcOrigin, const float3& vcDirection, float fDistance,
                                  uint32_t dwMask) {
        // One NaN or infinity among the seven numbers is enough to refuse the ray before it
        // reaches the physics scene.
        const bool bFinite = std::isfinite(vcOrigin.x) && std::isfinite(vcOrigin.y) && std::isfinite(vcOrigin.z) &&
                             std::isfinite(vcDirection.x) && std::isfinite(vcDirection.y) &&
                             std::isfinite(vcDirection.z) && std::isfinite(fDistance);
        if (!bFinite || !PhysicsAPI::HasInstance())
            return nullptr;
        // The query requires somewhere to put the hit details, but callers here use the actor
        // alone.
        rigid::RaycastHit hit;
        return PhysicsAPI::Instance().RaycastClosest(vcOrigin, vcDirection, fDistance, dwMask, hit);
    }
    // Gives null for no actor, for an actor without an owner and for an owner that is no 3D
    // object, so a script cannot tell a miss from a hit on such an owner.
    static CAbstract3DObject* OwnerOf(const CPhysActor* pActor) {
        return pActor ? dynamic_cast<CAbstract3DObject*>(pActor->GetOwner()) : nullptr;
    }
    static bp::object RaytraceScene(const float3& vcOrigin, const float3& vcDirection, float fDistance,
                                    uint32_t dwMask) {
        return GetPythonWrapper(OwnerOf(Cast(vcOrigin, vcDirection, fDistance, dwMask)));
    }
    // Returns 1 unless something else blocks the line from the origin to the object's position.
    // With the origin at (0, 0, 0) and the object at (3, 4, 0) the ray runs 5 units along (0.6,
    // 0.8, 0); another object hit at distance 2 gives 0.
    static int CheckVisibility(const float3& vcOrigin, const CAbstractInteractiveObject* pObject, uint32_t dwMask) {
        if (!pObject)
            return 0;
        const float3 d = pObject->GetPosition() - vcOrigin;
        const float fLength = std::sqrt(LengthSq(d));
        // Skips the division when the two points practically coincide, where 0 / 0 would make the
        // direction NaN.
        const float3 vcDirection = fLength > 1e-20f ? d / fLength : float3();
        const CPhysActor* pActor = Cast(vcOrigin, vcDirection, fLength, dwMask);
        // The condition groups as (no hit or own hit) ? 1 : 0. A miss counts as visible, because
        // the ray ends at the object's position and may stop short of its body; for the same
        // reason the answer is 1 without a physics scene.
        return !pActor || OwnerOf(pActor) == pObject ? 1 : 0;
    }
    // Unlike the check above, this one follows the caller's direction and uses the object only for
    // the ray's length, so a miss gives 0: the first thing hit must be the object itself.
    static int CheckVisibility2(const float3& vcOrigin, const float3& vcDirection,
                                const CAbstractInteractiveObject* pObject, uint32_t dwMask) {
        if (!pObject)
            return 0;
        const float fLength = std::sqrt(LengthSq(pObject->GetPosition() - vcOrigin));
        const CPhysActor* pActor = Cast(vcOrigin, vcDirection, fLength, dwMask);
        return pActor && OwnerOf(pActor) == pObject ? 1 : 0;
    }
    // Returns the object hit, not a number; an owner that is not interactive, such as a plain 3D
    // object, comes back as None.
    static bp::object CheckVisibility3(const float3& vcOrigin, const float3& vcDirection, float fDistance,
                                       uint32_t dwMask) {
        CAbstract3DObject* pOwner = OwnerOf(Cast(vcOrigin, vcDirection, fDistance, dwMask));
        return GetPythonWrapper(dynamic_cast<CAbstractInteractiveObject*>(pOwner));
    }
    // The cursor is asked for last, once a root and a physics scene are known to exist, and
    // vcCursor is read only if that call succeeded. Any failure gives None.
    static bp::object PickUnderCursor(uint32_t dwMask) {
        float2 vcCursor;
        CRootObject* pRoot = CRootObject::Current();
        if (!pRoot || !PhysicsAPI::HasInstance() || !ScriptScreens::Get().GetCursorPoint(vcCursor))
            return bp::object();
        return GetPythonWrapper(pRoot->PickUnderCursorObject(vcCursor.x, vcCursor.y, dwMask));
    }
    // A rope between the first actors of two objects' physics models, as long
    // as the anchors (each in its object's coordinates) are apart, pulled
    // taut with the two bodies' weight; the root owns it.
    static bp::object ConnectByRope(CAbstractInteractiveObject* pA, const float3& vcAnchorA,
                                    CAbstractInteractiveObject* pB, const float3& vcAnchorB) {
        CRootObject* pRoot = CurrentRootFor("connectByRope");
        if (!pRoot)
            return bp::object();
        // A None argument and an object without a physics model both end up as a null actor, so
        // the single test below handles them together.
        CPhysActor* pActorA = pA && pA->GetPhysModel() ? pA->GetPhysModel()->GetActor(0) : nullptr;
        CPhysActor* pActorB = pB && pB->GetPhysModel() ? pB->GetPhysModel()->GetActor(0) : nullptr;
        if (!pActorA || !pActorB) {
            Logger::Instance().Log(Logger::Error, kCommonRootLog, __LINE__,
                                   "connectByRope: both objects need a physics body");
            return bp::object();
        }
        // The world positions serve only to measure the rope: anchors at (0, 0, 0) and (3, 4, 0)
        // give a length of 5. Connect below receives the anchors in their own local coordinates.
        const float3 vcA = TransformPoint(vcAnchorA, pActorA->GetGlobalPose());
        const float3 vcB = TransformPoint(vcAnchorB, pActorB->GetGlobalPose());
        // Mass times gravity: bodies of 1000 and 500 give (1000 + 500) * 9.8 = 14700.
        const float fWeight = (pActorA->GetMass() + pActorB->GetMass()) * 9.8f;
        // The rope is created only after the checks have passed, so no early return can leak it.
        // It is set up, then connected, and ownership passes to the root when it is attached.
        auto* pRope = new CPhysRope();
        pRope->Setup(kScriptRopeDensity, float2{-20.0f, 20.0f}, Length(vcB - vcA), kScriptRopeRadius,
                     kScriptRopeSegments);
        pRope->Connect(pActorA, vcAnchorA, pActorB, vcAnchorB, fWeight);
        pRoot->AttachChild(pRope);
        return GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pRope));
    }
};

// Functions whose first parameter is a CRootObject reference become methods, with Python's self
// filling that parameter. The three "playEffect" entries form one overloaded method.
void RegisterCommonRoot() {
    using F = CommonRootFunctions;
    // Python holds the root through a PythonPtr, not by value; no_init keeps scripts from making a
    // root of their own.
    bp::class_<CRootObject, PythonPtr<CRootObject>, boost::noncopyable>("RootObject", bp::no_init)
        .add_property("time", &F::Time)
        .add_property("lastTime", &F::LastTime)
        .add_property("dt", &F::Step)
        .add_property("signalReelExpand", bp::make_function(&F::ReelExpandSignal, bp::return_internal_reference<>()))
        .add_property("signalRelease", bp::make_function(&F::ReleaseSignal, bp::return_internal_reference<>()))
        .def("_setTimeScale", &F::SetTimeScale)
        .def("_getTimeScale", &F::TimeScale)
        .def("attach", &F::Attach)
        .def("attachMesh", &F::AttachMesh)
        .def("detach", &F::Detach)
        .def("getIncidentalObjects", &F::IncidentalObjects)
        .def("createExplosion", &F::CreateExplosion)
        .def("addTimeCurve", &F::AddTimeCurve)
        .def("pause", &F::Pause)
        .def("resume", &F::Resume)
        .def("isPaused", &F::IsPaused)
        .def("playEffect", &F::PlayEffect2)
        .def("playEffect", &F::PlayEffect3)
        .def("playEffect", &F::PlayEffect)
        .def("setFixedTimeMode", &F::SetFixedTimeMode)
        .def("isFixedTimeMode", &F::IsFixedTimeMode);
    // Python stores this handle by value, so dropping the Python object does not release the
    // chronometer; scripts do that with "releaseChronometer". The signal property needs no return
    // policy, since CutoffSignal ties the lifetimes itself.
    bp::class_<ScriptChronometer>("Chronometer", bp::no_init)
        .add_property("signalCutoff", bp::make_function(&ScriptChronometer::CutoffSignal))
        .def("run", &ScriptChronometer::Run)
        .def("isRunned", &ScriptChronometer::IsRunned)
        .def("cancel", &ScriptChronometer::Cancel);
    bp::def("getRoot", &F::Root);
    bp::def("_beginReel", &F::BeginReel);
    bp::def("_endReel", &F::EndReel);
    bp::def("beginRenderSkipping", &F::BeginRenderSkipping);
    bp::def("endRenderSkipping", &F::EndRenderSkipping);
    bp::def("createChronometer", &F::CreateChronometer);
    bp::def("releaseChronometer", &F::ReleaseChronometer);
    bp::def("markChronometer", &F::MarkChronometer);
    bp::def("raytraceScene", &F::RaytraceScene);
    // The three visibility functions differ in how they treat a miss: the first answers 1, the
    // second 0 and the third None.
    bp::def("checkObjectVisibility", &F::CheckVisibility);
    bp::def("checkObjectVisibility2", &F::CheckVisibility2);
    bp::def("checkObjectVisibility3", &F::CheckVisibility3);
    bp::def("pickUnderCursorObject", &F::PickUnderCursor);
    bp::def("connectByRope", &F::ConnectByRope);
}
