// One controller step of 200 aircraft (half in free flight, half on
// straight or turning paths) against a bare Euler step of the same bodies:
// velocity from a fixed acceleration, position from velocity, a pose from
// three angles. Record the ratio of the two.
// Measured (optimised build, busy machine): 31 us against 7.0 us, about
// 4.4x.
#include "aircraft/SFlightController.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kAircraft = 200;
constexpr float kDt = 1.0f / 60.0f;

std::vector<SFlightController> Fleet()
{
    std::vector<SFlightController> fleet(kAircraft);
    for (int i = 0; i < kAircraft; ++i) {
        SFlightController& f = fleet[size_t(i)];
        f.SetTransform(MatrixFromAngles(0.01f * float(i), 0.0f, 0.0f, {float(i) * 50.0f, 300.0f, 0.0f}));
        f.ReadLocalMotion();
        f.m_fMass = 2000.0f;
        f.m_vcInertia = {5000.0f, 6000.0f, 4000.0f};
        f.SetSpeed(60.0f);
        f.m_fSpeed = 60.0f;
        f.m_fTurnRadius = 400.0f;
        f.m_fMaxClimbRate = 10.0f;
        f.m_fClimbAccel = 2.0f;
        f.m_fTargetHeight = 350.0f;
        if (i % 4 == 1)
            f.FlyStraight();
        else if (i % 4 == 3)
            f.LevelTurnTo({0.0f, 300.0f, 5000.0f}, 0.3f);
    }
    return fleet;
}

void BM_ControllerStepOf200Aircraft(benchmark::State& state)
{
    std::vector<SFlightController> fleet = Fleet();
    for (auto _ : state) {
        for (SFlightController& f : fleet) {
            f.ReadLocalMotion();
            f.Step(kDt);
        }
        benchmark::DoNotOptimize(fleet.data());
    }
}
BENCHMARK(BM_ControllerStepOf200Aircraft);

struct Body {
    float3 vcPosition, vcVelocity, vcAngles;
    float4x3 mxPose;
};

void BM_BareEulerStepOf200Bodies(benchmark::State& state)
{
    std::vector<Body> bodies(kAircraft);
    for (int i = 0; i < kAircraft; ++i)
        bodies[size_t(i)] = {{float(i) * 50.0f, 300.0f, 0.0f}, {0.0f, 0.0f, 60.0f}, {0.0f, 0.01f * float(i), 0.0f},
                             float4x3::Identity()};
    const float3 vcAccel{0.0f, -9.81f, 0.5f};
    for (auto _ : state) {
        for (Body& b : bodies) {
            b.vcVelocity = b.vcVelocity + vcAccel * kDt;
            b.vcPosition = b.vcPosition + b.vcVelocity * kDt;
            b.mxPose = MatrixFromAngles(b.vcAngles.y, b.vcAngles.x, b.vcAngles.z, b.vcPosition);
        }
        benchmark::DoNotOptimize(bodies.data());
    }
}
BENCHMARK(BM_BareEulerStepOf200Bodies);

} // namespace
