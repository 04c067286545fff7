#pragma once
#include "core/AABB.h"
#include "core/Vector.h"
#include "world/CAbstract3DObject.h"
#include "world/CGameObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <vector>

// One point mass of a spring object, in the object's local frame.
struct SpringParticle {
    float3 vcPrevious{};
    float3 vcPosition{};
    // An acceleration: multiplied by the squared sub-step, no mass division.
    float3 vcForce{};
    int32_t nMovable = 0;
};

// A distance constraint between two particles.
struct SpringConstraint {
    SpringParticle* pA = nullptr;
    SpringParticle* pB = nullptr;
    float fRestLength = 0.0f;
};

// The base of the small cosmetic bodies that swing with their carrier and
// the wind (antennas, wires, flags): point masses integrated with position
// Verlet in sub-steps of a fixed quantum, joined by distance constraints
// relaxed a fixed number of times per sub-step. Simulated only after a
// camera saw it, while the scene runs, for sane frame steps. Main thread only.
class CSpringObject : public CAbstract3DObject {
public:
    static constexpr float kMinStep = 0.000001f;
    static constexpr float kMaxStep = 0.5f;
    static constexpr float kMaxSquaredSpeed = 1000.0f;
    static constexpr float kMinTimeQuantum = 0.001f;
    static constexpr uint32_t kMaxRelaxPasses = 64;

    CSpringObject();
    ~CSpringObject() override;

    void Transfer(EdaxArchive& ar) override;
    // The world matrix, then the simulation when the gate passes; children
    // are not updated.
    bool Update(const float4x3& mParentWorld) override;
    // Records whether a camera sees the object; draws nothing.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Keeps the lights that touch the local box in the subset, point lights
    // and spot lights apart; the arrays keep their capacity.
    void ApplyLights(const LightList& lights) override;
    // The kind's forces for one sub-step; false ends the frame's simulation.
    virtual bool ApplyForces() = 0;

    // Over the particles in order.
    void Relax();

    uint32_t m_relaxPasses = 0;
    float m_verletFade = 1.0f;
    float m_timeQuantum = 0.01f;
    std::vector<SpringConstraint> m_constraints;
    std::vector<SpringParticle> m_particles;
    AABB m_boxLocal{};
    GameObjectSubset m_subset;
    float3 m_vcPrevPos{};
    float3 m_vcNegVelocity{};
    float3 m_vcAcceleration{};
    float3 m_vcLocalUp{};
    float3 m_vcAirFlow{};
    float3 m_vcLocalAirFlow{};
    bool m_bVisible = false;
    ObjectPtr m_owner;

protected:
    // Kinds that move no particles need no usable quantum or passes.
    virtual bool Simulates() const { return true; }
    // The frame step when the gate passes, else a value below 0.
    float GateStep() const;
    void EstimateMotion(float fStep);
    void Simulate(float fStep);
    void VerletStep(float fH);
};
