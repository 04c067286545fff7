/*
 * Appends values to a byte vector that starts out holding the file header. The small writers all
 * go through Raw, which returns the writer so that calls chain in file order, and Subset strings
 * them together into one record. Outside Subset the caller has to write each count ahead of its
 * items.
 */
#pragma once
// Writes version-1 mesh files for tests: items one after another, no chunks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace scenetest {

struct Version1Writer {
    std::vector<uint8_t> bytes{0x76, 0x71, 0x01, 0x00};
    Version1Writer& U32(uint32_t v) { return Raw(&v, 4); }
    Version1Writer& U16(uint16_t v) { return Raw(&v, 2); }
    Version1Writer& F32(float v) { return Raw(&v, 4); }
    // The + 1 stores the terminating zero as well.
    Version1Writer& Str(const char* psz) { return Raw(psz, std::strlen(psz) + 1); }
    Version1Writer& Raw(const void* p, size_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    // A subset of V vertices with T pairs and W weights; the first colour of
    // every vertex is (1.5, 0.5, -0.2, 1.0).
    Version1Writer& Subset(const char* pszMaterial, uint32_t nVertices, uint32_t nPairs, uint32_t nWeights,
                           uint32_t nIndices = 3)
    {
        for (int i = 0; i < 17; ++i)
            F32(float(i));
        Str(pszMaterial).U32(1).Str("hull.tga").U32(0).Str("hull_node").U32(2).Str("bone0").Str("bone1");
        U32(nWeights).U32(nVertices);
        for (uint32_t v = 0; v < nVertices; ++v) {
            F32(float(v)).F32(2).F32(3).F32(0).F32(1).F32(0);
            F32(1.5f).F32(0.5f).F32(-0.2f).F32(1.0f);
            F32(0).F32(0).F32(1).F32(1);
            // The pair count is repeated in every vertex.
            U32(nPairs);
            for (uint32_t t = 0; t < nPairs; ++t)
                F32(0.25f * float(t)).F32(0.5f);
            // Weight and bone index alternate: 0.1 with 5, 0.2 with 6, and so on.
            for (uint32_t w = 0; w < nWeights; ++w)
                F32(0.1f * float(w + 1)).U32(w + 5);
        }
        U32(nIndices);
        // With no vertices the divisor 1 avoids a modulo by zero, and every index is 0.
        for (uint32_t i = 0; i < nIndices; ++i)
            U16(uint16_t(i % (nVertices ? nVertices : 1)));
        return *this;
    }
};

} // namespace scenetest
