// Converting a 50,000-vertex subset into a material's layout, against a
// straight copy of the same bytes. Ratio 26x before (every field of every
// vertex read through a bounds-checked, zero-filling element read), 1.1x
// after (the fields are planned once; neighbours join, and a layout that
// matches the mesh's is one copy).
#include "scene/SubsetVertexConverter.h"
#include "scene/XSubset.h"

#include "render/VERTEXDECLARATION.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

XSubset MakeConvertBenchSubset()
{
    XSubset subset;
    subset.m_nVertexCount = 50000;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    stream.m_aData.SetSize(subset.m_nVertexCount * stream.m_wStride);
    std::memset(stream.m_aData.GetData(), 1, stream.m_aData.GetSize());
    return subset;
}

void BM_ConvertSubset50k(benchmark::State& state)
{
    const XSubset subset = MakeConvertBenchSubset();
    VERTEXDECLARATION decl;
    decl.ParseSource("// VDADD(0, POSITION3)\n// VDADD(0, NORMAL3)\n// VDADD(0, TEX2)\n");
    const auto layout = SubsetVertexConverter::LayoutOf(decl);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        SubsetVertexConverter::Convert(subset, layout, true, out, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertSubset50k);

void BM_CopySubset50k(benchmark::State& state)
{
    const XSubset subset = MakeConvertBenchSubset();
    const ARRAY<uint8_t>& data = subset.m_aStreams[0].m_aData;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.assign(data.begin(), data.end());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CopySubset50k);

} // namespace
