#pragma once
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Descs.h"
#include "platform/rigid/Types.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace rigid {

class Actor;
class Joint;
class Sdk;
struct SceneWorld;

// One simulated world. A step simulates, then reports contacts, trigger
// events and broken joints from inside the call, before it returns.
class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Sdk& getSdk() const { return m_sdk; }

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const { return m_gravity; }
    void setTiming(float maxTimestep, uint32_t maxIter, bool fixed);
    float getTimestep() const { return m_step; }
    uint32_t getMaxIter() const { return m_maxIter; }

    // Simulates dt seconds in fixed steps (at most maxIter of them) and
    // delivers the reports. Returns the number of steps taken.
    int simulate(float dt);

    Actor* createActor(const ActorDesc& desc);
    // Takes the actor out of the scene and frees it; its joints break silently.
    static void releaseActor(Actor* actor);
    Joint* createJoint(const JointDesc& desc);
    static void releaseJoint(Joint* joint);
    uint32_t getNbActors() const { return uint32_t(m_actors.size()); }

    // The group table (both orders are kept apart), pair report flags and
    // ignored actor pairs. Groups outside 0..31 are refused with an error.
    void setGroupCollisionFlag(int group1, int group2, bool enable);
    bool getGroupCollisionFlag(int group1, int group2) const;
    uint32_t groupMask(int group) const;
    void setActorGroupPairFlags(int group1, int group2, uint32_t flags);
    uint32_t getActorGroupPairFlags(int group1, int group2) const;
    void setActorPairIgnored(const Actor& a, const Actor& b, bool ignore);
    bool isActorPairIgnored(const Actor& a, const Actor& b) const;
    // Whether two shapes' groups and flags let them touch.
    bool shapesCollide(const Shape& a, const Shape& b) const;
    bool actorsMayCollide(const Actor& a, const Actor& b) const;

    // Materials by index; an index not yet used is created with the defaults.
    Material& getMaterial(int index);

    void setContactReport(ContactReport* report) { m_pContactReport = report; }
    void setNotify(Notify* notify) { m_pNotify = notify; }
    void setTriggerReport(TriggerReport* report) { m_pTriggerReport = report; }

    // The closest shape of the groups in the mask along the ray, up to the
    // distance; null when none. The direction should be unit length.
    Shape* raycastClosestShape(const Vec3& origin, const Vec3& direction, uint32_t groupMask, RaycastHit& hit,
                               float maxDistance) const;
    // Shapes of the groups in the mask that overlap a sphere or a capsule
    // (segment p0..p1), at most maxShapes of them (1 when only whether any
    // does matters); the list is filled, its length returned.
    uint32_t overlapSphereShapes(const Vec3& center, float radius, uint32_t groupMask, std::vector<Shape*>& out,
                                 uint32_t maxShapes = UINT32_MAX) const;
    uint32_t overlapCapsuleShapes(const Vec3& p0, const Vec3& p1, float radius, uint32_t groupMask,
                                  std::vector<Shape*>& out, uint32_t maxShapes = UINT32_MAX) const;

    btDiscreteDynamicsWorld& bulletWorld() const;
    void reportError(int code, const char* message, const char* file, int line) const;

private:
    friend class Sdk;
    friend class Actor;
    friend class Joint;
    Scene(Sdk& sdk, const SceneDesc& desc);
    bool ValidGroup(int group, const char* what) const;
    void ReportContacts(float dt);
    void ReportTriggers();
    void CollectTriggerPairs(Shape& trigger, Actor& other);
    void SweepBrokenJoints(float dt);
    void ForgetActor(Actor* actor);
    void ForgetJoint(Joint* joint);
    uint32_t OverlapShapes(btCollisionObject& query, uint32_t groupMask, std::vector<Shape*>& out,
                           uint32_t maxShapes) const;
    void AddBody(Actor& actor);

    Sdk& m_sdk;
    std::unique_ptr<SceneWorld> m_pWorld;
    Vec3 m_gravity;
    float m_step = 1.0f / 60.0f;
    uint32_t m_maxIter = 8;
    bool m_bFixed = true;
    uint32_t m_groupTable[kGroupCount] = {};
    uint32_t m_pairFlags[kGroupCount][kGroupCount] = {};
    std::set<std::pair<const Actor*, const Actor*>> m_ignoredPairs;
    std::vector<Material> m_materials;
    std::vector<Actor*> m_actors;
    std::vector<Joint*> m_joints;
    ContactReport* m_pContactReport = nullptr;
    Notify* m_pNotify = nullptr;
    TriggerReport* m_pTriggerReport = nullptr;
    // Pairs touching after the previous step, sorted by actor addresses.
    std::vector<std::pair<std::pair<Actor*, Actor*>, uint32_t>> m_touching;
    std::vector<std::pair<std::pair<Actor*, Actor*>, uint32_t>> m_touchingNow;
    std::vector<std::pair<std::pair<Actor*, Actor*>, int>> m_manifolds;
    std::vector<ContactPoint> m_points;
    std::vector<std::pair<Shape*, Shape*>> m_triggerPairs;
    std::vector<std::pair<Shape*, Shape*>> m_triggerPairsNow;
    mutable std::vector<const btCollisionObject*> m_queryObjects;
};

} // namespace rigid
