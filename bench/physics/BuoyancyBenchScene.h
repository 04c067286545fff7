#pragma once
// What the buoyancy benchmarks share: a wavy water object, closed
// 500-triangle ellipsoids half under the surface, and the reference they are
// measured against: the same volume integral over the same world triangles
// and water heights, without the drag and its point-velocity query.
#include "physics/BuoyancySolver.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/WaterSeam.h"
#include "platform/rigid/Actor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace physicsbench {

constexpr int kFloaters = 20;
constexpr int kFloaterSteps = 6;

// Two crossing swells; registered while it lives.
class BenchWater final : public WaterSeam {
public:
    BenchWater() { Register(this); }
    ~BenchWater() override { Unregister(this); }
    BenchWater(const BenchWater&) = delete;
    BenchWater& operator=(const BenchWater&) = delete;
    bool IsInitialized() const override { return true; }
    std::unique_ptr<WaveSnapshot> CreateSnapshot() const override { return std::make_unique<WaveSnapshot>(); }
    void MakeHeightSnapshot(WaveSnapshot& out, float fTime) const override { out.fTime = fTime; }
    float GetHeightBound() const override { return 1.0f; }
    void CopySnapshot(WaveSnapshot& to, const WaveSnapshot& from) const override { to.fTime = from.fTime; }
    void CollectWaveSourcesNear(WaveSnapshot&, const ARRAY<float4>&) const override {}
    float GetWaterHeightWithWaves(const WaveSnapshot& s, float x, float z) const override
    {
        return 0.4f * std::sin(0.3f * x + s.fTime) + 0.3f * std::sin(0.2f * z - 0.7f * s.fTime);
    }
    float GetWaterHeight(float x, float z) const override { return GetWaterHeightWithWaves(WaveSnapshot(), x, z); }
};

// A closed ellipsoid of 25 slices and 11 stacks (500 triangles), its
// triangles wound counter-clockwise seen from outside.
struct Ellipsoid {
    std::vector<float3> points;
    std::vector<uint32_t> triangles;

    explicit Ellipsoid(const float3& vRadii)
    {
        constexpr uint32_t kSlices = 25, kStacks = 11;
        constexpr float kPi = 3.14159265f;
        points.push_back({0.0f, vRadii.y, 0.0f});
        for (uint32_t s = 1; s < kStacks; ++s) {
            const float fPolar = kPi * float(s) / float(kStacks);
            for (uint32_t k = 0; k < kSlices; ++k) {
                const float fAzimuth = 2.0f * kPi * float(k) / float(kSlices);
                points.push_back({vRadii.x * std::sin(fPolar) * std::cos(fAzimuth), vRadii.y * std::cos(fPolar),
                                  vRadii.z * std::sin(fPolar) * std::sin(fAzimuth)});
            }
        }
        points.push_back({0.0f, -vRadii.y, 0.0f});
        const uint32_t nBottom = uint32_t(points.size() - 1);
        auto ring = [](uint32_t s, uint32_t k) { return 1 + (s - 1) * kSlices + k % kSlices; };
        for (uint32_t k = 0; k < kSlices; ++k) {
            Add(0, ring(1, k + 1), ring(1, k));
            for (uint32_t s = 1; s + 1 < kStacks; ++s) {
                Add(ring(s, k), ring(s, k + 1), ring(s + 1, k));
                Add(ring(s, k + 1), ring(s + 1, k + 1), ring(s + 1, k));
            }
            Add(nBottom, ring(kStacks - 1, k), ring(kStacks - 1, k + 1));
        }
    }
    void Add(uint32_t a, uint32_t b, uint32_t c)
    {
        triangles.insert(triangles.end(), {a, b, c});
    }
    uint32_t TriangleCount() const { return uint32_t(triangles.size() / 3); }
};

// A fresh physics system over the bench water with twenty floating bodies
// in a row, each half under the surface and moving, so that drag acts.
class FloaterScene {
public:
    FloaterScene()
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        for (int i = 0; i < kFloaters; ++i) {
            m_actors.push_back(std::make_unique<CPhysActor>(PhysicsAPI::GROUP_NAVAL, false, true));
            CPhysActor& actor = *m_actors.back();
            actor.SetGlobalPosition({12.0f * float(i), 0.0f, 0.0f});
            actor.SetLinearVelocity({3.0f, 0.5f, 1.0f});
            actor.SetAngularVelocity({0.1f, 0.2f, 0.0f});
        }
        Snapshot(0.0f);
    }
    ~FloaterScene()
    {
        m_actors.clear();
        PhysicsAPI::DestroyInstance();
    }
    FloaterScene(const FloaterScene&) = delete;
    FloaterScene& operator=(const FloaterScene&) = delete;

    // The water's state for one step, as the physics step takes it.
    void Snapshot(float fTime) { PhysicsAPI::Instance().GetBuoyancySolver()->TakeWaveSnapshot(m_water, fTime); }
    CPhysActor& Actor(int i) const { return *m_actors[size_t(i)]; }
    const BenchWater& Water() const { return m_water; }

private:
    BenchWater m_water;
    std::vector<std::unique_ptr<CPhysActor>> m_actors;
};

// The reference: world vertices, water heights and the displaced volume
// with its centre, over the same triangles; no velocities are read.
class ReferenceIntegral {
public:
    explicit ReferenceIntegral(const Ellipsoid& shape) : m_shape(shape), m_world(shape.points.size()), m_heights(shape.points.size()) {}

    float Solve(const float4x3& pose, const BenchWater& water, const WaveSnapshot& waves, float3& vCentre)
    {
        for (size_t k = 0; k < m_world.size(); ++k) {
            m_world[k] = TransformPoint(m_shape.points[k], pose);
            m_heights[k] = water.GetWaterHeightWithWaves(waves, m_world[k].x, m_world[k].z);
        }
        float fVolume = 0.0f;
        float3 vSum;
        for (size_t t = 0; t + 2 < m_shape.triangles.size(); t += 3) {
            const uint32_t* pIndex = &m_shape.triangles[t];
            const float3 p[3] = {m_world[pIndex[0]], m_world[pIndex[1]], m_world[pIndex[2]]};
            float d[3];
            int nAbove = 0;
            for (int k = 0; k < 3; ++k) {
                d[k] = m_heights[pIndex[k]] - p[k].y;
                nAbove += d[k] < 0.0f ? 1 : 0;
            }
            if (nAbove == 3)
                continue;
            const float3 n = Cross(p[1] - p[0], p[2] - p[0]);
            const float3 C = (p[0] + p[1] + p[2]) / 3.0f;
            float V = 0.0f;
            float3 Q = C;
            if (nAbove == 0) {
                V = -0.5f * n.y * (d[0] + d[1] + d[2]) / 3.0f;
            } else {
                const CBuoyancySolver::SurfaceSplit split = CBuoyancySolver::SplitAtSurface(p, d, nAbove);
                const float k = split.t1 * split.t2;
                if (nAbove == 1) {
                    V = -0.5f * n.y * (d[0] + d[1] + d[2]) / 3.0f * (1.0f - k);
                    Q = (C - split.G * k) * SafeReciprocal(1.0f - k);
                } else {
                    V = -0.5f * n.y * d[split.m] * k / 3.0f;
                    Q = split.G;
                }
            }
            fVolume += V;
            vSum += Q * V;
        }
        vCentre = vSum * SafeReciprocal(fVolume);
        return fVolume;
    }

private:
    const Ellipsoid& m_shape;
    std::vector<float3> m_world;
    std::vector<float> m_heights;
};

} // namespace physicsbench
