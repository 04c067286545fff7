#include "script/CameraModule.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_FixedLook.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLook.h"
#include "view/CCameraPolicy_FreeLookFrom.h"
#include "view/PolicyVesselSeam.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "scene/CSceneObject.h"

#include <boost/python.hpp>

#include <algorithm>
#include <cmath>

namespace bp = boost::python;

namespace {

CameraModuleRootSource g_pfnCameraRootSource = nullptr;

constexpr float kScriptDegrees = 0.0174533f;

} // namespace

void SetCameraModuleRootSource(CameraModuleRootSource pfnSource) { g_pfnCameraRootSource = pfnSource; }

struct CameraScriptFunctions {
    static bp::object GetCamera() {
        ISceneRoot* pRoot = g_pfnCameraRootSource ? g_pfnCameraRootSource() : CurrentFrame().pRoot;
        auto* pCamera = pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
        if (!pCamera)
            return bp::object();
        return bp::object(bp::ptr(pCamera));
    }

    // The camera bound for the frame, normally the one the method is called on.
    static const CCamera& Current(const CCamera& c) {
        const auto* pBound = dynamic_cast<const CCamera*>(CurrentFrame().pCamera);
        return pBound ? *pBound : c;
    }
    static float GameTime() { return CurrentFrame().fGameTime; }
    // Pushes and takes a tracker away, as every setter but the tactical ones.
    static void Push(CCamera& c, CCameraPolicy* pPolicy, float fBlend) {
        c.PushPolicy(pPolicy, fBlend);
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
        RequireFiniteArgument(vcEye, "eye");
        c.setEye(vcEye);
    }
    static void AddCurvePoint(CCamera&, int, const float3&, int) {}

    // Row vectors by the view-projection; divided by W unless |W| is tiny
    // (behind the camera the point comes back mirrored).
    static bp::list ProjectToScreen(const CCamera& c, const bp::object& points) {
        bp::list result;
        const long n = bp::len(points);
        for (long i = 0; i < n; ++i) {
            const float3 p = bp::extract<float3>(points[i]);
            const float4 q = Transform(float4(p, 1.0f), c.m_mxViewProj);
            const float3 xyz(q.x, q.y, q.z);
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
        if (!PhysicsAPI::HasInstance())
            return bp::object(0);
        rigid::RaycastHit hit;
        const CPhysActor* pActor =
            PhysicsAPI::Instance().RaycastClosest(c.GetEye(), c.m_vcDirection, fDistance, 1u << PhysicsAPI::GROUP_NAVAL, hit);
        auto* pOwner = pActor ? dynamic_cast<CAbstractInteractiveObject*>(pActor->GetOwner()) : nullptr;
        if (!pOwner || !IsPolicyVessel(pOwner))
            return bp::object(0);
        return GetPythonWrapper(pOwner);
    }

    // ---- policies ----
    static void SetFreeLookPolicy(CCamera& c) {
        auto* pPolicy = new CCameraPolicy_FreeLook(GameTime());
        const CCamera& current = Current(c);
        pPolicy->vcEye = current.GetEye();
        pPolicy->vcDirection = current.m_vcDirection;
        Push(c, pPolicy, 0.2f);
    }
    static void SetFixedLookPolicy(CCamera& c) {
        auto* pPolicy = new CCameraPolicy_FixedLook(GameTime());
        if (const CCameraPolicy* pTop = c.GetTopPolicy()) {
            pPolicy->vcDirection = pTop->vcDirection;
            pPolicy->m_root = pTop->m_root;
            pPolicy->vcEye = pTop->vcEye;
            pPolicy->vcUp = pTop->vcUp;
        } else {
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
        c.SetFreeLockOnPolicy(pObject, vcOffset, fBlend);
    }
    static void SetFreeLockOnPolicy1(CCamera& c, CAbstract3DObject* pObject) {
        SetFreeLockOnPolicy(c, pObject, float3(0, 0, 1), -1.0f);
    }
    static void SetFreeLockOnPolicy2(CCamera& c, CAbstract3DObject* pObject, const float3& vcOffset) {
        SetFreeLockOnPolicy(c, pObject, vcOffset, -1.0f);
    }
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
        pPolicy->m_fViewDistance = pPolicy->m_fMinDistance = fDistance;
        pPolicy->m_fMaxDistance = fMaxDistance;
        Push(c, pPolicy, 0.2f);
        c.SetShakeEnabled(false);
    }
    static bool IsCurveKind(const CCameraPolicy* p) {
        return p && (p->IsKindOf(CCameraPolicy::TYPEID_CURVE_FLY) || p->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOOK_FROM)
                     || p->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));
    }
    static void SetHighFreeLockOnPolicy(CCamera& c, CAbstractInteractiveObject& o, const float3& v) {
        RequireFiniteArgument(v, "direction");
        CCameraPolicy_FreeLockOn* pPolicy = NewLockOn(c, &o);
        const CCameraPolicy* pTop = c.GetTopPolicy();
        if (!(v == float3())) {
            pPolicy->vcDirection = Normalize(v);
        } else if (IsCurveKind(pTop)) {
            pPolicy->vcDirection = Current(c).m_vcDirection;
        } else {
            const float3 h = Normalize(float3(o.GetDirection().x, 0.0f, o.GetDirection().z));
            pPolicy->vcDirection = Normalize(float3(h.x, -0.7f, h.z));
        }
        const float fCameraDistance = o.GetCameraDistance();
        pPolicy->m_fViewDistance = pPolicy->m_fMinDistance = fCameraDistance;
        if (pTop) {
            // From where the previous view was: its eye's distance to the
            // target, within the camera distance and 500.
            pPolicy->m_fMaxDistance = 500.0f;
            const float fFrom = Length(pTop->vcEye - o.GetPosition());
            pPolicy->m_fViewDistance = std::isfinite(fFrom) ? std::clamp(fFrom, std::min(fCameraDistance, 500.0f), 500.0f)
                                                            : fCameraDistance;
        }
        Push(c, pPolicy, 0.3f);
    }
    static void SetHighFreeLockOnPolicy1(CCamera& c, CAbstractInteractiveObject& o) {
        SetHighFreeLockOnPolicy(c, o, float3());
    }
    static void SetFreeLookFromPolicy(CCamera& c, CAbstractInteractiveObject& o, float fRate, float fFactor,
                                      const float3& vcOffset) {
        RequireFiniteArgument(fRate, "turning rate");
        RequireFiniteArgument(fFactor, "factor");
        RequireFiniteArgument(vcOffset, "offset");
        auto* pPolicy = new CCameraPolicy_FreeLookFrom(GameTime());
        pPolicy->vcDirection = Current(c).m_vcDirection;
        CAbstract3DObject* pMount = o.GetCameraObject();
        pPolicy->m_target.SetObject(pMount, CRootObject::Current());
        pPolicy->m_target.mxLocal.SetTranslation(vcOffset);
        pPolicy->m_vcMouseSpeed.y = fRate * kScriptDegrees;
        if (pMount) {
            const auto* pGameObject = dynamic_cast<const CGameObject*>(pMount);
            const CSceneObject* pMesh = pGameObject ? pGameObject->GetMesh() : nullptr;
            pPolicy->m_target.m_nLocator = pMesh ? pMesh->FindNode(o.GetCameraLocator()) : -1;
            pPolicy->m_limiter.m_vcRiseLimit =
                float2(o.GetCameraBottomConstraint(), o.GetCameraTopConstraint()) * kScriptDegrees;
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
};

void RegisterCameraModule() {
    using F = CameraScriptFunctions;
    bp::def("getCamera", &F::GetCamera);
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
        .def("renewFreeLookFromPolicy", &F::SetFreeLookFromPolicy3);
}
