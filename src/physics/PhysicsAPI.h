#pragma once
#include "core/Array.h"
#include "core/FrameSignal.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "physics/ContactReport.h"
#include "physics/PhysOutputStream.h"
#include "physics/TriggerEventReport.h"
#include "physics/UserNotify.h"
#include "platform/rigid/Descs.h"

#include <sigc++/sigc++.h>

#include <atomic>
#include <cstdint>
#include <memory>

class CBuoyancySolver;
class CPhysActor;
class PhysDebugBuffer;
class PhysModelManager;
class UserAllocator;

namespace rigid {
class Actor;
class Joint;
class Scene;
class Sdk;
class Shape;
} // namespace rigid

// The process-wide physics system: one scene per mission, a fixed-step
// clock that follows the game time, the collision-group table, the registry
// of actors and the step's reports turned into actor signals.
class PhysicsAPI {
public:
    // Groups with a name.
    enum CollisionGroup {
        GROUP_BULLET = 1,
        GROUP_TORPEDO = 2,
        GROUP_NAVAL = 3,
        GROUP_AIR = 4,
        GROUP_HUMAN = 5,
        GROUP_EXPLOSION = 7,
        GROUP_AIRBOMB = 8,
        GROUP_MINE = 10,
        GROUP_LAND = 12,
        GROUP_GARBAGE = 14,
        GROUP_FLOOR = 16,
        GROUP_DISABLED = 27,
    };
    static constexpr int kGroupCount = 28;
    // Bounds that keep a bad setting from stalling the clock or looping.
    static constexpr float kMinStep = 0.001f;
    static constexpr float kMaxStep = 0.1f;
    static constexpr uint32_t kMaxStepsLimit = 60;

    // Values of the game settings that the initialisation reads.
    struct StepSettings {
        float phys_step = 0.0f;
        uint32_t num_phys_steps = 0;
    };

    struct WaterMedium {
        float fDensity = 998.0f;
        float fGravity = 9.8f;
    };

    static PhysicsAPI& Instance();
    static bool HasInstance();
    // Releases and frees the single object; the next Instance makes a new one.
    static void DestroyInstance();

    ~PhysicsAPI();
    PhysicsAPI(const PhysicsAPI&) = delete;
    PhysicsAPI& operator=(const PhysicsAPI&) = delete;

    void SetStepSettings(const StepSettings& settings) { m_settings = settings; }
    // Tears down what exists, then makes the library objects and one scene.
    void Init();
    void Release();
    // Advances the clock to the game time in fixed steps.
    void Step(float fGameTime);
    void Simulate(float dt);
    void ResetClock() { m_fClock = -1.0f; }
    float GetClock() const { return m_fClock; }
    // The game time the clock last followed (for interpolation).
    float GetGameTime() const { return m_fGameTime; }

    void SetStep(float fStep);
    float GetStep() const { return m_fStep; }
    void SetMaxSteps(uint32_t dwMaxSteps) { m_dwMaxSteps = std::min(dwMaxSteps, kMaxStepsLimit); }
    uint32_t GetMaxSteps() const { return m_dwMaxSteps; }
    bool IsInitialized() const { return m_bInitialized; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetInterpolate(bool bInterpolate) { m_bInterpolate = bInterpolate; }
    bool IsInterpolating() const { return m_bInterpolate; }
    void SetBuoyancyEnabled(bool bBuoyancy) { m_bBuoyancy = bBuoyancy; }

    // Actor registry.
    void RegisterActor(CPhysActor* pActor);
    void UnregisterActor(CPhysActor* pActor);
    bool IsRegistered(const CPhysActor* pActor) const;
    CPhysActor* GetRegisteredActor(const rigid::Actor* pActor) const;
    void SetActorFlag(CPhysActor* pActor, int nIndex, bool bValue);
    void LockActors();
    uint32_t GetActorCount() const { return m_vecActors.GetSize(); }
    CPhysActor* GetActor(uint32_t nIndex) const { return nIndex < m_vecActors.GetSize() ? m_vecActors[nIndex] : nullptr; }

    // Scene services.
    rigid::Actor* CreateActor(const rigid::ActorDesc& desc);
    void ReleaseActor(rigid::Actor* pActor);
    rigid::Joint* CreateJoint(rigid::JointDesc& desc, CPhysActor* pA, CPhysActor* pB);
    rigid::Joint* CreateFixedJoint(const float3& vAnchor, CPhysActor* pA, CPhysActor* pB);
    rigid::Joint* CreateBreakableFixedJoint(const float3& vAnchor, CPhysActor* pA, CPhysActor* pB,
                                            const float2& vMaxForceTorque);
    void IgnorePair(CPhysActor* pA, CPhysActor* pB);
    CPhysActor* CreateGroundPlane(float fHeight);
    CPhysActor* GetGroundPlane() const { return m_pGroundPlane.get(); }
    void DisableShape(rigid::Shape* pShape);
    void SetGroupCollision(int nGroup1, int nGroup2, bool bEnable);
    bool GetGroupCollision(int nGroup1, int nGroup2) const;
    void SetGroupPairFlags(int nGroup1, int nGroup2, uint32_t dwFlags);
    uint32_t GetCollisionMask(int nGroup) const;
    CPhysActor* RaycastClosest(const float3& vOrigin, const float3& vDir, float fMaxDistance, uint32_t dwGroupMask,
                               rigid::RaycastHit& hit) const;
    uint32_t GetMaterialIndex(const char* pszName);

    rigid::Scene* GetScene() const { return m_pScene; }
    rigid::Sdk* GetSDK() const { return m_pSDK.get(); }
    CBuoyancySolver* GetBuoyancySolver() const { return m_pBuoyancySolver.get(); }
    PhysModelManager* GetModelCache() const { return m_pModelCache.get(); }
    PhysDebugBuffer* GetDebugBuffer() const { return m_pDebugBuffer.get(); }
    bool IsDebugDraw() const { return m_bDebugDraw; }
    // The developer's switch of the debug drawing (nothing in the game sets it).
    void SetDebugDraw(bool bOn) { m_bDebugDraw = bOn; }
    float GetMassDensity() const { return m_fMassDensity; }
    const WaterMedium& GetWaterMedium() const { return m_WaterMedium; }
    void AddDebugPoint(const float3& vPos);

    // The contact and trigger callbacks count themselves here.
    void EnterCallback() { m_lCallbackDepth.fetch_add(1); }
    void LeaveCallback() { m_lCallbackDepth.fetch_sub(1); }
    int32_t GetCallbackDepth() const { return m_lCallbackDepth.load(); }

    FrameSignal<void(float)> m_sigPreStep;
    FrameSignal<void(float)> m_sigPostStep;

private:
    struct ActorFlags {
        bool bForce = false;
        bool bTorque = false;
    };

    PhysicsAPI();
    void SetupCollisionGroups();
    int FindActor(const CPhysActor* pActor) const;

    std::unique_ptr<UserAllocator> m_pAllocator;
    CUserNotify m_NotifyReport;
    CContactReport m_ContactReport;
    CTriggerEventReport m_TriggerReport;
    std::unique_ptr<PhysDebugBuffer> m_pDebugBuffer;
    CPhysOutputStream m_OutputStream;
    std::unique_ptr<rigid::Sdk> m_pSDK;
    rigid::Scene* m_pScene = nullptr;
    std::unique_ptr<CBuoyancySolver> m_pBuoyancySolver;
    ARRAY<CPhysActor*> m_vecActors;
    ARRAY<ActorFlags> m_vecActorFlags;
    ARRAY<StringA> m_vecMaterialNames;
    bool m_bDebugDraw = false;
    float m_fStep = 1.0f / 60.0f;
    uint32_t m_dwMaxSteps = 6;
    bool m_bInitialized = false;
    float m_fClock = -1.0f;
    bool m_bBuoyancy = true;
    float m_fMassDensity = 1000.0f;
    std::unique_ptr<CPhysActor> m_pGroundPlane;
    std::unique_ptr<PhysModelManager> m_pModelCache;
    bool m_bEnabled = true;
    bool m_bInterpolate = false;
    WaterMedium m_WaterMedium;
    std::atomic<int32_t> m_lCallbackDepth{0};
    StepSettings m_settings;
    bool m_bFirstStep = true;
    float m_fGameTime = 0.0f;
};
