/*
 * Checks how a subset's vertex stream is rewritten into the layout a material asks for, and how
 * tangent frames are added to it. The conversion tests parse declaration text, turn it into a
 * layout with LayoutOf, run Convert and read the output at the offsets the layout reports. Put
 * writes typed values into source streams and At reads them from converted bytes. One test also
 * holds the collision surface to the same reading of short fields.
 */
#include "scene/CCollisionSurface.h"
#include "scene/SubsetVertexConverter.h"
#include "scene/TangentFrames.h"
#include "scene/XLevel.h"
#include "scene/XSubset.h"

#include "render/VERTEXDECLARATION.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace scenetest {
namespace {

// Uses EXPECT_TRUE because gtest's fatal ASSERT macros need a function that returns void. After a
// parse failure the test therefore goes on, with the source text printed.
VERTEXDECLARATION Declaration(const char* pszSource)
{
    VERTEXDECLARATION decl;
    EXPECT_TRUE(decl.ParseSource(pszSource)) << pszSource;
    return decl;
}

// Copies the bytes out, since a field in a packed vertex need not be aligned for T. There is no
// bounds check, so offset + sizeof(T) must lie within bytes.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

constexpr float kSevenF = 7.0f;

// The number of bytes written is the size of T, not that of the declared element, so the caller
// has to pass the matching type. The stream must already have its final stride and data size:
// vertex 1 at offset 24 with stride 56 lands on byte 80.
template <class T>
void Put(XVertexStream& stream, uint32_t vertex, int offset, const T& value)
{
    std::memcpy(stream.m_aData.GetData() + vertex * stream.m_wStride + offset, &value, sizeof value);
}

// Two vertices: position, normal, two texture sets, three weights and packed bone indices.
XSubset SkinnedSubset()
{
    XSubset subset;
    subset.m_nVertexCount = 2;
    // Ten bones make 9, the highest index stored below, just valid.
    for (const char* pszBone : {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"})
        subset.m_aBoneNames.Add(StringA(pszBone));
    XVertexStream& s = *subset.m_aStreams.AddNew();
    s.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    s.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    s.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    s.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    s.AddElement(XVertexStream::BlendWeight, 0, XVertexStream::Float3, 12);
    s.AddElement(XVertexStream::BlendIndices, 0, XVertexStream::Color, 4);
    // The stride is 12 + 12 + 8 + 8 + 12 + 4 = 56, which puts the fields at the offsets 0, 12, 24,
    // 32, 40 and 52 used below.
    s.m_aData.SetSize(2 * s.m_wStride);
    std::memset(s.m_aData.GetData(), 0, s.m_aData.GetSize());
    for (uint32_t v = 0; v < 2; ++v) {
        Put(s, v, 0, float3(float(v), 2, 3));
        Put(s, v, 12, float3(0, 1, 0));
        Put(s, v, 24, float2(0.25f, 0.5f));
        Put(s, v, 32, float2(0.75f, 1.0f));
        Put(s, v, 40, float3(0.5f, 0.3f, 0.2f));
        const uint8_t bones[4] = {5, 9, 2, 7};
        Put(s, v, 52, bones);
    }
    subset.m_aIndices.Add(0u);
    subset.m_aIndices.Add(1u);
    subset.m_aIndices.Add(1u);
    return subset;
}

TEST(SubsetConversionTest, FieldsGoWhereTheMaterialAsks)
{
    // Asks for the fields in another order than the mesh stores them, and for a colour and two
    // texture sets that the mesh lacks.
    const VERTEXDECLARATION decl = Declaration(
        "// VDADD(0, TEX2)\n// VDADD(0, DIFFUSE)\n// VDADD(0, TEX2)\n// VDADD(0, TEX2)\n// VDADD(0, TEX2)\n"
        "// VDADD(0, POSITION3)\n// VDADD(0, NORMAL3)\n");
    const auto layout = SubsetVertexConverter::LayoutOf(decl);
    ASSERT_EQ(layout.dwStride, 8u + 4 + 8 + 8 + 8 + 12 + 12);
    const XSubset subset = SkinnedSubset();
    std::vector<uint8_t> out;
    AABB bounds;
    bool bValid = false;
    SubsetVertexConverter::Convert(subset, layout, true, out, &bounds, &bValid);
    ASSERT_EQ(out.size(), 2u * layout.dwStride);
    // The second vertex is checked because its place depends on the stride, here 60, and its x of
    // 1 differs from the first vertex's 0.
    const size_t v1 = layout.dwStride;
    EXPECT_EQ(At<float3>(out, v1 + layout.nPosition), float3(1, 2, 3));
    EXPECT_EQ(At<float3>(out, v1 + layout.nNormal), float3(0, 1, 0));
    EXPECT_EQ(At<uint32_t>(out, v1 + layout.nColour0), 0xFF808080u);   // the mesh has no colour
    EXPECT_EQ(At<float2>(out, v1 + layout.aTexCoord[0]), float2(0.25f, 0.5f));
    EXPECT_EQ(At<float2>(out, v1 + layout.aTexCoord[1]), float2(0.75f, 1.0f));
    EXPECT_EQ(At<float2>(out, v1 + layout.aTexCoord[2]), float2(0, 0));  // sets the mesh lacks are zero
    EXPECT_EQ(At<float2>(out, v1 + layout.aTexCoord[3]), float2(0, 0));
    EXPECT_TRUE(bValid);
    EXPECT_EQ(bounds, AABB({0, 2, 3}, {1, 2, 3}));
}

TEST(SubsetConversionTest, BoneIndicesArePackedInColourOrderWithTheirWeights)
{
    const VERTEXDECLARATION decl =
        Declaration("// VDADD(0, POSITION3)\n// VDADD(0, BLENDWEIGHT3)\n// VDADD(0, BLENDINDEX4)\n");
    const auto layout = SubsetVertexConverter::LayoutOf(decl);
    ASSERT_TRUE(layout.IsSkinned());
    ASSERT_EQ(layout.nWeights, 3u);
    const XSubset subset = SkinnedSubset();
    EXPECT_EQ(SubsetVertexConverter::Validate(subset, layout.nWeights), "");
    std::vector<uint8_t> out;
    SubsetVertexConverter::Convert(subset, layout, true, out, nullptr, nullptr);
    const uint8_t* pIndices = out.data() + layout.nBlendIndices;
    // The stored bytes 5, 9, 2, 7 come out as 2, 9, 5, 7: the first and third trade places, as in
    // a colour stored blue first and read red first. The weights keep their order, so 0.5 goes
    // with bone 2.
    EXPECT_EQ(std::vector<uint8_t>(pIndices, pIndices + 4), (std::vector<uint8_t>{2, 9, 5, 7}));
    EXPECT_EQ(At<float3>(out, layout.nBlendWeight), float3(0.5f, 0.3f, 0.2f));

    // A bone index past the bone list refuses the subset.
    XSubset fewBones = subset;
    // Leaves 0 to 7 valid, so of the stored 5, 9, 2 and 7 only 9 is out of range.
    fewBones.m_aBoneNames.SetSize(8);
    EXPECT_EQ(SubsetVertexConverter::Validate(fewBones, layout.nWeights), "bone index 9 is past its 8 bones");
    EXPECT_EQ(SubsetVertexConverter::Validate(fewBones, 0), "");  // unskinned materials never read them
}

// Two vertices whose layout declares its fields shorter than the readers
// take them: a one-float normal, a one-float texture set and a two-float
// position in the last 8 bytes of the stride. Every byte holds 7.0f, so a
// reader that takes more than the declared bytes picks up 7 (or, at the last
// vertex, reads past the stream).
XSubset ShortFieldSubset()
{
    XSubset subset;
    subset.m_nVertexCount = 2;
    XVertexStream& s = *subset.m_aStreams.AddNew();
    // The elements go into the declaration directly and the stride is set by hand, which leaves a
    // gap of undeclared bytes from 8 to 23.
    s.m_aDeclaration.Add(VertexElement{0, 0, XVertexStream::Float1, 0, XVertexStream::Normal, 0});
    s.m_aDeclaration.Add(VertexElement{0, 4, XVertexStream::Float1, 0, XVertexStream::TexCoord, 0});
    // A reader that took 12 bytes here would, at vertex 1, cover bytes 56 to 67 of a 64-byte
    // stream.
    s.m_aDeclaration.Add(VertexElement{0, 24, XVertexStream::Float2, 0, XVertexStream::Position, 0});
    s.m_wStride = 32;
    s.m_aData.SetSize(2 * 32);
    for (uint32_t i = 0; i < 2 * 32 / 4; ++i)
        std::memcpy(s.m_aData.GetData() + 4 * i, &kSevenF, 4);
    for (uint32_t v = 0; v < 2; ++v) {
        Put(s, v, 0, float(v) + 0.5f);
        Put(s, v, 4, 0.25f);
        Put(s, v, 24, float2(float(v), 2.0f));
    }
    for (uint32_t i : {0u, 1u, 1u})
        subset.m_aIndices.Add(i);
    return subset;
}

TEST(SubsetConversionTest, FieldsAreReadByTheirDeclaredSize)
{
    const XSubset subset = ShortFieldSubset();
    ASSERT_EQ(SubsetVertexConverter::Validate(subset, 0), "");
    const VERTEXDECLARATION decl =
        Declaration("// VDADD(0, POSITION3)\n// VDADD(0, NORMAL3)\n// VDADD(0, TEX2)\n");
    const auto layout = SubsetVertexConverter::LayoutOf(decl);
    std::vector<uint8_t> out;
    AABB bounds;
    bool bValid = false;
    SubsetVertexConverter::Convert(subset, layout, true, out, &bounds, &bValid);
    ASSERT_EQ(out.size(), 2u * layout.dwStride);
    for (uint32_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        const size_t at = v * layout.dwStride;
        // Components beyond the declared ones must come out as 0, not as whatever bytes lie next
        // to the field.
        EXPECT_EQ(At<float3>(out, at + layout.nPosition), float3(float(v), 2, 0));
        EXPECT_EQ(At<float3>(out, at + layout.nNormal), float3(float(v) + 0.5f, 0, 0));
        EXPECT_EQ(At<float2>(out, at + layout.aTexCoord[0]), float2(0.25f, 0));
    }
    EXPECT_EQ(bounds, AABB({0, 2, 0}, {1, 2, 0}));

    // The collision surface reads the same fields the same way.
    XLevel level;
    level.m_aSubsets.Add(subset);
    const CCollisionSurface surface(level);
    ASSERT_EQ(surface.m_aVertices.GetSize(), 2u);
    for (uint32_t v = 0; v < 2; ++v)
        EXPECT_EQ(surface.m_aVertices[v].vPosition, float3(float(v), 2, 0)) << v;

    // Tangent frames are written whole into an element that is there: a
    // shorter one refuses them rather than writing past it.
    XSubset framed = MakeSubset("framed", 3, 3);
    XVertexStream& framedStream = framed.m_aStreams[0];
    framedStream.AddElement(XVertexStream::Tangent, 0, XVertexStream::Float1, 4);
    // The new element raises the stride from 32 to 36, so the data grows to 108 bytes. The
    // declared tangent has 4 bytes where a float3 needs 12.
    framedStream.m_aData.SetSize(3 * framedStream.m_wStride);
    EXPECT_FALSE(GenerateTangentFrames(framed));
}

TEST(SubsetConversionTest, TangentFramesKeepNormalsAndSplitMirroredSeams)
{
    // Two triangles sharing the edge 1-2; the second mirrors the texture
    // across it, so its tangent points the other way.
    XSubset subset = MakeSubset("quad", 4, 0);
    XVertexStream& s = subset.m_aStreams[0];
    // With these values u grows along +x in triangle 0, 2, 1 and along -x in triangle 1, 2, 3,
    // which makes the two tangents oppose each other.
    const float3 positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const float2 uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {-1, 1}};
    for (uint32_t v = 0; v < 4; ++v) {
        Put(s, v, 0, positions[v]);
        Put(s, v, 12, float3(0, 1, 0));
        Put(s, v, 24, uvs[v]);
    }
    for (uint32_t i : {0u, 2u, 1u, 1u, 2u, 3u})
        subset.m_aIndices.Add(i);
    // This call gives one tangent per vertex and splits nothing, hence 4 results for 4 vertices.
    ARRAY<float3> simple;
    ComputeSubsetTangents(simple, subset);
    ASSERT_EQ(simple.GetSize(), 4u);
    EXPECT_NEAR(Length(simple[0]), 1.0f, 1e-5f);

    ASSERT_TRUE(GenerateTangentFrames(subset));
    EXPECT_EQ(subset.m_nVertexCount, 6u);  // vertices 1 and 2 split
    // A tangent and a binormal of 12 bytes each are added to the 32-byte vertex.
    EXPECT_EQ(s.m_wStride, 32 + 24);
    const int nTangent = s.FindElementOffset(XVertexStream::Tangent, 0);
    const int nBinormal = s.FindElementOffset(XVertexStream::Binormal, 0);
    ASSERT_GE(nTangent, 32);
    ASSERT_GE(nBinormal, 32);
    for (uint32_t v = 0; v < subset.m_nVertexCount; ++v) {
        float3 normal, tangent;
        std::memcpy(&normal, s.m_aData.GetData() + v * s.m_wStride + 12, 12);
        std::memcpy(&tangent, s.m_aData.GetData() + v * s.m_wStride + nTangent, 12);
        EXPECT_EQ(normal, float3(0, 1, 0)) << v;
        EXPECT_NEAR(Length(tangent), 1.0f, 1e-5f) << v;
        EXPECT_NEAR(Dot(tangent, normal), 0.0f, 1e-5f) << v;
    }
    // Each triangle sees one tangent direction on all three corners.
    auto tangentOf = [&](uint32_t corner) {
        float3 t;
        // Goes through the index list because splitting gives a shared corner a different vertex
        // in each triangle: corners 1 and 4 both began as vertex 2.
        std::memcpy(&t, s.m_aData.GetData() + subset.m_aIndices[corner] * s.m_wStride + nTangent, 12);
        return t;
    };
    EXPECT_EQ(tangentOf(0), tangentOf(1));
    EXPECT_EQ(tangentOf(3), tangentOf(4));
    EXPECT_LT(Dot(tangentOf(0), tangentOf(3)), 0.0f);
    // A subset that has its frames is left alone.
    EXPECT_FALSE(GenerateTangentFrames(subset));
}

} // namespace
} // namespace scenetest
