// The per-frame send of 500 attached scene sounds whose voices exist and
// where nothing changed, against a flat loop doing only the same distance
// tests: what the send costs beyond its reach test.
// 7.5-8x: the reference reads 500 points packed in one array, while the send
// visits each sound object (its readiness, clock, flags, reach and the copy
// of what its voice was last sent, compared field by field); the objects lie
// apart in memory, and the loads of their fields are most of the time.
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSounds = 500;

class BenchCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
};

float3 BenchPoint(int i) { return float3{float(i % 25) * 4.0f, 0.0f, float(i / 25) * 4.0f}; }

void BM_SendParametersUnchanged(benchmark::State& state)
{
    SoundEngine engine;
    engine.SetDeviceReadyForTest(true);
    BenchCamera camera;
    CurrentFrame().pCamera = &camera;
    CurrentFrame().fGameTime = 1.0f;
    std::vector<std::unique_ptr<C3DSound>> sounds;
    for (int i = 0; i < kSounds; ++i) {
        auto pSound = std::make_unique<C3DSound>(true);
        pSound->SetSampleName("bench.wav");
        pSound->SetWorldPosition(BenchPoint(i));
        pSound->SetFlags(C3DSound::HeadRelative | C3DSound::NoVelocity);
        pSound->SetFarDistance(1000.0f);
        pSound->Play(true);
        pSound->SendParameters(); // the voice exists from here on
        sounds.push_back(std::move(pSound));
    }
    engine.DrainQueue();
    for (auto _ : state) {
        for (auto& pSound : sounds)
            pSound->SendParameters();
    }
    benchmark::DoNotOptimize(engine.QueueSize());
    CurrentFrame().pCamera = nullptr;
}
BENCHMARK(BM_SendParametersUnchanged)->Unit(benchmark::kMicrosecond);

void BM_FlatDistanceLoop(benchmark::State& state)
{
    std::vector<float3> points;
    for (int i = 0; i < kSounds; ++i)
        points.push_back(BenchPoint(i));
    const float3 eye{0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        int inReach = 0;
        for (const float3& p : points)
            inReach += Length(p - eye) <= 1010.0f ? 1 : 0;
        benchmark::DoNotOptimize(inReach);
    }
}
BENCHMARK(BM_FlatDistanceLoop)->Unit(benchmark::kMicrosecond);

} // namespace
