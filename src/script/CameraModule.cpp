/*
 * Gives scripts the scene's camera and lets engine code push a mounted view or recentre the
 * tactical one. Most setters build a new policy, fill in its direction, target and limits, and
 * push it on the camera with a blend value. Starting values come from the camera bound for the
 * frame or from the policy on top, so they are read before the push. Script values are checked
 * before a policy is allocated, because a Python error travels as a C++ exception and would leave
 * a half-built policy behind. Two function pointers set from outside supply the scene root and the
 * action run when a followed object is released.
 */
#include "script/CameraModule.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_CurveFly.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "view/CCameraPolicy_CurveLookFrom.h"
#include "view/CCameraPolicy_FixedLook.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLook.h"
#include "view/CCameraPolicy_FreeLookFrom.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraCollisionQueries.h"
#include "view/PolicyTracker.h"
#include "view/PostEffectQueue.h"
#include "view/PolicyVesselSeam.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "scene/CSceneObject.h"

#include <boost/python.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace bp = boost::python;

namespace {

CameraModuleRootSource g_pfnCameraRootSource = nullptr;
CameraNextActorAction g_pfnCameraNextActor = nullptr;

// The scripts' limiter presets (rise, rotate): A and C allow no look-around.
const CCameraDirectionLimiter kLimiterPresetA({0.0f, 0.0f}, {0.0f, 0.0f});
const CCameraDirectionLimiter kLimiterPresetC({0.0f, 0.0f}, {0.0f, 0.0f});

// Where a curve item stands: a point or an object.
struct ScriptCurveTarget {
    float3 vcPoint;
    // When set, the object counts and vcPoint is not read. The plain pointer is held only for the
    // length of one setter call.
    CAbstract3DObject* pObject = nullptr;
};

// Connected to a release signal in SubstituteLockOn. The pointer is read when the signal fires, so
// an action set later also reaches connections made earlier.
void RunCameraNextActor()
{
    if (g_pfnCameraNextActor)
        g_pfnCameraNextActor();
}

// Degrees to radians: 45 becomes about 0.785.
constexpr float kScriptDegrees = 0.0174533f;

} // namespace

// Null brings back the default, the root of the current frame; see SceneCamera.
void SetCameraModuleRootSource(CameraModuleRootSource pfnSource) { g_pfnCameraRootSource = pfnSource; }
// With null, the release of a followed object runs nothing.
void SetCameraNextActorAction(CameraNextActorAction pfnAction) { g_pfnCameraNextActor = pfnAction; }

// All members are static, so the free functions at the end can share the helpers with the script
// bindings.
struct CameraScriptFunctions {
    static bp::object GetCamera() {
        CCamera* pCamera = SceneCamera();
        if (!pCamera)
            return bp::object();
        // bp::ptr wraps the pointer without owning or copying the camera, so a script must not use
        // the object after the camera is gone.
        return bp::object(bp::ptr(pCamera));
    }

    // The camera bound for the frame, normally the one the method is called on.
    static const CCamera& Current(const CCamera& c) {
        // No bound camera, or one of another type, falls back to c. Setters read the view from the
        // result but push their policy on c itself.
        const auto* pBound = dynamic_cast<const CCamera*>(CurrentFrame().pCamera);
        return pBound ? *pBound : c;
    }
    static float GameTime() { return CurrentFrame().fGameTime; }
    // Pushes and takes a tracker away, as every setter but the tactical ones.
    static void Push(CCamera& c, CCameraPolicy* pPolicy, float fBlend) {
        c.PushPolicy(pPolicy, fBlend);
        // The camera offers only a toggle, so without this test a camera that has no tracker would
        // gain one.
        if (c.HasPolicyTracker())
            c.TogglePolicyTracker();
    }

    static float3 Eye(const CCamera& c) { return c.GetEye(); }
    static float3 Target(const CCamera& c) { return c.GetTarget(); }
    static float3 Direction(const CCamera& c) { return c.m_vcDirection; }
    static float3 Up(const CCamera& c) { return c.GetUp(); }
    static float Fov(const CCamera& c) { return c.GetFov(); }
    static void ZoomIn(CCamera& c) { c.ZoomIn(); }
    static void ZoomOut(CCamera& c) { c.ZoomOut(); }
    static void FakeShake(CCamera& c, float fStrength) {
        RequireFiniteArgument(fStrength, "strength");
        c.FakeShake(fStrength);
    }
    static void SetShakeMaxDist(CCamera& c, float fDistance) {
        RequireFiniteArgument(fDistance, "distance");
        c.SetShakeMaxDist(fDistance);
    }
    static void EnableShake(CCamera& c, bool bOn) { c.SetShakeEnabled(bOn); }
    static void EnableLODs(CCamera& c, bool bOn) { c.EnableLODs(bOn); }
    static bool IsLODsEnabled(const CCamera& c) { return c.m_bLodEnabled; }
    static void OrientToHorizon(CCamera& c) { c.ResetPolicyDirections(); }
    static void SetEye(CCamera& c, const float3& vcEye) {
        RequireWorldPoint(vcEye, "setEye", "eye");
        c.setEye(vcEye);
    }
    static void AddCurvePoint(CCamera&, int, const float3&, int) {}

    // Row vectors by the view-projection; divided by W unless |W| is tiny
    // (behind the camera the point comes back mirrored).
    static bp::list ProjectToScreen(const CCamera& c, const bp::object& points) {
        bp::list result;
        const long n = bp::len(points);
        for (long i = 0; i < n; ++i) {
            // An item that does not convert to float3 raises a TypeError and ends the whole call.
            // Otherwise there is one result for each point in the same order, so scripts can match
            // them by index.
            const float3 p = bp::extract<float3>(points[i]);
            const float4 q = Transform(float4(p, 1.0f), c.m_mxViewProj);
            const float3 xyz(q.x, q.y, q.z);
            // The sign times the reciprocal of |W| amounts to a division by W: (2, 1, 3) with W =
            // 4 gives (0.5, 0.25, 0.75), and with W = -4 the x becomes -0.5. The threshold keeps
            // the reciprocal away from zero.
            if (std::fabs(q.w) > 0.0001f)
                result.append(xyz * (q.w > 0.0f ? 1.0f : -1.0f) * SafeReciprocal(std::fabs(q.w)));
            else
                result.append(xyz);
        }
        return result;
    }

    // The vessel the view rests on within the distance; 0 when none.
    static bp::object ObservedNaval(const CCamera& c, float fDistance) {
        RequireFiniteArgument(fDistance, "distance");
        // The answer for "none" is the integer 0 and not None, here and below.
        if (!PhysicsAPI::HasInstance())
            return bp::object(0);
        rigid::RaycastHit hit;
        // The mask holds just the naval group's bit. Only the closest hit is considered: if its
        // owner is no vessel, the result is 0 and nothing further along the ray is tried.
        const CPhysActor* pActor =
            PhysicsAPI::Instance().RaycastClosest(c.GetEye(), c.m_vcDirection, fDistance, 1u << PhysicsAPI::GROUP_NAVAL, hit);
        auto* pOwner = pActor ? dynamic_cast<CAbstractInteractiveObject*>(pActor->GetOwner()) : nullptr;
        if (!pOwner || !IsPolicyVessel(pOwner))
            return bp::object(0);
        return GetPythonWrapper(pOwner);
    }

    // ---- policies ----
    static void SetFreeLookPolicy(CCamera& c) {
        // Eye and direction are taken over so that the view starts where it is now; the other
        // fields keep the values the constructor gave them.
        auto* pPolicy = new CCameraPolicy_FreeLook(GameTime());
        const CCamera& current = Current(c);
        pPolicy->vcEye = current.GetEye();
        pPolicy->vcDirection = current.m_vcDirection;
        Push(c, pPolicy, 0.2f);
    }
    static void SetFixedLookPolicy(CCamera& c) {
        auto* pPolicy = new CCameraPolicy_FixedLook(GameTime());
        // The view to hold is that of the policy on top, taken over with its root and field of
        // view. This must happen before the push, after which the new policy would be the one on
        // top.
        if (const CCameraPolicy* pTop = c.GetTopPolicy()) {
            pPolicy->vcDirection = pTop->vcDirection;
            pPolicy->m_root = pTop->m_root;
            pPolicy->vcEye = pTop->vcEye;
            pPolicy->vcUp = pTop->vcUp;
            pPolicy->vcFOV = pTop->vcFOV;
        } else {
            // Without a policy the camera itself supplies the view. The field of view is not
            // copied here and keeps its initial value.
            const CCamera& current = Current(c);
            pPolicy->vcDirection = current.m_vcDirection;
            pPolicy->vcEye = current.GetEye();
            pPolicy->vcUp = current.GetUp();
            pPolicy->m_root.Reset(CRootObject::Current());
        }
        Push(c, pPolicy, 0.1f);
    }
    static void SetFreeLockOnPolicy(CCamera& c, CAbstract3DObject* pObject, const float3& vcOffset, float fBlend) {
        RequireFiniteArgument(vcOffset, "offset");
        RequireFiniteArgument(fBlend, "distance");
        // The camera builds and pushes this policy by its own method, so Push and its handling of
        // the tracker are not involved.
        c.SetFreeLockOnPolicy(pObject, vcOffset, fBlend);
    }
    // Boost.Python does not see C++ default arguments, so each shorter script form is a function
    // of its own that fills in the missing values. The same holds for the numbered functions
    // further down.
    static void SetFreeLockOnPolicy1(CCamera& c, CAbstract3DObject* pObject) {
        SetFreeLockOnPolicy(c, pObject, float3(0, 0, 1), -1.0f);
    }
    static void SetFreeLockOnPolicy2(CCamera& c, CAbstract3DObject* pObject, const float3& vcOffset) {
        SetFreeLockOnPolicy(c, pObject, vcOffset, -1.0f);
    }
    // Returns a policy that is not pushed yet, looking the way the camera looks now. The caller
    // sets the distances and must push it.
    static CCameraPolicy_FreeLockOn* NewLockOn(const CCamera& c, CAbstract3DObject* pObject) {
        auto* pPolicy = new CCameraPolicy_FreeLockOn(GameTime());
        pPolicy->vcDirection = Current(c).m_vcDirection;
        pPolicy->m_target.SetObject(pObject, CRootObject::Current());
        return pPolicy;
    }
    static void SetLockOnObjectPolicy(CCamera& c, CAbstract3DObject* pObject, float fDistance, float fMaxDistance) {
        RequireFiniteArgument(fDistance, "distance");
        RequireFiniteArgument(fMaxDistance, "maximum distance");
        CCameraPolicy_FreeLockOn* pPolicy = NewLockOn(c, pObject);
        // The view opens at its nearest distance: with 50 and 300 it starts at 50 and has the
        // range from 50 to 300. The order of the two distances is not checked.
        pPolicy->m_fViewDistance = pPolicy->m_fMinDistance = fDistance;
        pPolicy->m_fMaxDistance = fMaxDistance;
        Push(c, pPolicy, 0.2f);
        // Shake stays off after this view ends; no other setter here turns it on again, only
        // enableShake does.
        c.SetShakeEnabled(false);
    }
    // Null gives false, so the result of GetTopPolicy can be passed in unchecked.
    static bool IsCurveKind(const CCameraPolicy* p) {
        return p && (p->IsKindOf(CCameraPolicy::TYPEID_CURVE_FLY) || p->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOOK_FROM)
                     || p->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));
    }
    static void SetHighFreeLockOnPolicy(CCamera& c, CAbstractInteractiveObject& o, const float3& v) {
        RequireFiniteArgument(v, "direction");
        CCameraPolicy_FreeLockOn* pPolicy = NewLockOn(c, &o);
        // Read before the push, since it decides both the direction and the distance.
        const CCameraPolicy* pTop = c.GetTopPolicy();
        // A zero vector means that no direction was given, which is how the two-argument form
        // calls this. It also must not reach Normalize.
        if (!(v == float3())) {
            pPolicy->vcDirection = Normalize(v);
        } else if (IsCurveKind(pTop)) {
            // After a curve the view goes on in the direction where the curve left it.
            pPolicy->vcDirection = Current(c).m_vcDirection;
        } else {
            // The heading is flattened first, so the object's own pitch does not tilt the view. A
            // heading of (0, 0, 1) becomes (0, -0.7, 1) and, normalized, about (0, -0.57, 0.82),
            // which looks some 35 degrees downward along the heading.
            const float3 h = Normalize(float3(o.GetDirection().x, 0.0f, o.GetDirection().z));
            pPolicy->vcDirection = Normalize(float3(h.x, -0.7f, h.z));
        }
        const float fCameraDistance = o.GetCameraDistance();
        // Without a previous policy these distances stand, and the maximum keeps its initial
        // value.
        pPolicy->m_fViewDistance = pPolicy->m_fMinDistance = fCameraDistance;
        if (pTop) {
            // From where the previous view was: its eye's distance to the
            // target, within the camera distance and 500.
            pPolicy->m_fMaxDistance = 500.0f;
            // With a camera distance of 60, an eye 200 away gives 200, one 20 away gives 60 and
            // one 900 away gives 500. The inner min keeps the lower bound from exceeding the
            // upper, which std::clamp does not allow. NaN would pass through the clamp, hence the
            // separate test for finite values.
            const float fFrom = Length(pTop->vcEye - o.GetPosition());
            pPolicy->m_fViewDistance = std::isfinite(fFrom) ? std::clamp(fFrom, std::min(fCameraDistance, 500.0f), 500.0f)
                                                            : fCameraDistance;
        }
        Push(c, pPolicy, 0.3f);
    }
    static void SetHighFreeLockOnPolicy1(CCamera& c, CAbstractInteractiveObject& o) {
        SetHighFreeLockOnPolicy(c, o, float3());
    }
    // The node named by the object's camera locator in its mount's mesh; -1 when none.
    static int32_t MountNode(const CAbstractInteractiveObject& o, const CAbstract3DObject* pMount) {
        // Each step passes null on: no mount, a mount that is no CGameObject, or one without a
        // mesh all end in -1.
        const auto* pGameObject = dynamic_cast<const CGameObject*>(pMount);
        const CSceneObject* pMesh = pGameObject ? pGameObject->GetMesh() : nullptr;
        return pMesh ? pMesh->FindNode(o.GetCameraLocator()) : -1;
    }
    // A view from the object's camera mount that the player may turn within
    // no limits; nothing for an object without a mount.
    static void SetFixedPolicy(CCamera& c, CAbstractInteractiveObject& o, float, float, float fRate) {
        RequireFiniteArgument(fRate, "turning rate");
        // The rate is in degrees and becomes radians in the function called here.
        PushFixedCameraPolicy(c, o, fRate);
    }

    // ---- tactical view ----
    static const CCameraPolicy_Tactic* TopTactic(const CCamera& c) {
        const CCameraPolicy* pTop = c.GetTopPolicy();
        // The type id is tested before the unchecked cast. Another policy, or none, gives null, so
        // callers use the result as the test for a tactical view.
        return pTop && pTop->IsKindOf(CCameraPolicy::TYPEID_TACTIC) ? static_cast<const CCameraPolicy_Tactic*>(pTop)
                                                                      : nullptr;
    }
    // Moves the centre in the horizontal plane only. With the centre at height 10, a vcAt of (5,
    // 80, 7) gives (5, 10, 7).
    static void SetTacticCentre(CCameraPolicy_Tactic& policy, const float3& vcAt) {
        float3 F = policy.m_target.mxLocal.Translation();
        F.x = vcAt.x;
        F.z = vcAt.z;
        policy.m_target.mxLocal.SetTranslation(F);
    }
    // Centres on the place where the object is now. No target object is set, so the view does not
    // follow it when it moves on.
    static void FocusOn(CCamera& c, CAbstractInteractiveObject& o) {
        auto* pPolicy = new CCameraPolicy_Tactic(GameTime());
        const CCamera& current = Current(c);
        pPolicy->vcDirection = current.m_vcDirection;
        SetTacticCentre(*pPolicy, o.GetLocalPosition());
        // A tactical view that is already open keeps its distance, so refocusing moves the centre
        // without changing the zoom.
        if (const CCameraPolicy_Tactic* pPrevious = TopTactic(current))
            pPolicy->m_fViewDistance = pPolicy->m_fZoomTarget = pPrevious->m_fViewDistance;
        Push(c, pPolicy, 0.2f);
    }
    // Over the object, or without one where the previous tactical view
    // stood (over the camera's target when there was none); the view keeps
    // being tracked.
    static void SetTacticPolicy(CCamera& c, CAbstractInteractiveObject* pObject) {
        auto* pPolicy = new CCameraPolicy_Tactic(GameTime());
        pPolicy->vcDirection = Current(c).m_vcDirection;
        if (pObject) {
            // With a target object the view is tied to the object; the distances keep the policy's
            // initial values.
            pPolicy->m_target.SetObject(pObject, CRootObject::Current());
        } else {
            if (const CCameraPolicy_Tactic* pPrevious = TopTactic(c)) {
                pPolicy->vcEye = pPrevious->vcEye;
                pPolicy->m_fViewDistance = pPrevious->m_fViewDistance;
                // While the previous target had an object, its local matrix was relative to that
                // object. The new target has none, so the world matrix becomes the local one and
                // the view stays at the spot the object had reached.
                if (pPrevious->m_target.m_object)
                    pPolicy->m_target.mxLocal = pPrevious->m_target.mxWorld;
                else
                    SetTacticCentre(*pPolicy, pPrevious->m_target.mxLocal.Translation());
                pPolicy->vcFOV = pPrevious->vcFOV;
                pPolicy->vcUp = pPrevious->vcUp;
            } else {
                SetTacticCentre(*pPolicy, Current(c).GetTarget());
                // With no tactical view to continue, this one opens at its nearest distance.
                pPolicy->m_fViewDistance = pPolicy->m_fMinDistance;
            }
            // The world matrix starts as in a fresh target; the place is carried by mxLocal alone.
            pPolicy->m_target.mxWorld = CPolicyTarget().mxWorld;
            // Start and goal of the zoom both equal the view distance, so there is nothing to zoom
            // across when the view opens.
            pPolicy->m_fZoomTarget = pPolicy->m_fZoomFrom = pPolicy->m_fViewDistance;
        }
        // Pushed directly, because Push would take the tracker away that this view is meant to
        // keep. The test below keeps the toggle from removing one that is already there.
        c.PushPolicy(pPolicy, 0.5f);
        if (!c.HasPolicyTracker())
            c.TogglePolicyTracker();
    }
    // A script may also pass None to the other form, which arrives there as the same null pointer.
    static void SetTacticPolicy0(CCamera& c) { SetTacticPolicy(c, nullptr); }
    static CCamera* SceneCamera() {
        // An installed source decides alone: if it returns null there is no camera, and the
        // frame's root is not tried.
        ISceneRoot* pRoot = g_pfnCameraRootSource ? g_pfnCameraRootSource() : CurrentFrame().pRoot;
        return pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
    }

    static void SetFreeLookFromPolicy(CCamera& c, CAbstractInteractiveObject& o, float fRate, float fFactor,
                                      const float3& vcOffset) {
        RequireFiniteArgument(fRate, "turning rate");
        RequireFiniteArgument(fFactor, "factor");
        RequireFiniteArgument(vcOffset, "offset");
        auto* pPolicy = new CCameraPolicy_FreeLookFrom(GameTime());
        pPolicy->vcDirection = Current(c).m_vcDirection;
        CAbstract3DObject* pMount = o.GetCameraObject();
        // An object without a mount still gets the policy, with no locator or limits set;
        // PushFixedCameraPolicy, in contrast, does nothing in that case.
        pPolicy->m_target.SetObject(pMount, CRootObject::Current());
        pPolicy->m_target.mxLocal.SetTranslation(vcOffset);
        // Only the y speed is set from the rate; x keeps its initial value.
        pPolicy->m_vcMouseSpeed.y = fRate * kScriptDegrees;
        if (pMount) {
            pPolicy->m_target.m_nLocator = MountNode(o, pMount);
            // The lower limit comes first. Constraints of -10 and 60 degrees give about (-0.17,
            // 1.05) radians.
            pPolicy->m_limiter.m_vcRiseLimit =
                float2(o.GetCameraBottomConstraint(), o.GetCameraTopConstraint()) * kScriptDegrees;
            // The yaw range is the full width, so half of it goes to each side: 120 degrees allow
            // about 1.05 radians left and right of the middle.
            const float fYaw = 0.5f * o.GetCameraYawRange() * kScriptDegrees;
            pPolicy->m_limiter.m_vcRotateLimit = float2(-fYaw, fYaw);
        }
        Push(c, pPolicy, 0.2f);
    }
    static void SetFreeLookFromPolicy1(CCamera& c, CAbstractInteractiveObject& o) {
        SetFreeLookFromPolicy(c, o, 45.0f, 0.5f, float3());
    }
    static void SetFreeLookFromPolicy2(CCamera& c, CAbstractInteractiveObject& o, float fRate) {
        SetFreeLookFromPolicy(c, o, fRate, 0.5f, float3());
    }
    static void SetFreeLookFromPolicy3(CCamera& c, CAbstractInteractiveObject& o, float fRate, float fFactor) {
        SetFreeLookFromPolicy(c, o, fRate, fFactor, float3());
    }

    // ---- curves: every item is checked before anything is built ----
    static float CurveNumber(const bp::object& item, const char* pszWhat) {
        // Python integers are accepted as well as floats. The check comes first so that a wrong
        // item raises the message below instead of Boost.Python's general one.
        bp::extract<float> number(item);
        if (!number.check()) {
            PyErr_SetString(PyExc_TypeError, "a curve item holds something that is no number");
            bp::throw_error_already_set();
        }
        const float f = number();
        RequireFiniteArgument(f, pszWhat);
        return f;
    }
    static bp::object CurveItem(const bp::object& curve, long i, long nSize) {
        const bp::object item = curve[i];
        // Lists are refused even when their length fits. The type is tested before bp::len, which
        // would raise an error of its own for a value without a length.
        if (!PyTuple_Check(item.ptr()) || bp::len(item) != nSize) {
            PyErr_SetString(PyExc_TypeError, "a curve item is not a tuple of the expected length");
            bp::throw_error_already_set();
        }
        return item;
    }
    static ScriptCurveTarget CurveTarget(const bp::object& value) {
        ScriptCurveTarget target;
        // A point is tried first; only a value that does not convert to float3 is read as an
        // object.
        bp::extract<float3> point(value);
        if (point.check()) {
            target.vcPoint = point();
            RequireFiniteArgument(target.vcPoint, "curve point");
            return target;
        }
        bp::extract<CAbstract3DObject*> object(value);
        // None converts to a null pointer and passes check(), so the pointer itself has to be
        // tested as well.
        if (!object.check() || !object()) {
            PyErr_SetString(PyExc_TypeError, "a curve target is neither a point nor an object");
            bp::throw_error_already_set();
        }
        target.pObject = object();
        return target;
    }
    // Both forms end up tied to the current root: SetObject takes it as an argument, while a point
    // needs it set separately.
    static void SetCurveTarget(CPolicyTarget& out, const ScriptCurveTarget& target) {
        if (target.pObject)
            out.SetObject(target.pObject, CRootObject::Current());
        else {
            out.SetPoint(target.vcPoint);
            out.m_root.Reset(CRootObject::Current());
        }
    }

    // Near land or static geometry a curve would fly through it: while the
    // camera locks on an object, it keeps looking at that object instead.
    static bool SubstituteLockOn(CCamera& c, const ScriptCurveTarget& target) {
        const float3 vcAt = target.pObject ? target.pObject->GetPosition() : target.vcPoint;
        auto* pLockOn = static_cast<CCameraPolicy_FreeLockOn*>(c.FindFreeLockOnPolicy());
        // Null when there is no lock-on policy or its object is gone; the curve is then flown
        // wherever it leads. The test below checks this first, so the collision query runs only
        // when there is something to follow.
        CAbstract3DObject* pFollowed = pLockOn ? pLockOn->m_target.m_object.Get() : nullptr;
        if (!pFollowed || !CameraCollisionQueries::Current().OverlapsSphere(vcAt, 50.0f, kCameraGroundMask))
            return false;
        CCameraPolicy_FreeLockOn* pPolicy = NewLockOn(c, pFollowed);
        const auto* pInteractive = dynamic_cast<const CAbstractInteractiveObject*>(pFollowed);
        const float fDistance = pInteractive ? pInteractive->GetCameraDistance() : 5.0f;
        // With a camera distance of 30 the view opens at 60 and has the range from 30 to 120. An
        // object without a camera distance counts as 5, which gives 10, 5 and 20.
        pPolicy->m_fViewDistance = 2.0f * fDistance;
        pPolicy->m_fMinDistance = fDistance;
        pPolicy->m_fMaxDistance = 4.0f * fDistance;
        if (GetPolicyNavalType(pFollowed) == PolicyVesselSeam::kNavalTypeCutter)
            pPolicy->m_nLiftMode = 1;
        // When the followed object signals its release, the next-actor action runs. The connection
        // is stored in the policy, so this has to come before the push.
        pPolicy->m_releaseAction = pFollowed->signalRelease.connect(&RunCameraNextActor);
        // Pushed directly and not by Push, so that the tracker is kept, or added when missing.
        c.PushPolicy(pPolicy, 0.3f);
        if (!c.HasPolicyTracker())
            c.TogglePolicyTracker();
        return true;
    }

    // Starts a named effect over the duration with an intensity curve of
    // (fraction of the duration, value) keys; a running effect is left alone.
    static void PlayPostEffect(CCamera& c, const std::string& sName, const bp::object& keys, float fDuration) {
        RequireFiniteArgument(fDuration, "duration");
        typedModifier<float> curve;
        const long n = bp::len(keys);
        std::vector<std::pair<float, float>> points;
        // The keys are read in full before the queue is touched. A malformed key therefore raises
        // an error even when the effect would not be played, and never leaves an effect half set
        // up.
        for (long i = 0; i < n; ++i) {
            const bp::object item = CurveItem(keys, i, 2);
            points.emplace_back(CurveNumber(item[0], "key time"), CurveNumber(item[1], "key value"));
        }
        auto* pQueue = dynamic_cast<PostEffectQueue*>(c.GetPostEffects());
        const StringA sEffect(sName.c_str());
        // No queue, a disabled one or an effect already present ends the call without an error to
        // the script.
        if (!pQueue || !pQueue->IsEnabled() || pQueue->HasEffect(sEffect))
            return;
        for (const auto& [t, v] : points)
            curve.AddKey(t, v);
        // A description that was never switched on would run unseen.
        if (PostProcessing::PostEffect* pEffect = pQueue->AddEffectWithCurve(sEffect, curve, fDuration))
            pEffect->SetEnabled(true);
    }

    static void SetCurveLockOn(CCamera& c, const bp::object& targetValue, const bp::object& curve, float fDuration,
                               bool bLocalSpace, float fBlend, bool bSixth, const float3& vcSpeed, bool bLoop) {
        RequireFiniteArgument(fDuration, "duration");
        RequireFiniteArgument(fBlend, "interpolationTime");
        RequireFiniteArgument(vcSpeed, "speed");
        const long n = bp::len(curve);
        std::vector<CCameraPolicy_CurveLockOn::CURVE_KEY> keys;
        for (long i = 0; i < n; ++i) {
            // Each item is a tuple of the curve key followed by x, y and z.
            const bp::object item = CurveItem(curve, i, 4);
            keys.push_back({CurveNumber(item[0], "curve key"), CurveNumber(item[1], "curve x"),
                            CurveNumber(item[2], "curve y"), CurveNumber(item[3], "curve z")});
        }
        // An empty curve leaves the camera as it is. This comes before the target is read, so a
        // wrong target goes unreported in that case.
        if (keys.empty())
            return;
        const ScriptCurveTarget target = CurveTarget(targetValue);
        // When the lock-on view takes over, the curve and its duration, blend and loop settings
        // are dropped.
        if (SubstituteLockOn(c, target))
            return;
        auto* pPolicy = new CCameraPolicy_CurveLockOn(GameTime(), bLoop);
        pPolicy->m_root.Reset(CRootObject::Current());
        SetCurveTarget(pPolicy->m_target, target);
        pPolicy->m_fDuration = fDuration;
        pPolicy->m_bLocalSpaceRotate = bLocalSpace;
        pPolicy->m_limiter = bSixth ? kLimiterPresetA : kLimiterPresetC;
        // The speed is given in half turns: the default 0.25 becomes about 0.785 radians, the same
        // as the 45 degrees that the look-from forms use.
        pPolicy->m_vcMouseSpeed = {vcSpeed.x * 3.14159265f, vcSpeed.y * 3.14159265f};
        for (const auto& key : keys)
            *pPolicy->m_aKeys.AddNew() = key;
        Push(c, pPolicy, fBlend);
    }

    static void SetCurveLookFrom(CCamera& c, CAbstract3DObject* pEye, const bp::object& curve, float fDuration,
                                 float fRate, const float3& vcOffset) {
        RequireFiniteArgument(fDuration, "duration");
        RequireFiniteArgument(fRate, "turning rate");
        RequireFiniteArgument(vcOffset, "offset");
        const long n = bp::len(curve);
        std::vector<std::pair<float, ScriptCurveTarget>> nodes;
        for (long i = 0; i < n; ++i) {
            // Each item is a pair of a time and a point or object to look at. An empty curve is
            // accepted here and gives a policy without nodes.
            const bp::object item = CurveItem(curve, i, 2);
            nodes.emplace_back(CurveNumber(item[0], "curve time"), CurveTarget(item[1]));
        }
        auto* pPolicy = new CCameraPolicy_CurveLookFrom(GameTime());
        pPolicy->m_root.Reset(CRootObject::Current());
        pPolicy->m_eye.SetObject(pEye, CRootObject::Current());
        // The offset goes into the local matrix of the eye's target, set after the object it
        // belongs to.
        pPolicy->m_eye.mxLocal.SetTranslation(vcOffset);
        pPolicy->m_fDuration = fDuration;
        // One rate in degrees serves both axes.
        pPolicy->m_vcMouseSpeed = {fRate * kScriptDegrees, fRate * kScriptDegrees};
        for (const auto& [t, target] : nodes) {
            CurveLookFromNode node;
            node.t = t;
            SetCurveTarget(node.target, target);
            pPolicy->m_vecNodes.AddTail(node);
        }
        Push(c, pPolicy, 0.0f);
    }

    static void SetCurveFly(CCamera& c, const bp::object& curve, float fDuration, float fBlend, bool bOffsets,
                            bool bFifth) {
        RequireFiniteArgument(fDuration, "duration");
        RequireFiniteArgument(fBlend, "interpolationTime");
        const long n = bp::len(curve);
        std::vector<CurveFlyNode> nodes;
        for (long i = 0; i < n; ++i) {
            // Each item holds a time, the eye and the target, and each of the latter two may be a
            // point or an object.
            const bp::object item = CurveItem(curve, i, 3);
            CurveFlyNode node;
            node.t = CurveNumber(item[0], "curve time");
            // The nodes are local values until all items have been read, so an error in a later
            // item frees them with the vector.
            SetCurveTarget(node.eye, CurveTarget(item[1]));
            SetCurveTarget(node.target, CurveTarget(item[2]));
            nodes.push_back(node);
        }
        auto* pPolicy = new CCameraPolicy_CurveFly(GameTime());
        pPolicy->m_root.Reset(CRootObject::Current());
        pPolicy->m_fDuration = fDuration;
        pPolicy->m_limiter = bFifth ? kLimiterPresetA : kLimiterPresetC;
        pPolicy->m_bEyeOffsets = bOffsets;
        for (const CurveFlyNode& node : nodes)
            pPolicy->m_vecNodes.AddTail(node);
        Push(c, pPolicy, fBlend);
    }
    static void SetCurveLookFrom3(CCamera& c, CAbstract3DObject* pEye, const bp::object& curve, float fDuration) {
        SetCurveLookFrom(c, pEye, curve, fDuration, 45.0f, float3());
    }
    static void SetCurveLookFrom4(CCamera& c, CAbstract3DObject* pEye, const bp::object& curve, float fDuration,
                                  float fRate) {
        SetCurveLookFrom(c, pEye, curve, fDuration, fRate, float3());
    }
    // The shorter forms use no blend, and take the eye entries without the offset flag unless the
    // script sets it.
    static void SetCurveFly2(CCamera& c, const bp::object& curve, float fDuration) {
        SetCurveFly(c, curve, fDuration, 0.0f, false, false);
    }
    static void SetCurveFly3(CCamera& c, const bp::object& curve, float fDuration, float fBlend) {
        SetCurveFly(c, curve, fDuration, fBlend, false, false);
    }
    static void SetCurveFly4(CCamera& c, const bp::object& curve, float fDuration, float fBlend, bool bOffsets) {
        SetCurveFly(c, curve, fDuration, fBlend, bOffsets, false);
    }
};

void PushFixedCameraPolicy(CCamera& camera, CAbstractInteractiveObject& object, float fTurnRate) {
    using F = CameraScriptFunctions;
    // Checked before the policy is allocated; without a mount the camera keeps its present view.
    CAbstract3DObject* pMount = object.GetCameraObject();
    if (!pMount)
        return;
    // No nodes are added to this policy: only the eye, fixed to the mount, defines the view.
    auto* pPolicy = new CCameraPolicy_CurveLookFrom(F::GameTime());
    pPolicy->m_limiter = kLimiterPresetA;
    pPolicy->m_root.Reset(CRootObject::Current());
    pPolicy->m_eye.SetObject(pMount, CRootObject::Current());
    // Ties the eye to the node of the camera locator, or sets -1 when the mount has no mesh to
    // search.
    pPolicy->m_eye.m_nLocator = F::MountNode(object, pMount);
    pPolicy->m_fDuration = 1.0f;
    pPolicy->m_vcMouseSpeed = {fTurnRate * kScriptDegrees, fTurnRate * kScriptDegrees};
    F::Push(camera, pPolicy, 0.0f);
}

// float3 must have its Python converter before this runs, because Boost.Python converts the
// default of "mouseSpeed" to a Python object during registration. The argument names given there
// can be used as keywords by scripts, so renaming one changes the script interface.
void RegisterCameraModule() {
    using F = CameraScriptFunctions;
    bp::def("getCamera", &F::GetCamera);
    // Scripts cannot construct or copy a camera. Methods bound several times under one name form
    // overloads, which here differ in their number of arguments.
    bp::class_<CCamera, boost::noncopyable>("Camera", bp::no_init)
        .def("getEye", &F::Eye)
        .def("getTarget", &F::Target)
        .def("getDirection", &F::Direction)
        .def("getUp", &F::Up)
        .def("getFov", &F::Fov)
        .def("zoomIn", &F::ZoomIn)
        .def("zoomOut", &F::ZoomOut)
        .def("fakeShake", &F::FakeShake)
        .def("setShakeMaxDist", &F::SetShakeMaxDist)
        .def("enableShake", &F::EnableShake)
        .def("enableLODs", &F::EnableLODs)
        .def("isLODsEnabled", &F::IsLODsEnabled)
        .def("orientToHorizon", &F::OrientToHorizon)
        .def("setEye", &F::SetEye)
        .def("projectToScreen", &F::ProjectToScreen)
        .def("addCurvePoint", &F::AddCurvePoint)
        .def("getObservedNaval", &F::ObservedNaval)
        .def("setFreeLookPolicy", &F::SetFreeLookPolicy)
        .def("setFixedLookPolicy", &F::SetFixedLookPolicy)
        .def("setFreeLockOnPolicy", &F::SetFreeLockOnPolicy1)
        .def("setFreeLockOnPolicy", &F::SetFreeLockOnPolicy2)
        .def("setFreeLockOnPolicy", &F::SetFreeLockOnPolicy)
        .def("setLockOnObjectPolicy", &F::SetLockOnObjectPolicy)
        .def("setHighFreeLockOnPolicy", &F::SetHighFreeLockOnPolicy1)
        .def("setHighFreeLockOnPolicy", &F::SetHighFreeLockOnPolicy)
        .def("setFreeLookFromPolicy", &F::SetFreeLookFromPolicy1)
        .def("setFreeLookFromPolicy", &F::SetFreeLookFromPolicy2)
        .def("setFreeLookFromPolicy", &F::SetFreeLookFromPolicy3)
        .def("setFreeLookFromPolicy", &F::SetFreeLookFromPolicy)
        .def("renewFreeLookFromPolicy", &F::SetFreeLookFromPolicy3)
        .def("setFixedPolicy", &F::SetFixedPolicy)
        .def("setTacticPolicy", &F::SetTacticPolicy0)
        .def("setTacticPolicy", &F::SetTacticPolicy)
        .def("focusOn", &F::FocusOn)
        .def("playPostEffect", &F::PlayPostEffect)
        .def("setCurveLockOnPolicy", &F::SetCurveLockOn,
             (bp::arg("self"), bp::arg("target"), bp::arg("curve"), bp::arg("duration"), bp::arg("localSpace") = false,
              bp::arg("interpolationTime") = 0.0f, bp::arg("sixth") = false,
              bp::arg("mouseSpeed") = float3(0.25f, 0.25f, 0.5f), bp::arg("loop") = false))
        .def("setCurveLookFromPolicy", &F::SetCurveLookFrom3)
        .def("setCurveLookFromPolicy", &F::SetCurveLookFrom4)
        .def("setCurveLookFromPolicy", &F::SetCurveLookFrom)
        .def("setCurveFlyPolicy", &F::SetCurveFly2)
        .def("setCurveFlyPolicy", &F::SetCurveFly3)
        .def("setCurveFlyPolicy", &F::SetCurveFly4)
        .def("setCurveFlyPolicy", &F::SetCurveFly);
}

void CentreTacticViewOn(CAbstractInteractiveObject& object)
{
    using F = CameraScriptFunctions;
    // Acts only while a tactical view is on top, so an object never pulls the player out of
    // another kind of view. The test reads the camera bound for the frame, the same one from which
    // FocusOn takes direction and distance, while the policy goes to the scene's camera.
    if (CCamera* pCamera = F::SceneCamera(); pCamera && F::TopTactic(F::Current(*pCamera)))
        F::FocusOn(*pCamera, object);
}
