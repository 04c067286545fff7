// Reading a mesh of 50,000 vertices from its file image, against only copying
// the same bytes: the cost of the chunk walk and the record copies.
#include "scene/XMesh.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> MakeLargeMeshImage()
{
    XMesh mesh;
    XSubset& subset = *mesh.m_aLevels.AddNew()->m_aSubsets.AddNew();
    constexpr uint32_t kVertices = 50000;
    subset.m_nVertexCount = kVertices;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    // Sized only after all three elements are added, because the stride has to cover them: 12 + 12
    // + 8 = 32 bytes, or 1,600,000 bytes in all.
    stream.m_aData.SetSize(kVertices * stream.m_wStride);
    // Bytes of 1 make every float a tiny, finite, nonzero number, never a NaN.
    std::memset(stream.m_aData.GetData(), 1, stream.m_aData.GetSize());
    // Writes 100,000 indices that run through the vertices twice; index 50,000 wraps to 0, so all
    // stay in range.
    for (uint32_t i = 0; i < kVertices * 2; ++i)
        subset.m_aIndices.Add(i % kVertices);
    std::vector<uint8_t> bytes;
    mesh.SaveToMemory(bytes);
    return bytes;
}

const std::vector<uint8_t>& LargeMeshImage()
{
    // The image is built once, on the first call, which both benchmarks make before their timed
    // loops.
    static const std::vector<uint8_t> s_image = MakeLargeMeshImage();
    return s_image;
}

void BM_ReadMesh50k(benchmark::State& state)
{
    const std::vector<uint8_t>& image = LargeMeshImage();
    for (auto _ : state) {
        // A new mesh each time makes every load start empty; its construction and destruction are
        // timed too.
        XMesh mesh;
        benchmark::DoNotOptimize(mesh.LoadFromMemory(image.data(), image.size(), "bench"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_ReadMesh50k);

void BM_CopyMeshBytes50k(benchmark::State& state)
{
    const std::vector<uint8_t>& image = LargeMeshImage();
    for (auto _ : state) {
        // Allocates anew on each pass, so the baseline includes the memory's cost as well as the
        // copy.
        std::vector<uint8_t> copy(image.begin(), image.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_CopyMeshBytes50k);

} // namespace
