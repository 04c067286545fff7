// Twenty hulls laying their wakes and the pool ageing the trails, and the
// pool's trimming of wave trails on the engine's LIST against the same rule
// on a std::deque.
#include "config/FrameValues.h"
#include "water/WakeTrails.h"
#include "water/WaterObject.h"
#include "water/WaterQuality.h"
#include "water/WaterTrack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

namespace {

// Times the wake code at two levels. The sailing benchmark moves hulls on fixed circles: each
// frame writes the clock into CurrentFrame(), updates the tracks against one CWaterObject, then
// runs UpdateTrails on it, so laying and ageing are measured together. The trim benchmarks leave
// out tracks and water and run one template over two containers, with the Push overloads hiding
// their different append calls.
constexpr int kHulls = 20;
constexpr float kStep = 1.0f / 30.0f;

WATER_TRACK::FOAM Foam(int32_t nType, float fZero)
{
    WATER_TRACK::FOAM foam;
    foam.track_type = nType;
    foam.zero_speed = fZero;
    foam.spot_density = 6.0f;
    // One name and one null texture reference go in together, so the two arrays gain the same
    // number of entries.
    foam.race_textures.Add("foam.dds");
    foam.m_aRaceTextures.Add(RefPtr<API3DBaseTexture>());
    return foam;
}

WATER_TRACK HullTrack()
{
    WATER_TRACK track;
    track.waveForward.sTextureName = "wave.dds";
    track.waveBackward.sTextureName = "wave.dds";
    track.foamForward.Add(Foam(1, 2.0f));
    track.foamForward.Add(Foam(2, 3.0f));
    track.foamSideward.Add(Foam(1, 2.0f));
    track.foamBackward = Foam(1, 2.0f);
    return track;
}

// One frame of twenty hulls on circles, then the pool's update.
void SailFrame(CWaterObject& water, std::vector<WATER_TRACK>& tracks, float t)
{
    CurrentFrame().fGameTime = t;
    CurrentFrame().fStep = kStep;
    for (int b = 0; b < kHulls; ++b) {
        const float r = 60.0f + 5.0f * float(b), v = 4.0f + 0.5f * float(b);
        // Speed over radius is the turning rate, so a hull really moves at v: hull 0 has r = 60
        // and v = 4, about 0.067 radians a second. heading is the unit tangent there. Centres lie
        // 400 apart and the two largest radii add up to 305, so no circles meet.
        const float a = v / r * t + float(b);
        const float2 heading(-std::sin(a), std::cos(a));
        const float2 pos(r * std::cos(a) + 400.0f * float(b), r * std::sin(a));
        tracks[size_t(b)].Update(water, heading, pos, heading * v, true);
    }
    water.UpdateTrails();
}

void BM_TwentyHullsTracksAndPools(benchmark::State& state)
{
    WaterQuality::Set(2);
    CWaterObject water;
    water.m_bInitialized = 1;
    water.m_dwInitGeneration = 1;
    water.m_dwWaterMode = 1;
    CWaterObject::SetCurrent(&water);
    std::vector<WATER_TRACK> tracks;
    // Room for every hull up front keeps emplace_back from moving tracks that are already set up.
    tracks.reserve(kHulls);
    for (int b = 0; b < kHulls; ++b)
        tracks.emplace_back(HullTrack()).Setup(nullptr, AABB(float3(-2, -1, -10), float3(2, 3, 10)));
    // The timed loop carries on from the warm-up's clock, 900 steps or 30 seconds in, so the
    // trails see no jump in time.
    float t = 0.0f;
    // Into the steady state: trails full and ageing.
    for (int f = 0; f < 900; ++f)
        SailFrame(water, tracks, t += kStep);
    for (auto _ : state)
        SailFrame(water, tracks, t += kStep);
    state.SetItemsProcessed(state.iterations() * kHulls);
    for (WATER_TRACK& track : tracks)
        track.DetachTrails(water, false);
    // water is a local, so the current pointer must be cleared before it dangles.
    CWaterObject::SetCurrent(nullptr);
}
BENCHMARK(BM_TwentyHullsTracksAndPools);

void Push(LIST<WAVE_TRAIL::POINT>& points, const WAVE_TRAIL::POINT& p)
{
    points.AddTail(p);
}

void Push(std::deque<WAVE_TRAIL::POINT>& points, const WAVE_TRAIL::POINT& p)
{
    points.push_back(p);
}

// The wave pool's steady state alone: every hull's trail gains a point and
// sheds its oldest, 50 points each.
template <class Points>
void TrimSteadyState(benchmark::State& state)
{
    std::vector<Points> trails(kHulls);
    for (Points& points : trails)
        for (int i = 0; i < 50; ++i) {
            WAVE_TRAIL::POINT p;
            p.vcPos = float2(0.0f, float(i));
            Push(points, p);
        }
    // The seeded points end at 49, so starting at 50 keeps the spacing at one unit.
    float fScroll = 0.0f, z = 50.0f;
    for (auto _ : state) {
        for (Points& points : trails) {
            WAVE_TRAIL::POINT p;
            p.fTime = 1.0f;
            p.vcPos = float2(0.0f, z);
            Push(points, p);
            waketrails::TrimOldest(points, 100.0f, 1.0f, false, 50, fScroll);
        }
        z += 1.0f;
    }
    benchmark::DoNotOptimize(fScroll);
    state.SetItemsProcessed(state.iterations() * kHulls);
}

void BM_TrimList(benchmark::State& state)
{
    TrimSteadyState<LIST<WAVE_TRAIL::POINT>>(state);
}
BENCHMARK(BM_TrimList);

void BM_TrimStdDeque(benchmark::State& state)
{
    TrimSteadyState<std::deque<WAVE_TRAIL::POINT>>(state);
}
BENCHMARK(BM_TrimStdDeque);

} // namespace
