#pragma once
#include "core/Array.h"
#include "edax/EdaxStruct.h"
#include "naval/CNavalInteractiveComponent.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <vector>

class CGameObject;
class CPhysRope;
struct ProjectileHitReport;

// A part of a vessel with a body of its own that hangs from the hull on
// ropes (a lifeboat in its davits). While the vessel is placed it rides
// along rigidly, its body kinematic; once the vessel is in the scene it is
// hung on its ropes and its pose comes from the simulation. A forced move
// of the vessel pulls it back to its rigid place and hangs it again.
class CNavalPhysicsComponent : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    // Its body's collision group, and how little a blast moves it.
    static constexpr int kCollisionGroup = 19;
    static constexpr float kExplosionModifier = 0.05f;
    // What each rope is built with.
    static constexpr float kRopeRadius = 0.02f;
    static constexpr float kRopeDensity = 0.5f;
    static constexpr float kRopeSpring = 100000.0f;
    // More segments than this are not built: a hostile count would hang
    // the simulation.
    static constexpr uint32_t kMaxRopeSegments = 64;

    // A rope from a locator of the component's mesh up to a locator of its
    // hull part's mesh, joined to an actor of the vessel's body.
    class ROPE_CONNECTOR : public EdaxStruct {
    public:
        StringA component_locator;
        StringA naval_locator;
        uint32_t hull_part = 0;
        uint32_t naval_phys_actor = 0;
        uint32_t segments = 0;
        float radius = 0.0f;
        float mass = 0.0f;
        // Set once the component changed owner: no rope is made again.
        bool disabled = false;

        void Transfer(EdaxArchive& ar) override;
    };
    // A joint to the hull; read and kept, not built.
    class JOINT_CONNECTOR : public EdaxStruct {
    public:
        StringA component_locator;
        StringA naval_locator;
        uint32_t hull_part = 0;
        uint32_t naval_phys_actor = 0;
        float max_force = 0.0f;
        float max_torque = 0.0f;
        bool disabled = false;

        void Transfer(EdaxArchive& ar) override;
    };

    // The vessel factory's "phys_component".
    static void RegisterKind();

    explicit CNavalPhysicsComponent(CNavalObject* pOwner);
    ~CNavalPhysicsComponent() override;

    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;
    void SetOwner(CNavalObject* pOwner, uint32_t dwHullPart) override;
    // The vessel is in the scene: hang on the ropes.
    void OnOwnerAttached() override { Hang(); }
    // Back to the rigid place, hung again at the next update.
    void OnOwnerMovedByForce() override;

    // Rigid again: the body kinematic, the ropes without their segments.
    void Reattach();
    // Onto the ropes: the body dynamic, each enabled connector's rope made
    // or reused and fastened between the hull and the component.
    void Hang();

    bool IsAttached() const noexcept { return m_bAttached; }
    bool IsRehangPending() const noexcept { return m_bRehang; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    const ARRAY<ROPE_CONNECTOR>& GetRopeConnectors() const noexcept { return m_ropeConnectors; }
    const ARRAY<JOINT_CONNECTOR>& GetJointConnectors() const noexcept { return m_jointConnectors; }
    // The rope of a connector; null while it has none.
    CPhysRope* GetRope(uint32_t dwConnector) const;

private:
    bool UpdateHanging();
    // Makes or reuses connector i's rope and fastens it; true when a rope
    // was built.
    bool HangRope(uint32_t i);
    void ReleaseRopes();
    void OnBulletHit(const ProjectileHitReport& report);

    StringA m_sMesh;
    ARRAY<ROPE_CONNECTOR> m_ropeConnectors;
    ARRAY<JOINT_CONNECTOR> m_jointConnectors;
    StringA m_sWaterSplashEmitter;
    bool m_bRehang = false;
    bool m_bAttached = true;
    CGameObject* m_pMesh = nullptr;
    // One slot per rope connector; the ropes hang under the mesh, which
    // may end them first.
    std::vector<ObjectPtr> m_ropes;
    sigc::connection m_connBulletHit;
};
