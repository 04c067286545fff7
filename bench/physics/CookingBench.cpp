// Cooking physics meshes: the hull of 2,000 points and a 10,000-triangle
// mesh made into a static collision shape, each through our cooking (checks,
// our tagged bytes, reading them back) against the rigid-body library's own
// hull computer and BVH builder called directly on the same data.
#include "physics/MemoryWriteBuffer.h"
#include "platform/rigid/ConvexMesh.h"
#include "platform/rigid/TriangleMesh.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Points scattered through an ellipsoid, the outer ones on its surface.
const std::vector<rigid::Vec3>& HullPoints()
{
    // Built once on the first call and then shared, so both hull benchmarks work on the same
    // points and neither times their generation.
    static const std::vector<rigid::Vec3> s_points = [] {
        std::vector<rigid::Vec3> points;
        // The fixed seed repeats the same cloud from run to run, which keeps the timings
        // comparable.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        while (points.size() < 2000) {
            const float x = unit(random), y = unit(random), z = unit(random);
            const float r = std::sqrt(x * x + y * y + z * z);
            // Keeps draws inside the unit ball and away from its centre, where 1 / r below would
            // blow up. A rejected draw adds no point, so the odd and even turns still alternate.
            if (r > 1.0f || r < 1e-3f)
                continue;
            // Odd-numbered points are pushed out to the unit sphere and even ones stay where they
            // fell, giving 1,000 of each. For example (0.3, 0, 0.4) has r = 0.5, so s = 2 and the
            // stored point is (1.8, 0, 6.4), on the ellipsoid's surface.
            const float s = points.size() % 2 ? 1.0f / r : 1.0f;
            points.push_back({3.0f * x * s, 1.5f * y * s, 8.0f * z * s});
        }
        return points;
    }();
    return s_points;
}

// A rolling 71 x 71 grid: 10,000 triangles.
struct GroundMesh {
    std::vector<rigid::Vec3> vertices;
    std::vector<uint32_t> indices;
    GroundMesh()
    {
        constexpr uint32_t kSide = 71;
        for (uint32_t z = 0; z < kSide; ++z)
            for (uint32_t x = 0; x < kSide; ++x)
                vertices.push_back({2.0f * float(x), std::sin(0.3f * float(x)) * std::cos(0.2f * float(z)), 2.0f * float(z)});
        for (uint32_t z = 0; z + 1 < kSide && indices.size() < 30000; ++z)
            for (uint32_t x = 0; x + 1 < kSide && indices.size() < 30000; ++x) {
                // Vertices are stored row by row along x: x = 3, z = 2 gives 2 * 71 + 3 = 145, and
                // the cell's triangles are {145, 216, 146} and {146, 216, 217}. Both wind so that
                // their normals point up.
                const uint32_t i = z * kSide + x;
                indices.insert(indices.end(), {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1});
            }
        indices.resize(30000);
    }
    uint32_t TriangleCount() const { return uint32_t(indices.size() / 3); }
};

const GroundMesh& Ground()
{
    static const GroundMesh s_ground;
    return s_ground;
}

void BM_CookConvexHull(benchmark::State& state)
{
    const std::vector<rigid::Vec3>& points = HullPoints();
    for (auto _ : state) {
        // A fresh buffer each pass, so its filling is timed along with the cooking and the reading
        // back.
        MemoryWriteBuffer cooked;
        rigid::ConvexMesh::cook(points.data(), uint32_t(points.size()), cooked);
        benchmark::DoNotOptimize(rigid::ConvexMesh::create(cooked.data(), cooked.currentSize));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}

void BM_RawHullComputer(benchmark::State& state)
{
    const std::vector<rigid::Vec3>& points = HullPoints();
    for (auto _ : state) {
        btConvexHullComputer hull;
        // The hull computer steps through the floats by the given stride, and the two zeros ask
        // for no shrinking of the hull.
        benchmark::DoNotOptimize(hull.compute(&points[0].x, sizeof(rigid::Vec3), int(points.size()), 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}

void BM_CookTriangleMeshShape(benchmark::State& state)
{
    const GroundMesh& ground = Ground();
    for (auto _ : state) {
        MemoryWriteBuffer cooked;
        rigid::TriangleMesh::cook(ground.vertices.data(), uint32_t(ground.vertices.size()), ground.indices.data(),
                                  uint32_t(ground.indices.size()), ground.TriangleCount(), cooked);
        std::shared_ptr<rigid::TriangleMesh> pMesh = rigid::TriangleMesh::create(cooked.data(), cooked.currentSize);
        // The shape keeps only a pointer to the mesh's array, so pMesh is declared first and
        // outlives it. The constructor builds the tree; true selects quantized bounds, as in the
        // raw benchmark.
        btBvhTriangleMeshShape shape(&pMesh->bulletArray(), true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
    }
    state.SetItemsProcessed(state.iterations() * ground.TriangleCount());
}

void BM_RawBvhBuilder(benchmark::State& state)
{
    const GroundMesh& ground = Ground();
    for (auto _ : state) {
        // The array refers to the ground's vectors without copying them; the casts only satisfy
        // its non-const parameters.
        btTriangleIndexVertexArray array(int(ground.TriangleCount()), reinterpret_cast<int*>(const_cast<uint32_t*>(ground.indices.data())),
                                         3 * sizeof(uint32_t), int(ground.vertices.size()),
                                         const_cast<btScalar*>(&ground.vertices[0].x), sizeof(rigid::Vec3));
        btBvhTriangleMeshShape shape(&array, true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
    }
    state.SetItemsProcessed(state.iterations() * ground.TriangleCount());
}

BENCHMARK(BM_CookConvexHull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawHullComputer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CookTriangleMeshShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBvhBuilder)->Unit(benchmark::kMillisecond);

} // namespace
