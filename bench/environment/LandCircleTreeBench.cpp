// The land's circle tree over a terrain of about 100,000 triangles: its
// build (greedy pairing, pass by pass) against a median-split bounding-box
// tree over the same triangles, and the face under a point against a
// downward closest ray on a Bullet triangle-mesh tree of the same terrain.
// The greedy pairing compares every node with all after it in each pass, so
// its build grows with the square of the faces; land is built by the tools
// and read whole by the game, which only queries.
// Measured (optimised build, loaded machine): build 24.4 s against 28 ms,
// about 870x (quadratic against n log n, as expected); the face under a
// point 1.49 us against 1.21 us for the ray, about 1.2x.
#include "scene/LANDCIRCLENODE.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kCells = 224; // 224 x 224 cells, two triangles each: 100,352 faces
constexpr float kCell = 4.0f;

float HeightAt(int x, int z) { return 10.0f * std::sin(float(x) * 0.05f) * std::cos(float(z) * 0.07f); }

struct Terrain {
    ARRAY<LANDFACE> faces;
    std::vector<btVector3> vertices;
    std::vector<int> indices;

    Terrain()
    {
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
                vertices.emplace_back(float(x) * kCell, HeightAt(x, z), float(z) * kCell);
        const auto at = [](int x, int z) { return z * (kCells + 1) + x; };
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const int quad[2][3] = {{at(x, z), at(x, z + 1), at(x + 1, z)},
                                        {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)}};
                for (const auto& tri : quad) {
                    LANDFACE& face = *faces.AddNew();
                    LANDVERTEX* corners[3] = {&face.m_Vertex0, &face.m_Vertex1, &face.m_Vertex2};
                    for (int c = 0; c < 3; ++c) {
                        const btVector3& v = vertices[size_t(tri[c])];
                        corners[c]->m_vPosition = {v.x(), v.y(), v.z()};
                        indices.push_back(tri[c]);
                    }
                    face.ComputeNormal();
                }
            }
    }
};

const Terrain& SharedTerrain()
{
    static const Terrain s_terrain;
    return s_terrain;
}

// The reference build: boxes in (x, z) split at the median centroid of the
// longer side until one face is left.
struct BoxNode {
    float2 vMin, vMax;
    int32_t nFirst = -1, nSecond = -1, nFace = -1;
};

struct MedianSplitTree {
    std::vector<BoxNode> nodes;
    std::vector<float2> centroids;
    std::vector<int32_t> order;

    int32_t Build(const ARRAY<LANDFACE>& faces, size_t nBegin, size_t nEnd)
    {
        BoxNode node;
        node.vMin = {3e38f, 3e38f};
        node.vMax = {-3e38f, -3e38f};
        for (size_t i = nBegin; i < nEnd; ++i) {
            const LANDFACE& f = faces[uint32_t(order[i])];
            for (const LANDVERTEX* v : {&f.m_Vertex0, &f.m_Vertex1, &f.m_Vertex2}) {
                node.vMin = {std::min(node.vMin.x, v->m_vPosition.x), std::min(node.vMin.y, v->m_vPosition.z)};
                node.vMax = {std::max(node.vMax.x, v->m_vPosition.x), std::max(node.vMax.y, v->m_vPosition.z)};
            }
        }
        const int32_t nIndex = int32_t(nodes.size());
        nodes.push_back(node);
        if (nEnd - nBegin == 1) {
            nodes[size_t(nIndex)].nFace = order[nBegin];
            return nIndex;
        }
        const bool bAlongX = node.vMax.x - node.vMin.x >= node.vMax.y - node.vMin.y;
        const size_t nMid = (nBegin + nEnd) / 2;
        std::nth_element(order.begin() + long(nBegin), order.begin() + long(nMid), order.begin() + long(nEnd),
                         [&](int32_t a, int32_t b) {
                             return bAlongX ? centroids[size_t(a)].x < centroids[size_t(b)].x
                                            : centroids[size_t(a)].y < centroids[size_t(b)].y;
                         });
        const int32_t nFirst = Build(faces, nBegin, nMid);
        const int32_t nSecond = Build(faces, nMid, nEnd);
        nodes[size_t(nIndex)].nFirst = nFirst;
        nodes[size_t(nIndex)].nSecond = nSecond;
        return nIndex;
    }

    void BuildAll(const ARRAY<LANDFACE>& faces)
    {
        nodes.clear();
        nodes.reserve(faces.GetSize() * 2);
        centroids.resize(faces.GetSize());
        order.resize(faces.GetSize());
        std::iota(order.begin(), order.end(), 0);
        for (uint32_t i = 0; i < faces.GetSize(); ++i) {
            const LANDFACE& f = faces[i];
            const float3 c = (f.m_Vertex0.m_vPosition + f.m_Vertex1.m_vPosition + f.m_Vertex2.m_vPosition) / 3.0f;
            centroids[i] = {c.x, c.z};
        }
        Build(faces, 0, faces.GetSize());
    }
};

void BM_CircleTreeBuild(benchmark::State& state)
{
    const Terrain& terrain = SharedTerrain();
    for (auto _ : state) {
        auto pRoot = LANDCIRCLENODE::BuildTree(terrain.faces, LANDCIRCLENODE::Space::Position);
        benchmark::DoNotOptimize(pRoot.get());
    }
    state.SetItemsProcessed(state.iterations() * terrain.faces.GetSize());
}
BENCHMARK(BM_CircleTreeBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MedianSplitBuildReference(benchmark::State& state)
{
    const Terrain& terrain = SharedTerrain();
    MedianSplitTree tree;
    for (auto _ : state) {
        tree.BuildAll(terrain.faces);
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * terrain.faces.GetSize());
}
BENCHMARK(BM_MedianSplitBuildReference)->Unit(benchmark::kMillisecond);

// Points spread over the terrain, away from its edges.
float2 QueryPoint(uint32_t i)
{
    const float fSpan = float(kCells) * kCell;
    return {std::fmod(float(i) * 7.31f, fSpan - 2.0f) + 1.0f, std::fmod(float(i) * 13.17f, fSpan - 2.0f) + 1.0f};
}

void BM_CircleTreeFaceUnderPoint(benchmark::State& state)
{
    static const std::unique_ptr<LANDCIRCLENODE> s_pRoot =
        LANDCIRCLENODE::BuildTree(SharedTerrain().faces, LANDCIRCLENODE::Space::Position);
    uint32_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s_pRoot->FindFace(QueryPoint(i++)));
}
BENCHMARK(BM_CircleTreeFaceUnderPoint);

void BM_BulletClosestRayReference(benchmark::State& state)
{
    const Terrain& terrain = SharedTerrain();
    btTriangleIndexVertexArray mesh(int(terrain.indices.size() / 3), const_cast<int*>(terrain.indices.data()),
                                    3 * int(sizeof(int)), int(terrain.vertices.size()),
                                    const_cast<btScalar*>(&terrain.vertices[0][0]), int(sizeof(btVector3)));
    btBvhTriangleMeshShape shape(&mesh, true);
    btCollisionObject ground;
    ground.setCollisionShape(&shape);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    world.addCollisionObject(&ground);
    world.updateAabbs();
    uint32_t i = 0;
    for (auto _ : state) {
        const float2 p = QueryPoint(i++);
        const btVector3 from(p.x, 1000.0f, p.y), to(p.x, -1000.0f, p.y);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        world.rayTest(from, to, hit);
        benchmark::DoNotOptimize(hit.m_closestHitFraction);
    }
    world.removeCollisionObject(&ground);
}
BENCHMARK(BM_BulletClosestRayReference);

} // namespace
