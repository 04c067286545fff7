// Floating hulls in full mode: twenty 500-triangle hulls solved for six
// steps on a wavy sea, in triangles a second, against the reference
// integral over the same triangles without the drag's point-velocity query.
#include "BuoyancyBenchScene.h"
#include "physics/BuoyancyMesh.h"
#include "scene/XMesh.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace physicsbench;

// The hull file's form: one subset of positions, wound inward (the reader
// turns the triangles round).
XMesh HullMeshOf(const Ellipsoid& shape)
{
    XMesh mesh;
    XSubset& subset = *mesh.m_aLevels.AddNew()->m_aSubsets.AddNew();
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    // Three floats make 12 bytes, so the stride equals the one element's size and the vertices lie
    // packed; the copy below relies on this.
    stream.m_wStride = 12;
    stream.m_aData.SetSize(uint32_t(shape.points.size() * 12));
    std::memcpy(stream.m_aData.GetData(), shape.points.data(), shape.points.size() * 12);
    subset.m_nVertexCount = uint32_t(shape.points.size());
    // Swapping the last two corners reverses the winding: corners 4, 5, 6 are stored as 4, 6, 5.
    // The bound t + 2 < size drops an incomplete triple at the end.
    for (size_t t = 0; t + 2 < shape.triangles.size(); t += 3)
        for (size_t k : {t, t + 2, t + 1})
            subset.m_aIndices.Add(shape.triangles[k]);
    return mesh;
}

const Ellipsoid& HullShape()
{
    // Built on the first call and shared by both benchmarks, so they integrate over the same
    // triangles.
    static const Ellipsoid s_shape({2.0f, 1.5f, 5.0f});
    return s_shape;
}

void BM_HullFullMode(benchmark::State& state)
{
    FloaterScene scene;
    const XMesh mesh = HullMeshOf(HullShape());
    std::vector<BuoyancyMesh*> hulls;
    for (int i = 0; i < kFloaters; ++i) {
        auto* pHull = new BuoyancyMesh(&scene.Actor(i));
        pHull->Build(mesh);
        pHull->m_fWaterHeightMul = 1.0f;
        scene.Actor(i).SetBuoyancyMesh(pHull);
        hulls.push_back(pHull);
    }
    const PhysicsAPI::WaterMedium& medium = PhysicsAPI::Instance().GetWaterMedium();
    BuoyancyResult result;
    for (auto _ : state) {
        for (int s = 0; s < kFloaterSteps; ++s) {
            // The times run from 0 to 5/60 s and repeat in every iteration, so each iteration
            // solves the same six moments. The snapshot is timed here and in the reference alike.
            scene.Snapshot(float(s) / 60.0f);
            for (BuoyancyMesh* pHull : hulls)
                benchmark::DoNotOptimize(pHull->Solve(medium, result));
        }
    }
    // Counts triangles, not hulls: twenty hulls, six steps and 500 triangles give 60,000 items an
    // iteration.
    state.SetItemsProcessed(state.iterations() * kFloaters * kFloaterSteps * HullShape().TriangleCount());
}

void BM_HullReferenceIntegral(benchmark::State& state)
{
    FloaterScene scene;
    ReferenceIntegral reference(HullShape());
    // Taken once but dereferenced after every snapshot, so the solver must keep its wave state at
    // one address for the whole run.
    const WaveSnapshot* pWaves = PhysicsAPI::Instance().GetBuoyancySolver()->GetWaveState();
    float3 vCentre;
    for (auto _ : state) {
        for (int s = 0; s < kFloaterSteps; ++s) {
            scene.Snapshot(float(s) / 60.0f);
            for (int i = 0; i < kFloaters; ++i)
                benchmark::DoNotOptimize(reference.Solve(scene.Actor(i).GetGlobalPose(), scene.Water(), *pWaves, vCentre));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFloaters * kFloaterSteps * HullShape().TriangleCount());
}

BENCHMARK(BM_HullFullMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HullReferenceIntegral)->Unit(benchmark::kMicrosecond);

} // namespace
