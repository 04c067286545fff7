// Arbitrary bytes through the mesh reader into the hull builder, and records
// with bad counts, strides, offsets and indices: refused or built, never a
// read out of bounds.
#include "physics/BuoyancyMesh.h"
#include "scene/XMesh.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzUserFolder s_folder("hull");
    XMesh read;
    if (read.LoadFromMemory(data, size, "fuzz")) {
        BuoyancyMesh hull(nullptr);
        hull.Build(read);
    }
    // The bytes as the records of one subset.
    if (size < 8)
        return 0;
    XMesh mesh;
    XSubset& subset = *mesh.m_aLevels.AddNew()->m_aSubsets.AddNew();
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(data[0] & 1 ? XVertexStream::Position : XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.m_wStride = uint16_t(data[1]);
    subset.m_nVertexCount = data[2];
    const size_t nBytes = std::min<size_t>(size - 8, data[3] * 4u);
    stream.m_aData.SetSize(uint32_t(nBytes));
    if (nBytes)
        std::memcpy(stream.m_aData.GetData(), data + 8, nBytes);
    for (size_t i = 8; i < size; ++i)
        subset.m_aIndices.Add(uint32_t(data[i]) % (uint32_t(data[4]) + 1u));
    BuoyancyMesh hull(nullptr);
    hull.Build(mesh);
    return 0;
}
