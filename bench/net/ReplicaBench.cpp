// The per-frame work of the clients' copies against the bare arithmetic it
// rests on: the step of 200 projectile copies against 200 plain linear
// interpolations, and the step of 200 vessel copies (position lerp,
// orientation slerp, facing from the rotation) against the same lerp and
// slerp written out. Compare each pair's time for the ratio.
// Measured (Release, machine at load about 19): the projectile step 1.33 us
// against 0.075 us, about 18x (it was 2.2 us, 27x, while each copy asked its
// kind and divided before looking at its window). What is left is three calls
// into the projectile per copy, under 7 ns each copy, against a loop the
// compiler vectorises around one shared fraction. The vessel step 33.3 us
// against 16.2 us, about 2.1x: the vessel's setters behind the arithmetic.
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "naval/CNavalObject.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSimpleSyncObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCopies = 200;

// A projectile copy whose body is its own three vectors.
class BenchProjectile final : public Net::NetSimpleSyncObject {
public:
    float3 position{};
    float3 velocity{};

protected:
    bool HasBody() const override { return true; }
    float3 GetBodyPosition() const override { return position; }
    float3 GetBodyVelocity() const override { return velocity; }
    void SetBodyPosition(const float3& p) override { position = p; }
    void SetBodyVelocity(const float3& v) override { velocity = v; }
    void SetBodyDirection(const float3&) override {}
    bool IsBodyNetworkCopy() const override { return true; }
    void ClearBodyNetworkCopy() override {}
};

void ProjectileCopies_Step(benchmark::State& state)
{
    std::vector<std::unique_ptr<BenchProjectile>> copies;
    const uint32_t now = 1000000;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<BenchProjectile>());
        // A window of 0.3 s: interval 0.4 s, latency 0.1 s.
        copies.back()->ApplyState({10.0f, 0.0f, float(i)}, {float(i), -2.0f, 0.0f}, now, now - 100, now - 400);
    }
    double t = copies[0]->GetStartTime();
    for (auto _ : state) {
        t += 1e-7;
        for (const auto& pCopy : copies)
            pCopy->UpdateAt(t);
        benchmark::DoNotOptimize(copies.back()->position);
    }
}

void ProjectileCopies_BareLerp(benchmark::State& state)
{
    std::vector<float3> from(kCopies), to(kCopies), at(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        from[i] = {float(i), -2.0f, 0.0f};
        to[i] = from[i] + float3{3.0f, 0.0f, float(i) * 0.3f};
    }
    double t = 0.0;
    const double start = 0.0, end = 0.3;
    for (auto _ : state) {
        t += 1e-7;
        for (int i = 0; i < kCopies; ++i) {
            const float f = float((t - start) / (end - start));
            at[i] = from[i] + (to[i] - from[i]) * f;
        }
        benchmark::DoNotOptimize(at.back());
    }
}

void VesselCopies_Interpolate(benchmark::State& state)
{
    // One server's state, taken by every copy: a window of many seconds.
    CNavalObject* pServer = new CNavalObject();
    Net::NetNavalSyncObject server(*pServer);
    bool bStamp = false;
    net::Priority priority{};
    net::Reliability reliability{};
    uint32_t nFlags = 0;
    net::BitStream record;
    server.Serialize(bStamp, record, 0, priority, reliability, 0, net::Address::Unassigned(), nFlags);
    std::vector<CNavalObject*> vessels;
    std::vector<std::unique_ptr<Net::NetNavalSyncObject>> copies;
    const uint32_t now = net::GetTime();
    for (int i = 0; i < kCopies; ++i) {
        auto* pVessel = new CNavalObject();
        pVessel->SetHP(100.0f, 100.0f);
        pVessel->SetDead(false);
        pVessel->SetNetworkCopy(true);
        pVessel->SetPosition({float(i) * 50.0f, 0.0f, 100.0f});
        vessels.push_back(pVessel);
        copies.push_back(std::make_unique<Net::NetNavalSyncObject>(*pVessel));
        record.SetReadOffset(0);
        copies.back()->Deserialize(record, now - 100, now - 1000000, net::Address::Unassigned());
    }
    for (auto _ : state) {
        for (const auto& pCopy : copies)
            pCopy->Follow(1e-6f);
        benchmark::DoNotOptimize(vessels.back()->GetPosition());
    }
    copies.clear();
    for (CNavalObject* pVessel : vessels)
        pVessel->Release();
    pServer->Release();
}

void VesselCopies_BareLerpSlerp(benchmark::State& state)
{
    std::vector<float3> from(kCopies), to(kCopies), at(kCopies), facing(kCopies);
    std::vector<Quaternion> qFrom(kCopies), qTo(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        from[i] = {float(i) * 50.0f, 0.0f, 100.0f};
        to[i] = from[i] + float3{5.0f, 0.0f, 5.0f};
        qFrom[i] = Quaternion::Identity();
        qTo[i] = QuaternionRotationAxis(float3{0.0f, 1.0f, 0.0f}, 0.3f + float(i) * 0.001f);
    }
    float fElapsed = 0.0f;
    const float fDuration = 1000.0f;
    for (auto _ : state) {
        fElapsed += 1e-6f;
        for (int i = 0; i < kCopies; ++i) {
            const float f = fElapsed / fDuration;
            at[i] = from[i] + (to[i] - from[i]) * f;
            const float3 d = QuaternionToMatrix(QuaternionNormalize(QuaternionSlerp(qFrom[i], qTo[i], f))).Row(2);
            facing[i] = d * (1.0f / Length(d));
        }
        benchmark::DoNotOptimize(at.back());
        benchmark::DoNotOptimize(facing.back());
    }
}

} // namespace

BENCHMARK(ProjectileCopies_Step);
BENCHMARK(ProjectileCopies_BareLerp);
BENCHMARK(VesselCopies_Interpolate);
BENCHMARK(VesselCopies_BareLerpSlerp);
