#pragma once
#include "platform/rigid/Descs.h"
#include "platform/rigid/Types.h"

#include <memory>

class btTypedConstraint;
struct btJointFeedback;

namespace rigid {

class Scene;
class Actor;

// A constraint between two actors (the second may be null: the world).
// Breakable joints are checked after each step and reported once.
class Joint {
public:
    ~Joint();
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    JointType getType() const { return m_desc.type; }
    Actor* getActor(int index) const { return index == 0 || index == 1 ? m_desc.actors[index] : nullptr; }
    const JointDesc& getDesc() const { return m_desc; }
    void* userData = nullptr;

    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    bool isBroken() const { return m_bBroken; }
    // Rebuilds the live joint from a description (its actors stay).
    void setDesc(const JointDesc& desc);
    Vec3 getGlobalAnchor() const;

    btTypedConstraint* bulletConstraint() const { return m_pConstraint.get(); }

private:
    friend class Scene;
    friend class Actor;
    Joint(Scene& scene, const JointDesc& desc);
    void Build();
    // The force and torque at the anchor in the last step.
    void Measure(float dt, float& force, float& torque) const;
    void RemoveFromWorld();

    Scene* m_pScene;
    JointDesc m_desc;
    std::unique_ptr<btJointFeedback> m_pFeedback;
    std::unique_ptr<btTypedConstraint> m_pConstraint;
    bool m_bInWorld = false;
    bool m_bBroken = false;
};

} // namespace rigid
