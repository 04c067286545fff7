/*
 * Sets up a new physics world of identical moving boxes when constructed and takes it down when
 * destroyed, so a benchmark holds one on its stack and loops over its actors.
 */
#pragma once
// Thirty hull bodies in the physics scene, moving and never asleep: the
// field the per-step force handlers of the vessels are measured on.
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Scene.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

constexpr int kHandlerVessels = 30;

struct HandlerField {
    HandlerField()
    {
        // The physics instance is shared, so a second field built while one is alive would destroy
        // the world under the first.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        for (int i = 0; i < kHandlerVessels; ++i) {
            actors.push_back(std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, true));
            CPhysActor& actor = *actors.back();
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            box.dimensions = {3.0f, 1.0f, 12.0f};
            box.group = PhysicsAPI::GROUP_NAVAL;
            actor.GetSDKActor()->createShape(box);
            actor.DisablePlaceholderShape();
            actor.GetSDKActor()->updateMassFromShapes(0.0f, 1.0f);
            // Spaced 30 apart along x, from 0 to 870, and given one common velocity, the boxes
            // keep clear of each other.
            actor.SetGlobalPosition({30.0f * static_cast<float>(i), 0.0f, 0.0f});
            actor.GetSDKActor()->bulletBody()->setActivationState(DISABLE_DEACTIVATION);
            actor.SetLinearVelocity(float3{1.0f, 0.0f, 5.0f});
        }
    }
    ~HandlerField()
    {
        // Members are destroyed only after this body ends, so without the clear the actors would
        // outlive the physics instance.
        actors.clear();
        PhysicsAPI::DestroyInstance();
    }
    std::vector<std::unique_ptr<CPhysActor>> actors;
};
