/*
 * Owns the library objects and the single scene, and drives them at a fixed step behind the game
 * time. Init rebuilds everything from the stored settings, and Step turns elapsed game time into
 * whole steps that each pass through Simulate. Simulate walks the actor registry, two parallel
 * arrays of actors and flags that must change together. Most scene services do nothing or return
 * null while there is no scene, so they can be called before Init or after Release.
 */
#include "physics/PhysicsAPI.h"

#include "config/StartParameters.h"
#include "core/Logger.h"
#include "physics/BuoyancySolver.h"
#include "physics/PhysActor.h"
#include "physics/PhysConvert.h"
#include "physics/PhysDebugBuffer.h"
#include "physics/PhysModelManager.h"
#include "physics/UserAllocator.h"
#include "physics/WaterSeam.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"
#include "platform/rigid/Sdk.h"
#include "platform/rigid/Shape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kPhysicsApiSource = "PHYSICS/PhysicsAPI";
constexpr float kDefaultPhysicsStep = 1.0f / 60.0f;
constexpr uint32_t kSceneIterations = 8;
constexpr float kDisabledShapeSize = 0.0001f;
constexpr uint32_t kReportStartAndForces = rigid::ContactOnStartTouch | rigid::ContactForces;

std::unique_ptr<PhysicsAPI>& PhysicsInstanceSlot()
{
    // A local static is built on first use, so the slot is ready even for a call made during
    // static initialisation.
    static std::unique_ptr<PhysicsAPI> s_pInstance;
    return s_pInstance;
}

// A step length the clock can live with: finite, 1 ms to 100 ms.
float ClampedPhysicsStep(float fStep)
{
    // A setting of 0 means the default of 1/60 s; other lengths are clamped, so 0.5 becomes 0.1
    // and 0.0002 becomes 0.001.
    if (!std::isfinite(fStep) || fStep <= 0.0f)
        return kDefaultPhysicsStep;
    return std::clamp(fStep, PhysicsAPI::kMinStep, PhysicsAPI::kMaxStep);
}

} // namespace

PhysicsAPI& PhysicsAPI::Instance()
{
    std::unique_ptr<PhysicsAPI>& pInstance = PhysicsInstanceSlot();
    if (!pInstance)
        pInstance.reset(new PhysicsAPI());
    return *pInstance;
}

// Asks without creating, unlike Instance.
bool PhysicsAPI::HasInstance() { return PhysicsInstanceSlot() != nullptr; }

void PhysicsAPI::DestroyInstance()
{
    // Released while still reachable: the actors it deletes unregister
    // through Instance.
    if (PhysicsAPI* pInstance = PhysicsInstanceSlot().get())
        pInstance->Release();
    // The destructor calls Release a second time; that finds only empty pointers and does no harm.
    PhysicsInstanceSlot().reset();
}

// The model cache lives as long as the object, and Release empties it without a null check, so it
// must never be reset.
PhysicsAPI::PhysicsAPI() : m_pModelCache(std::make_unique<PhysModelManager>())
{
    m_vecActors.Reserve(512);
    m_vecActorFlags.Reserve(512);
    m_vecMaterialNames.Reserve(32);
}

PhysicsAPI::~PhysicsAPI()
{
    m_pGroundPlane.reset();
    Release();
}

// Every early return leaves m_bInitialized false, so IsInitialized tells whether the whole set-up
// succeeded. The step settings must be stored before this call.
void PhysicsAPI::Init()
{
    Release();
    m_pAllocator = std::make_unique<UserAllocator>();
    m_pDebugBuffer = std::make_unique<PhysDebugBuffer>();
    m_pBuoyancySolver = std::make_unique<CBuoyancySolver>();
    m_pSDK = rigid::Sdk::Create(&m_OutputStream);
    if (!m_pSDK)
        return;
    m_pSDK->setParameter(9, 1.0f);
    rigid::SceneDesc desc;
    desc.gravity = {0.0f, -9.8f, 0.0f};
    desc.maxTimestep = kDefaultPhysicsStep;
    desc.maxIter = kSceneIterations;
    desc.fixedTimestep = true;
    const INITIAL_PARAMS* pParams = GetStartParameters();
    desc.hardware = pParams && pParams->physx_use_hw;
    m_pScene = m_pSDK->createScene(desc);
    // A scene refused in hardware is asked for once more in software.
    if (!m_pScene && desc.hardware) {
        desc.hardware = false;
        m_pScene = m_pSDK->createScene(desc);
    }
    if (!m_pScene)
        return;
    // This replaces any step set earlier, with 1/60 s when the setting is 0. The step limit
    // differs: a setting of 0 keeps the current one.
    SetStep(m_settings.phys_step);
    if (m_settings.num_phys_steps != 0)
        SetMaxSteps(m_settings.num_phys_steps);
    m_pScene->setContactReport(&m_ContactReport);
    m_pScene->setNotify(&m_NotifyReport);
    m_pScene->setTriggerReport(&m_TriggerReport);
    // Release emptied the name list, so this first name gets index 0 and the values go to the
    // scene's material 0.
    rigid::Material& material = m_pScene->getMaterial(int(GetMaterialIndex("defaultmaterial")));
    material.restitution = 0.7f;
    material.staticFriction = 0.9f;
    material.dynamicFriction = 0.9f;
    SetupCollisionGroups();
    m_bInitialized = true;
    Logger::Instance().Log(Logger::Notice, kPhysicsApiSource, __LINE__, "Physics initialized");
}

// Can be called repeatedly. The order matters: the ground plane goes while its scene still exists,
// the scene is handed back while the library object that releases it still exists, and the
// allocator goes last. The actor registry is not emptied here; actors leave it through
// UnregisterActor.
void PhysicsAPI::Release()
{
    m_pGroundPlane.reset();
    m_pDebugBuffer.reset();
    m_pBuoyancySolver.reset();
    if (m_pScene && m_pSDK)
        m_pSDK->releaseScene(m_pScene);
    m_pScene = nullptr;
    m_pSDK.reset();
    m_pModelCache->Clear();
    m_vecMaterialNames.SetSize(0);
    m_bInitialized = false;
    // -1 marks a clock that has not started; the next Step sets it to the game time of that call.
    m_fClock = -1.0f;
    m_pAllocator.reset();
}

// Works without a scene too: the length is kept and the scene is told only when there is one.
void PhysicsAPI::SetStep(float fStep)
{
    m_fStep = ClampedPhysicsStep(fStep);
    if (m_pScene)
        m_pScene->setTiming(m_fStep, kSceneIterations, true);
}

void PhysicsAPI::Step(float fNow)
{
    m_fGameTime = fNow;
    if (!m_bEnabled) {
        // The clock keeps following while physics is off, so switching it on again brings no
        // backlog of steps.
        m_fClock = fNow;
        return;
    }
    if (m_fClock == -1.0f)
        m_fClock = fNow;
    double elapsed = double(fNow) - double(m_fClock);
    // Time that ran backwards, as after a restart, puts the clock back to the game time. The
    // negated test also catches NaN.
    if (!(elapsed >= 0.0)) {
        elapsed = 0.0;
        m_fClock = fNow;
    }
    double steps = elapsed / double(m_fStep);
    // With a step of 1/60 s, 0.04 s elapsed is 2.4 steps: two are simulated and the rest waits for
    // a later call, or three when interpolating.
    steps = m_bInterpolate ? std::ceil(steps) : std::floor(steps);
    // The cap comes before the conversion, since a double too large for the integer type would be
    // undefined.
    uint64_t n = uint64_t(std::min(steps, 4.0e9));
    // After a stall of 30 steps with a limit of 6, the clock jumps 24 steps ahead and the last 6
    // are simulated.
    if (n > m_dwMaxSteps) {
        // The steps beyond the limit are skipped at once, not simulated.
        m_fClock = float(double(m_fClock) + double(n - m_dwMaxSteps) * double(m_fStep));
        n = m_dwMaxSteps;
    }
    for (uint64_t i = 0; i < n; ++i) {
        Simulate(m_fStep);
        m_fClock += m_fStep;
    }
    if (m_bFirstStep) {
        m_fClock += m_fStep;
        m_bFirstStep = false;
        if (n == 0)
            Simulate(m_fStep);
    }
}

// Runs one step in a fixed order: wave snapshot, PreStep, the pre-step signal, buoyancy, the
// scene, PostStep, the post-step signal. Whatever acts before the scene call affects this step;
// listeners of the post-step signal see its outcome.
void PhysicsAPI::Simulate(float dt)
{
    if (!m_pScene)
        return;
    // The snapshot is taken at the clock's time, which Step advances only after this call, so it
    // shows the water at the start of the step.
    if (WaterSeam* pWater = WaterSeam::Current(); pWater && pWater->IsInitialized() && m_pBuoyancySolver)
        m_pBuoyancySolver->TakeWaveSnapshot(*pWater, m_fClock);
    if (m_pDebugBuffer)
        m_pDebugBuffer->m_Lines.SetSize(0);
    // The size is read again on each pass, so a registry that shrinks meanwhile cannot lead the
    // loop past its end.
    for (uint32_t i = 0; i < m_vecActors.GetSize(); ++i)
        m_vecActors[i]->PreStep(dt);
    m_sigPreStep.Emit(dt);
    if (m_bBuoyancy) {
        for (uint32_t i = 0; i < m_vecActors.GetSize(); ++i)
            if (m_vecActors[i]->GetBuoyancy())
                m_vecActors[i]->UpdateBuoyancy(dt);
    }
    LockActors();
    m_pScene->simulate(dt);
    for (uint32_t i = 0; i < m_vecActors.GetSize(); ++i)
        m_vecActors[i]->PostStep(m_vecActorFlags[i].bForce, m_vecActorFlags[i].bTorque);
    m_sigPostStep.Emit(dt);
}

// A linear search that compares addresses only, so it may be given a pointer to an actor already
// deleted.
int PhysicsAPI::FindActor(const CPhysActor* pActor) const
{
    for (uint32_t i = 0; i < m_vecActors.GetSize(); ++i)
        if (m_vecActors[i] == pActor)
            return int(i);
    return -1;
}

// Duplicates are not checked: an actor must be registered once, since UnregisterActor removes only
// the first entry found.
void PhysicsAPI::RegisterActor(CPhysActor* pActor)
{
    m_vecActors.Add(pActor);
    m_vecActorFlags.Add(ActorFlags{});
}

void PhysicsAPI::UnregisterActor(CPhysActor* pActor)
{
    const int nIndex = FindActor(pActor);
    if (nIndex < 0)
        return;
    // The last entry fills the gap in both arrays: with five actors, removing index 1 moves entry
    // 4 there and leaves four. Indexes and order therefore do not survive a removal.
    const uint32_t dwLast = m_vecActors.GetSize() - 1;
    m_vecActors[uint32_t(nIndex)] = m_vecActors[dwLast];
    m_vecActorFlags[uint32_t(nIndex)] = m_vecActorFlags[dwLast];
    m_vecActors.SetSize(dwLast);
    m_vecActorFlags.SetSize(dwLast);
}

bool PhysicsAPI::IsRegistered(const CPhysActor* pActor) const { return pActor && FindActor(pActor) >= 0; }

CPhysActor* PhysicsAPI::GetRegisteredActor(const rigid::Actor* pActor) const
{
    if (!pActor || !pActor->userData)
        return nullptr;
    auto* pWrapper = static_cast<CPhysActor*>(pActor->userData);
    // The user data is compared with the registry before use, so a leftover pointer gives null
    // instead of being followed.
    return IsRegistered(pWrapper) ? pWrapper : nullptr;
}

// Index 0 sets the force flag and any other index the torque flag. The value stays and goes to
// PostStep after each step until it is changed.
void PhysicsAPI::SetActorFlag(CPhysActor* pActor, int nIndex, bool bValue)
{
    const int nSlot = FindActor(pActor);
    if (nSlot < 0)
        return;
    ActorFlags& flags = m_vecActorFlags[uint32_t(nSlot)];
    (nIndex == 0 ? flags.bForce : flags.bTorque) = bValue;
}

void PhysicsAPI::LockActors()
{
    for (uint32_t i = 0; i < m_vecActors.GetSize(); ++i)
        m_vecActors[i]->SetLocked(true);
}

rigid::Actor* PhysicsAPI::CreateActor(const rigid::ActorDesc& desc)
{
    return m_pScene ? m_pScene->createActor(desc) : nullptr;
}

void PhysicsAPI::ReleaseActor(rigid::Actor* pActor)
{
    if (!pActor)
        return;
    // The link to the wrapper is cut first, so GetRegisteredActor no longer finds a wrapper
    // through this actor.
    pActor->userData = nullptr;
    rigid::Scene::releaseActor(pActor);
}

// Overwrites both actor slots of the caller's description; a null wrapper leaves its slot null.
rigid::Joint* PhysicsAPI::CreateJoint(rigid::JointDesc& desc, CPhysActor* pA, CPhysActor* pB)
{
    desc.actors[0] = pA ? pA->GetSDKActor() : nullptr;
    desc.actors[1] = pB ? pB->GetSDKActor() : nullptr;
    return m_pScene ? m_pScene->createJoint(desc) : nullptr;
}

rigid::Joint* PhysicsAPI::CreateFixedJoint(const float3& vAnchor, CPhysActor* pA, CPhysActor* pB)
{
    rigid::JointDesc desc;
    desc.type = rigid::JointType::Fixed;
    desc.actors[0] = pA ? pA->GetSDKActor() : nullptr;
    desc.actors[1] = pB ? pB->GetSDKActor() : nullptr;
    desc.setGlobalAnchor(ToNxVec3(vAnchor));
    return m_pScene ? m_pScene->createJoint(desc) : nullptr;
}

rigid::Joint* PhysicsAPI::CreateBreakableFixedJoint(const float3& vAnchor, CPhysActor* pA, CPhysActor* pB,
                                                    const float2& vMaxForceTorque)
{
    rigid::Joint* pJoint = CreateFixedJoint(vAnchor, pA, pB);
    if (pJoint)
        pJoint->setBreakable(vMaxForceTorque.x, vMaxForceTorque.y);
    return pJoint;
}

void PhysicsAPI::IgnorePair(CPhysActor* pA, CPhysActor* pB)
{
    if (m_pScene && pA && pB && pA->GetSDKActor() && pB->GetSDKActor())
        m_pScene->setActorPairIgnored(*pA->GetSDKActor(), *pB->GetSDKActor(), true);
}

CPhysActor* PhysicsAPI::CreateGroundPlane(float fHeight)
{
    // The old plane is destroyed before the new one is made; assignment alone would let both exist
    // for a moment. The pointer returned stays owned here and is valid until the next call or
    // Release.
    m_pGroundPlane.reset();
    m_pGroundPlane = std::make_unique<CPhysActor>(GROUP_FLOOR, false, false);
    m_pGroundPlane->CreatePlaneShape({0.0f, 1.0f, 0.0f}, fHeight);
    return m_pGroundPlane.get();
}

// Takes a shape out of play without deleting it. Its group has no collisions in the table, its
// wrapper link is cut, and its flags shut out contacts and queries.
void PhysicsAPI::DisableShape(rigid::Shape* pShape)
{
    if (!pShape)
        return;
    pShape->setGroup(GROUP_DISABLED);
    pShape->userData = nullptr;
    switch (pShape->getType()) {
    case rigid::ShapeType::Sphere:
        pShape->setRadius(kDisabledShapeSize);
        break;
    case rigid::ShapeType::Box:
        pShape->setDimensions({kDisabledShapeSize, kDisabledShapeSize, kDisabledShapeSize});
        break;
    case rigid::ShapeType::Capsule:
        pShape->setRadius(kDisabledShapeSize);
        pShape->setHeight(kDisabledShapeSize);
        break;
    // Other types keep their size and rely on the group and flags alone.
    default:
        break;
    }
    pShape->setFlag(rigid::ShapeDisableCollision | rigid::ShapeDisableRaycasting | rigid::ShapeDisableResponse
                        | rigid::ShapeDisableSceneQueries,
                    true);
    pShape->setFlag(rigid::ShapeTriggerAll, false);
}

// Valid groups are 0 to 27; a pair outside is logged and ignored, so 28 changes nothing.
void PhysicsAPI::SetGroupCollision(int nGroup1, int nGroup2, bool bEnable)
{
    if (nGroup1 < 0 || nGroup1 >= kGroupCount || nGroup2 < 0 || nGroup2 >= kGroupCount) {
        Logger::Instance().Log(Logger::Error, kPhysicsApiSource, __LINE__,
                               "Collision group pair (%d, %d) out of range 0..27", nGroup1, nGroup2);
        return;
    }
    if (m_pScene)
        m_pScene->setGroupCollisionFlag(nGroup1, nGroup2, bEnable);
}

bool PhysicsAPI::GetGroupCollision(int nGroup1, int nGroup2) const
{
    const bool bInRange = nGroup1 >= 0 && nGroup1 < kGroupCount && nGroup2 >= 0 && nGroup2 < kGroupCount;
    return bInRange && m_pScene && m_pScene->getGroupCollisionFlag(nGroup1, nGroup2);
}

void PhysicsAPI::SetGroupPairFlags(int nGroup1, int nGroup2, uint32_t dwFlags)
{
    if (nGroup1 < 0 || nGroup1 >= kGroupCount || nGroup2 < 0 || nGroup2 >= kGroupCount) {
        Logger::Instance().Log(Logger::Error, kPhysicsApiSource, __LINE__,
                               "Collision group pair (%d, %d) out of range 0..27", nGroup1, nGroup2);
        return;
    }
    if (m_pScene)
        m_pScene->setActorGroupPairFlags(nGroup1, nGroup2, dwFlags);
}

// Clears the bit of each group that does not collide with this one. Bits 28 to 31 belong to no
// group and stay set, so a group without collisions, or a missing scene, gives 0xF0000000 and not
// 0.
uint32_t PhysicsAPI::GetCollisionMask(int nGroup) const
{
    uint32_t dwMask = 0xFFFFFFFFu;
    for (int i = 0; i < kGroupCount; ++i)
        if (!GetGroupCollision(nGroup, i))
            dwMask &= ~(1u << i);
    return dwMask;
}

void PhysicsAPI::SetupCollisionGroups()
{
    // The table starts with no collisions, and the lists below are applied in order, so a later
    // one overrides an earlier one.
    for (int a = 0; a < kGroupCount; ++a)
        for (int b = 0; b < kGroupCount; ++b)
            SetGroupCollision(a, b, false);
    static constexpr int kMovers[] = {1, 7, 2, 8, 9, 10, 3, 4, 22};
    static constexpr int kTargets[] = {3, 4, 14, 18, 12, 26};
    for (int g : kMovers)
        for (int t : kTargets)
            if (g != t)
                SetGroupCollision(g, t, true);
    // Exceptions to the product above: 7 with 12, for example, was switched on there and is
    // switched off here.
    static constexpr int kApart[][2] = {{7, 12}, {7, 26}, {2, 4}, {2, 22}, {2, 14}, {9, 22}, {9, 14}, {9, 4}};
    for (const auto& pair : kApart)
        SetGroupCollision(pair[0], pair[1], false);
    static constexpr int kTogether[][2] = {{1, 5}, {1, 25}, {3, 3}, {4, 4}, {22, 22}, {14, 14}, {18, 18}};
    for (const auto& pair : kTogether)
        SetGroupCollision(pair[0], pair[1], true);
    static constexpr int kReported[][2] = {{3, 3}, {1, 5},  {2, 12}, {2, 26}, {2, 18}, {8, 3},  {8, 12}, {8, 26},
                                           {7, 3}, {7, 4},  {7, 5},  {5, 1},  {5, 7},  {3, 26}, {3, 12},
                                           // an aircraft striking a ship or land
                                           {4, 3}, {4, 12}};
    // Report flags are separate from the collision flags: this only chooses which contacts are
    // reported, not which pairs collide.
    for (const auto& pair : kReported)
        SetGroupPairFlags(pair[0], pair[1], kReportStartAndForces);
    SetGroupPairFlags(2, 3, rigid::ContactNotifyAll);
}

CPhysActor* PhysicsAPI::RaycastClosest(const float3& vOrigin, const float3& vDir, float fMaxDistance,
                                       uint32_t dwGroupMask, rigid::RaycastHit& hit) const
{
    // Written as a negation so that NaN is rejected along with zero and negative distances.
    if (!(fMaxDistance > 0.0f) || !m_pScene)
        return nullptr;
    rigid::Shape* pShape = m_pScene->raycastClosestShape(ToNxVec3(vOrigin), ToNxVec3(vDir), dwGroupMask, hit,
                                                         fMaxDistance);
    // Null does not prove a clear path: the ray may have struck a shape whose actor is not
    // registered.
    return pShape ? GetRegisteredActor(&pShape->getActor()) : nullptr;
}

// An unknown name is added, so the call never fails and the first use of a name fixes its index
// until Release. A null name counts as the empty one.
uint32_t PhysicsAPI::GetMaterialIndex(const char* pszName)
{
    const StringA sName(pszName ? pszName : "");
    for (uint32_t i = 0; i < m_vecMaterialNames.GetSize(); ++i)
        if (m_vecMaterialNames[i] == sName)
            return i;
    m_vecMaterialNames.Add(sName);
    return m_vecMaterialNames.GetSize() - 1;
}

void PhysicsAPI::AddDebugPoint(const float3& vPos)
{
    if (m_bDebugDraw && m_pDebugBuffer)
        m_pDebugBuffer->m_Points.Add(PhysDebugBuffer::Point{vPos, 0.5f, 0xFFFFFFu});
}
