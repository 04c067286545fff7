// The step of 50 aircraft under their AI (the maneuver on top of the stack,
// the steering holds and the flight controller's step) against a raw Bullet
// step of 50 free bodies with the same speeds: what a frame pays for flying
// by maneuvers rather than by bare rigid-body integration. The aircraft fly
// without a part tree (its step is counted in the loading benchmark's
// description); half fly forward in their height band, half turn to a point.
// Measured (optimised build, loaded machine): 4.7 us against 38 us, about
// 0.12x: flying by maneuvers costs an eighth of the bare rigid-body step.
#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/CAirplaneAI.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

constexpr int kAircraft = 50;
constexpr float kDt = 1.0f / 60.0f;

std::unique_ptr<CAirplaneAI> MakeAircraft(int i)
{
    auto pAI = std::make_unique<CAirplaneAI>(nullptr);
    SPlaneManual& manual = pAI->Manual();
    manual.m_fSpeed = 60.0f;
    manual.m_fMinHeight = 100.0f;
    manual.m_fMaxHeight = 300.0f;
    manual.m_fCruiseHeight = 220.0f;
    manual.m_fMaxRoll = 1.0f;
    manual.m_vcAngularAcceleration = {2.0f, 1.0f, 3.0f};
    manual.m_vcControlVelocities = {1.5f, 1.0f, 2.0f};
    pAI->OwnPhysParams().m_fCriticalHight = 5.0f;
    SFlightController& flight = pAI->Flight();
    flight.SetTransform(MatrixFromAngles(0.1f * float(i), 0.0f, 0.0f, {float(i) * 80.0f, 200.0f, 0.0f}));
    flight.SetSpeed(manual.m_fSpeed);
    flight.ReadLocalMotion();
    flight.m_fStep = kDt;
    if (i % 2 == 0)
        pAI->Forward(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    else
        pAI->TurnTo({-5000.0f, 8000.0f}, 0.0f, 0.0f, 0.0f, 0.0f, true);
    return pAI;
}

void BM_AIStepOf50Aircraft(benchmark::State& state)
{
    std::vector<std::unique_ptr<CAirplaneAI>> fleet;
    for (int i = 0; i < kAircraft; ++i)
        fleet.push_back(MakeAircraft(i));
    // A fallen aircraft skips its step: every one must still be flying.
    for (int n = 0; n < 120; ++n)
        for (auto& pAI : fleet) {
            pAI->Step(kDt);
            pAI->Flight().Step(kDt);
        }
    for (auto& pAI : fleet)
        if (pAI->GetFlightState() != FS_CONTROLLED || pAI->GetStackSize() == 0) {
            state.SkipWithError("an aircraft left controlled flight or its maneuvers");
            return;
        }
    for (auto _ : state) {
        for (auto& pAI : fleet) {
            pAI->Step(kDt);
            pAI->Flight().Step(kDt);
        }
        benchmark::DoNotOptimize(fleet.data());
    }
    state.SetItemsProcessed(state.iterations() * kAircraft);
}
BENCHMARK(BM_AIStepOf50Aircraft)->Unit(benchmark::kMicrosecond);

// Fifty boxes flying at 60 m/s in a world without gravity or ground.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape shape{btVector3(6.0f, 1.5f, 5.0f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawWorld()
    {
        world.setGravity(btVector3(0, 0, 0));
        btVector3 inertia;
        shape.calculateLocalInertia(2000.0f, inertia);
        for (int i = 0; i < kAircraft; ++i) {
            btTransform at;
            at.setIdentity();
            at.setOrigin(btVector3(float(i) * 80.0f, 200.0f, 0.0f));
            states.push_back(std::make_unique<btDefaultMotionState>(at));
            bodies.push_back(std::make_unique<btRigidBody>(2000.0f, states.back().get(), &shape, inertia));
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            bodies.back()->setLinearVelocity(btVector3(0, 0, 60.0f));
            bodies.back()->setAngularVelocity(btVector3(0, 0.1f, 0));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~RawWorld()
    {
        for (auto& pBody : bodies)
            world.removeRigidBody(pBody.get());
    }
};

void BM_RawBulletStepOf50Bodies(benchmark::State& state)
{
    RawWorld raw;
    for (auto _ : state)
        raw.world.stepSimulation(kDt, 1, kDt);
    state.SetItemsProcessed(state.iterations() * kAircraft);
}
BENCHMARK(BM_RawBulletStepOf50Bodies)->Unit(benchmark::kMicrosecond);

} // namespace
