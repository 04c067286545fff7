// The submarine's per-step handlers of 30 boats in one step (two cisterns'
// weights, the depth keeper's push, the leveller's torque, two diving
// planes' lift and the battery-fed engine's step), against raw
// btRigidBody::applyForce calls, six a boat, one for each force or torque a
// boat's handlers apply. Record the ratio.
#include "HandlerField.h"

#include "naval/CSubmarine.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineCistern.h"
#include "naval/CSubmarineDepthRudder.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/CSubmarineStabilizator.h"

#include <benchmark/benchmark.h>

namespace {

// One boat's parts, on a submarine that is never put in a scene: the
// handlers alone, each driven with the bodies of the field.
struct SubmarineParts {
    SubmarineParts()
        : pSub(new CSubmarine()), foreTank(pSub), aftTank(pSub), keeper(pSub), leveller(pSub), bowPlanes(pSub),
          sternPlanes(pSub), engine(pSub), battery(pSub)
    {
        for (CSubmarineCistern* p : {&foreTank, &aftTank}) {
            p->SetMaxMass(40000.0f);
            p->SetDesiredMass(20000.0f);
            p->SetPumpOutput(1000.0f);
            p->Pump(20.0f);
        }
        foreTank.SetLever(float3{0.0f, 0.0f, 10.0f});
        aftTank.SetLever(float3{0.0f, 0.0f, -10.0f});
        keeper.SetForceCoefficient(600000.0f);
        keeper.SetTargetDepth(11.0f);
        keeper.SetActive(true);
        leveller.SetTorqueCoefficient(2.0f);
        leveller.SetStabilization(float3{}, CSubmarineStabilizator::kLevelBow | CSubmarineStabilizator::kLevelBeam);
        bowPlanes.SetPlate(4.0f, 1.0f);
        sternPlanes.SetPlate(4.0f, 1.0f);
        engine.SetOrderImmediate(1, 600.0f);
        engine.SetElectricDrive(true);
    }
    ~SubmarineParts() { pSub->Release(); }

    CSubmarine* pSub;
    CSubmarineCistern foreTank;
    CSubmarineCistern aftTank;
    CSubmarineDepthStabilizator keeper;
    CSubmarineStabilizator leveller;
    CSubmarineDepthRudder bowPlanes;
    CSubmarineDepthRudder sternPlanes;
    CSubmarineMachineSection engine;
    CSubmarineAccumulator battery;
};

void BM_SubmarineHandlersOfThirtyBoats(benchmark::State& state)
{
    HandlerField field;
    SubmarineParts parts;
    constexpr float kStep = 1.0f / 60.0f;
    for (auto _ : state) {
        for (const auto& pActor : field.actors) {
            parts.foreTank.ApplyForce(pActor.get(), kStep);
            parts.aftTank.ApplyForce(pActor.get(), kStep);
            parts.keeper.ApplyForce(pActor.get(), kStep);
            parts.leveller.ApplyTorque(pActor.get(), kStep);
            parts.bowPlanes.ApplyForce(pActor.get(), kStep);
            parts.sternPlanes.ApplyForce(pActor.get(), kStep);
            parts.engine.OnSubmarineStep(kStep);
        }
        for (const auto& pActor : field.actors)
            pActor->GetSDKActor()->bulletBody()->clearForces();
    }
}
BENCHMARK(BM_SubmarineHandlersOfThirtyBoats);

void BM_RawApplyForceOfThirtyBoats(benchmark::State& state)
{
    HandlerField field;
    const btVector3 force(0.0f, -196200.0f, 0.0f);
    const btVector3 at(0.0f, 0.0f, 10.0f);
    for (auto _ : state) {
        for (const auto& pActor : field.actors) {
            btRigidBody* pBody = pActor->GetSDKActor()->bulletBody();
            for (int i = 0; i < 6; ++i)
                pBody->applyForce(force, at);
        }
        for (const auto& pActor : field.actors)
            pActor->GetSDKActor()->bulletBody()->clearForces();
    }
}
BENCHMARK(BM_RawApplyForceOfThirtyBoats);

} // namespace
