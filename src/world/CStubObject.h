#pragma once
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "world/CAbstractInteractiveObject.h"

#include <sigc++/connection.h>

class CGameObject;
struct PhysContactInfo;

// A piece of wreckage a sinking vessel throws off: a rigid body with its own
// mesh, an optional smoke emitter and an optional splash. It waits parked
// (asleep, without collisions, far away, outside the scene) until launched,
// then tumbles, smokes for a while, splashes as it bounces and goes once it
// has sunk 50 units deep.
class CStubObject : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    static constexpr const char* kName = "Naval_stub";
    static constexpr int kPhysGroup = 18;
    static constexpr float kReleaseDepth = -50.0f;
    static constexpr float kStopSinkSpeed = -5.0f;

    CStubObject();
    ~CStubObject() override;

    // A stub loaded from a description file; null (logged) when the file
    // cannot be read or its physics model has no actor.
    static CStubObject* Create(const StringA& sFile);

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    void Release() override;

    // Throws the stub from the pose: away from the pose's origin towards its
    // centre of mass, turning, smoking from now on, in the current root.
    void Launch(const float4x3& mxPose, float fSpeed, const float3& vcAngular);
    void OnContact(const PhysContactInfo& info);

    bool IsLaunched() const noexcept { return m_bLaunched; }
    CGameObject* GetMeshObject() const noexcept { return m_pMeshObject; }
    CAbstract3DObject* GetEmitter() const noexcept { return m_pEmitter; }
    float GetEmitterAge() const noexcept { return m_fEmitterAge; }
    CPhysActor* GetActor() const;

    StringA mesh_file;
    StringA emitter;
    StringA emy_locator;
    StringA water_effect;
    StringA m_sMaterial;
    float emy_density = 0.0f;
    float emy_time = 0.0f;
    float emy_fading_time = 0.0f;
    float velocity_thresh = 0.0f;
    float mass_offset_speed = 0.0f;

private:
    void Park();
    void UpdateSplash(const float3& vcVelocity);
    void UpdateSmoke(float fVerticalSpeed);
    // The emission strength at the current age; 0 once the fading is over.
    float SmokeStrength() const;

    float m_fEmitterAge = 0.0f;
    float m_fPrevVerticalSpeed = 0.0f;
    CGameObject* m_pMeshObject = nullptr;
    CAbstract3DObject* m_pEmitter = nullptr;
    bool m_bSmoking = false;
    bool m_bLaunched = false;
    sigc::connection m_connContact;
    sigc::connection m_connOther;
};
