/*
 * Checks how CParticleManager turns live particles into GPU vertices and indices, how it orders
 * its records, and how its sort steps and buffers are sized. The fixture parses a vertex
 * declaration and fills two streams with particles held in blocks from a pool. The layout test
 * then takes the offsets, queues the streams, prepares the buffers and reads records and raw
 * vertex bytes back from the fill target. Particles must be killed before their block goes back to
 * the pool, which the teardown does. The sorting and sizing tests need neither pool nor
 * declaration.
 */
#include "render/VERTEXDECLARATION.h"
#include "view/CParticleManager.h"
#include "view/Particle.h"
#include "view/ParticleBatch.h"
#include "view/ParticleDesc.h"
#include "view/ParticlePools.h"
#include "view/ParticleStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Three elements of four floats (16 bytes each) and two colours of 4 bytes make a stride of 56.
// The texture coordinate starts after position, normal and both colours, at 16 + 16 + 4 + 4 = 40.
// The test checks both numbers, so a change here must change them too.
constexpr const char* kMeshDeclaration =
    "// VDADD(0, POSITION4)\n// VDADD(0, NORMAL4)\n// VDADD(0, DIFFUSE)\n// VDADD(0, SPECULAR)\n// VDADD(0, TEX4)\n";

// A layer whose mesh is a quad of four vertices and six indices.
ParticleDesc QuadLayer() {
    ParticleDesc layer;
    layer.type = ParticleDesc::MESH;
    layer.behaviour = ParticleDesc::ENABLED;
    const float2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const float2& c : corners) {
        ParticleMeshVertex& v = *layer.mesh_vertices.AddNew();
        v.position = float3{c.x, c.y, 0.0f};
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        layer.mesh_indices.Add(i);
    return layer;
}

class ParticleManagerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs with offsets from a
    // declaration that did not parse.
    void SetUp() override { ASSERT_TRUE(m_decl.ParseSource(kMeshDeclaration)); }
    void TearDown() override
    {
        for (ParticleStream* pStream : {&m_a, &m_b})
            for (ParticleBatch& batch : pStream->batches) {
                // The block pointer is tested before nUsed is read, so a batch without a block
                // kills nothing. Kill also runs for slots already marked as ended.
                for (uint32_t i = 0; batch.pBlock && i < batch.pBlock->nUsed; ++i)
                    batch.pBlock->particles[i].Kill(true);
                m_pools.ReleaseBlock(batch.pBlock);
            }
    }

    // n particles of the stream's layer at x = 1, 2, ... with size 2 x 3.
    void AddParticles(ParticleStream& stream, int n, float fY)
    {
        // Each call opens a new batch with one block, so n has to fit into a single block.
        ParticleBatch& batch = stream.AllocateBatch();
        batch.pBlock = m_pools.AcquireBlock();
        for (int i = 0; i < n; ++i) {
            ParticleInit init;
            init.pLayer = stream.pDesc;
            init.fLifetime = 10.0f;
            init.fBaseSizeX = 2.0f;
            init.fBaseSizeY = 3.0f;
            init.vcAxis = float3{0.0f, 0.0f, 1.0f};
            init.vcPosition = float3{float(i + 1), fY, 0.0f};
            // Taking the slot also raises nUsed, the bound by which the teardown finds the
            // particles to kill. The null argument means that the particle gets no gravity record.
            batch.pBlock->particles[batch.pBlock->nUsed++].Init(init, nullptr);
        }
    }
    // Offsets and stride are in bytes, so the address is computed before the cast to float. For
    // vertex 12 and the texture coordinate that is 12 * 56 + 40 = 712.
    static const float* Floats(const GpuSortTarget& target, uint32_t nVertex, int32_t nOffset)
    {
        return reinterpret_cast<const float*>(target.vertices.data() + nVertex * target.dwStride + nOffset);
    }

    VERTEXDECLARATION m_decl;
    ParticlePools m_pools;
    ParticleDesc m_layerA = QuadLayer();
    ParticleDesc m_layerB = QuadLayer();
    ParticleStream m_a;
    ParticleStream m_b;
};

} // namespace

// Two streams of 2 and 3 particles: ranges follow each other; expanded, each
// particle's indices are the mesh's plus its first vertex.
TEST_F(ParticleManagerTest, RecordsTakeConsecutiveRangesInstancedAndExpanded)
{
    m_a.pDesc = &m_layerA;
    m_b.pDesc = &m_layerB;
    AddParticles(m_a, 2, 10.0f);
    // nUsed stays 3, so the gap lies between two live particles at x = 1 and x = 3 and has to be
    // closed when writing.
    AddParticles(m_b, 3, 20.0f);
    // An ended particle is neither counted nor written.
    m_b.batches[0].pBlock->particles[1].bEnded = 1;
    ParticleStepValues values;
    values.fTime = 0.0f;
    struct Case {
        bool instanced;
        int32_t firstVertexB;
        int32_t vertices[2];
        // Instanced, each particle is one vertex and needs no indices, so b starts at 2. Expanded,
        // each takes 4 vertices and 6 indices: two particles of a fill 8 vertices and 12 indices,
        // and b starts at vertex 8.
        int32_t indices[2];
    } cases[] = {{true, 2, {2, 2}, {0, 0}}, {false, 8, {8, 8}, {12, 12}}};
    for (const Case& c : cases) {
        // A new manager for each case starts with no queued streams, records or written vertices
        // from the case before.
        CParticleManager manager(nullptr, ParticleDesc::MESH, nullptr, c.instanced);
        manager.TakeOffsets(m_decl);
        EXPECT_EQ(manager.GetOffsets().dwStride, 56u);
        EXPECT_EQ(manager.GetOffsets().nTexCoord, 40);
        manager.QueueStream(&m_a);
        manager.QueueStream(&m_b);
        manager.PrepareBuffers(values);
        const ARRAY<ParticleRenderRecord>& records = manager.GetFillRecords();
        ASSERT_EQ(records.GetSize(), 2u);
        EXPECT_EQ(records[0].nFirstVertex, 0);
        EXPECT_EQ(records[1].nFirstVertex, c.firstVertexB) << c.instanced;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(records[uint32_t(i)].nVertexCount, c.vertices[i]) << c.instanced;
            EXPECT_EQ(records[uint32_t(i)].nIndexCount, c.indices[i]) << c.instanced;
        }
        const GpuSortTarget& target = manager.GetFillTarget();
        EXPECT_EQ(target.nVertexCount, uint32_t(c.vertices[0] + c.vertices[1]));
        // The first vertex of stream b: the third particle of b skipped the
        // ended second, so it lies at x = 3.
        const uint32_t nLast = uint32_t(c.firstVertexB) + (c.instanced ? 1u : 4u);
        const float* pTex = Floats(target, nLast, manager.GetOffsets().nTexCoord);
        EXPECT_EQ(pTex[0], 3.0f);
        EXPECT_EQ(pTex[1], 20.0f);
        const float* pPosition = Floats(target, nLast, manager.GetOffsets().nPosition);
        // An instanced vertex carries the size 2 x 3 itself, while an expanded one carries the
        // mesh corner (-1, -1) times that size.
        EXPECT_EQ(pPosition[0], c.instanced ? 2.0f : -2.0f);
        EXPECT_EQ(pPosition[1], c.instanced ? 3.0f : -3.0f);
        EXPECT_EQ(Floats(target, nLast, manager.GetOffsets().nNormal)[2], 1.0f) << "the orientation axis";
        if (c.instanced)
            continue;
        EXPECT_EQ(target.nIndexCount, 24u);
        // The mesh's 0 1 2 0 2 3 is raised by 8 for b's first live particle and by 12 for its
        // second. The 12 indices before them belong to a.
        const uint32_t expected[] = {8, 9, 10, 8, 10, 11, 12, 13, 14, 12, 14, 15};
        for (uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(target.indices[12 + i], expected[i]) << i;
    }
}

// Far to near by distance plus priority: at equal distance the record with
// priority 10 counts as 10 units farther and comes first; a distance that is
// not a number sorts without harm.
TEST_F(ParticleManagerTest, RecordsSortFarToNearWithPriorityAndSurviveNaN)
{
    ParticleDesc plain = QuadLayer();
    ParticleDesc urgent = QuadLayer();
    urgent.priority = 10.0f;
    ParticleStream streams[4];
    // Seen from the origin the keys are 50, 50 + 10 = 60, 20 + 10 = 30 and NaN. The expected order
    // is therefore streams 1, 0, 2, with the NaN record last.
    const float3 origins[4] = {{0, 0, 50}, {0, 0, 50}, {0, 0, 20}, {NAN, 0, 0}};
    const ParticleDesc* layers[4] = {&plain, &urgent, &urgent, &plain};
    ARRAY<ParticleRenderRecord> records;
    for (int i = 0; i < 4; ++i) {
        streams[i].pDesc = layers[i];
        streams[i].vcSortOrigin = origins[i];
        records.AddNew()->pStream = &streams[i];
    }
    CParticleManager::SortRecords(records, float3{});
    EXPECT_EQ(records[0].pStream, &streams[1]);
    EXPECT_EQ(records[1].pStream, &streams[0]);
    EXPECT_EQ(records[2].pStream, &streams[2]);
    EXPECT_EQ(records[3].pStream, &streams[3]);
    EXPECT_FLOAT_EQ(records[0].fSortKey, 60.0f);
    // The priority enters only the sort key; the distance stays the geometric one.
    EXPECT_FLOAT_EQ(records[0].fDistance, 50.0f);
}

TEST(ParticleGpuSort, StepsAreTheCeilingOfTheBinaryLogarithm)
{
    // The values around the powers of two catch a logarithm that is rounded wrongly: 1024 needs
    // exactly 10 steps and 1025 already 11. Zero and one vertex need none.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {1000, 10}, {1024, 10}, {1025, 11}};
    for (const auto& [nVertices, nSteps] : cases)
        EXPECT_EQ(CParticleManager::GpuSortSteps(nVertices), nSteps) << nVertices;
}

// Capacities grow to 1.5 times the need and keep what the copies held.
TEST(ParticleGpuSort, TargetsGrowByHalfAndKeepTheirData)
{
    GpuSortTarget target;
    target.dwStride = 4;
    target.Reserve(10, 6);
    EXPECT_EQ(target.nVertexCapacity, 15u);
    EXPECT_EQ(target.nIndexCapacity, 9u);
    target.indices[3] = 77;
    // Both needs fit the capacities 15 and 9, the index count exactly, so nothing may grow here.
    target.Reserve(12, 9);
    EXPECT_EQ(target.nVertexCapacity, 15u);
    // Ten indices exceed the capacity of 9, which grows to 10 * 1.5 = 15. The 77 written before
    // must survive the move.
    target.Reserve(12, 10);
    EXPECT_EQ(target.nIndexCapacity, 15u);
    EXPECT_EQ(target.indices[3], 77u);
}
