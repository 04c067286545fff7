#pragma once
// Converts the first vertex stream of an imported subset into the layout a
// material's vertex declaration asks for (its stream 0): positions, normals,
// colours (0xFF808080 when the mesh has none), tangents, binormals, texture
// sets (zeros for sets the mesh lacks) and packed blend data.

#include "core/Array.h"
#include "core/AABB.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class VERTEXDECLARATION;
class XSubset;

class SubsetVertexConverter {
public:
    static constexpr uint32_t kDefaultColour = 0xFF808080;

    // Where each field lies in the target vertex, or -1.
    struct TargetLayout {
        uint32_t dwStride = 0;
        int nPosition = -1, nNormal = -1, nColour0 = -1, nColour1 = -1, nBlendIndices = -1, nBlendWeight = -1,
            nTangent = -1, nBinormal = -1;
        int aTexCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        uint32_t nWeights = 0;   // components of the blend-weight element
        bool IsSkinned() const { return nBlendIndices >= 0 && nBlendWeight >= 0; }
    };

    static TargetLayout LayoutOf(const VERTEXDECLARATION& decl);

    // Checks the imported subset against its own declaration: streams hold
    // count x stride bytes, elements fit in the stride, indices address
    // vertices and blend indices address bones. Empty when sound, else why not.
    static StringA Validate(const XSubset& subset, uint32_t nWeightsUsed);

    // Fills `out` with vertex count x stride bytes; grows the box by every
    // position when given. Blend data is written only when bSkin is set.
    // Each field is read by its declared type, as Validate checked it: a type
    // shorter than the field leaves the rest zero.
    static void Convert(const XSubset& subset, const TargetLayout& target, bool bSkin, std::vector<uint8_t>& out,
                        AABB* pBounds, bool* pBoundsValid);
};
