// Fifty explosion spheres growing in one physics scene, one physics step an
// iteration, against the same spheres resized straight in a rigid-body world
// of their own. The ratio is the cost of the explosion's pre-step slot, the
// shape wrapper and the physics system's step around the world's own (at
// its writing about 2.1 in a Release build: 37 against 17 microseconds a
// step; each resize rebuilds the wrapped sphere).
#include "config/FrameValues.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Scene.h"
#include "weapons/CExplosion.h"
#include "world/CRootObject.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSpheres = 50;
constexpr float kStep = 1.0f / 60.0f;
// A sphere is started afresh after this many steps: about the life of a
// torpedo's explosion.
constexpr int kStepsPerLife = 5;

float3 Place(int i)
{
    return {40.0f * float(i % 10), -2.0f, 40.0f * float(i / 10)};
}

class ExplosionScene {
public:
    ExplosionScene()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::StepSettings settings;
        settings.phys_step = kStep;
        settings.num_phys_steps = 6;
        PhysicsAPI::Instance().SetStepSettings(settings);
        PhysicsAPI::Instance().Init();
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = true;
        v.Bind(*m_pRoot);
        PhysicsAPI::Instance().Step(m_fTime);
    }
    ~ExplosionScene()
    {
        m_pRoot->Release();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        PhysicsAPI::DestroyInstance();
    }
    ExplosionScene(const ExplosionScene&) = delete;
    ExplosionScene& operator=(const ExplosionScene&) = delete;

    // New explosions of a torpedo's power whose spheres exist.
    void Restart()
    {
        for (CExplosion* p : m_explosions)
            p->Release();
        m_explosions.clear();
        for (int i = 0; i < kSpheres; ++i)
            m_explosions.push_back(new CExplosion(Place(i), 180.0f, CExplosion::kTorpedo));
        m_pRoot->UpdateScene();
    }
    void Step()
    {
        m_fTime += kStep;
        PhysicsAPI::Instance().Step(m_fTime);
    }

private:
    CRootObject* m_pRoot = nullptr;
    std::vector<CExplosion*> m_explosions;
    float m_fTime = 1.0f;
};

class RawSpheres {
public:
    RawSpheres() : m_dispatcher(&m_config), m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_config)
    {
        m_world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        for (int i = 0; i < kSpheres; ++i) {
            m_shapes.push_back(std::make_unique<btSphereShape>(0.01f));
            const float3 p = Place(i);
            btTransform pose;
            pose.setIdentity();
            pose.setOrigin(btVector3(p.x, p.y, p.z));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, m_shapes.back().get(), btVector3(1, 1, 1));
            info.m_startWorldTransform = pose;
            m_bodies.push_back(std::make_unique<btRigidBody>(info));
            m_bodies.back()->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            m_bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            m_world.addRigidBody(m_bodies.back().get());
        }
    }
    ~RawSpheres()
    {
        for (auto& pBody : m_bodies)
            m_world.removeRigidBody(pBody.get());
    }
    RawSpheres(const RawSpheres&) = delete;
    RawSpheres& operator=(const RawSpheres&) = delete;

    void Restart()
    {
        for (int i = 0; i < kSpheres; ++i)
            Resize(i, 0.01f);
    }
    void Step()
    {
        for (int i = 0; i < kSpheres; ++i) {
            m_bodies[i]->applyCentralForce(btVector3(0.0f, 9.81f, 0.0f));
            Resize(i, m_shapes[i]->getRadius() + 200.0f * kStep);
        }
        m_world.stepSimulation(kStep, 1, kStep);
    }

private:
    void Resize(int i, float fRadius)
    {
        m_shapes[i]->setUnscaledRadius(fRadius);
        m_world.updateSingleAabb(m_bodies[i].get());
    }

    btDefaultCollisionConfiguration m_config;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<std::unique_ptr<btSphereShape>> m_shapes;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
};

template <class Scene>
void GrowSpheres(benchmark::State& state)
{
    Scene scene;
    scene.Restart();
    int nStep = 0;
    for (auto _ : state) {
        if (++nStep > kStepsPerLife) {
            state.PauseTiming();
            scene.Restart();
            nStep = 1;
            state.ResumeTiming();
        }
        scene.Step();
    }
    state.SetItemsProcessed(state.iterations() * kSpheres);
}

void BM_ExplosionSpheres(benchmark::State& state)
{
    GrowSpheres<ExplosionScene>(state);
}

void BM_RawSpheres(benchmark::State& state)
{
    GrowSpheres<RawSpheres>(state);
}

} // namespace

BENCHMARK(BM_ExplosionSpheres);
BENCHMARK(BM_RawSpheres);
