/*
 * Sets up the process-wide physics system with a ground plane and a square grid of boxes, and
 * steps it until they have settled. Every step goes through StepBy, which adds to a running clock
 * and hands the system the total. Because construction and destruction both destroy the shared
 * instance, two fields must not be alive at once.
 */
#pragma once
// A physics system with boxes resting on the ground plane, shared by the
// physics benchmarks.
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Scene.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace physicsbench {

// Boxes resting on the ground plane in a grid two metres apart, kept awake
// so that every step simulates them all.
class BoxField {
public:
    explicit BoxField(int nBodies, bool bInterpolate = false)
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::StepSettings settings;
        settings.phys_step = 1.0f / 60.0f;
        settings.num_phys_steps = 6;
        // The step settings and the interpolation flag are given to the new instance before Init,
        // and the plane and actors are added only after it.
        Api().SetStepSettings(settings);
        Api().SetInterpolate(bInterpolate);
        Api().Init();
        Api().CreateGroundPlane(0.0f);
        // Rounding down and adding one leaves room for every box: 500 bodies give a side of 23, or
        // 529 places. Body 24 then stands in column 1, row 1, at x = 2 and z = 2.
        const int nSide = 1 + int(std::sqrt(float(nBodies)));
        for (int i = 0; i < nBodies; ++i) {
            m_actors.push_back(std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, true));
            CPhysActor& actor = *m_actors.back();
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {0.5f, 0.5f, 0.5f};
            box.group = PhysicsAPI::GROUP_NAVAL;
            actor.GetSDKActor()->createShape(box);
            actor.DisablePlaceholderShape();
            actor.GetSDKActor()->updateMassFromShapes(0.0f, 1.0f);
            actor.SetGlobalPosition({2.0f * float(i % nSide), 0.5f, 2.0f * float(i / nSide)});
            actor.GetSDKActor()->bulletBody()->setActivationState(DISABLE_DEACTIVATION);
        }
        m_fExtent = 2.0f * float(nSide);
        // Let the boxes settle on the plane.
        m_fTime = 1.0f;
        for (int i = 0; i < 60; ++i)
            StepOnce();
    }
    ~BoxField()
    {
        // The actors must go while the physics system still exists; left to the member's own
        // destruction, they would outlive the instance destroyed below.
        m_actors.clear();
        PhysicsAPI::DestroyInstance();
    }
    BoxField(const BoxField&) = delete;
    BoxField& operator=(const BoxField&) = delete;

    static PhysicsAPI& Api() { return PhysicsAPI::Instance(); }
    // Stepping this world directly bypasses Step and leaves m_fTime where it was.
    btDiscreteDynamicsWorld& World() const { return Api().GetScene()->bulletWorld(); }
    void StepOnce() { StepBy(Api().GetStep()); }
    void StepBy(float dt)
    {
        m_fTime += dt;
        // Step takes the absolute time, not the increment, so m_fTime must keep growing across
        // calls.
        Api().Step(m_fTime);
    }
    float Extent() const { return m_fExtent; }
    const std::vector<std::unique_ptr<CPhysActor>>& Actors() const { return m_actors; }

private:
    std::vector<std::unique_ptr<CPhysActor>> m_actors;
    float m_fTime = 0.0f;
    float m_fExtent = 0.0f;
};

} // namespace physicsbench
