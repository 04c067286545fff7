/*
 * Turns simple solids into the vertices and indices of one mesh subset. The constructor lays out
 * the vertex stream, the shapes break down into quads and triangles, and AddCorner appends each
 * corner. No vertex is shared, so every triangle keeps its own flat normal; a box takes 36
 * vertices. The builder holds a reference to its subset, so the array holding that subset must not
 * grow while the builder is in use.
 */
#include "SubsetBuilder.h"

#include <cstring>

SubsetBuilder::SubsetBuilder(XSubset& subset, const char* pszName, const char* pszNode, const char* pszMaterial,
                             const char* pszTexture)
    : m_subset(subset)
{
    m_subset.m_aTextures.Add(StringA(pszTexture));
    m_subset.m_sName = pszName;
    m_subset.m_sNodeName = pszNode;
    m_subset.m_sMaterial = pszMaterial;
    // Use one builder for each subset: a second would add another stream, while AddCorner writes
    // to stream 0.
    XVertexStream& stream = *m_subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
}

void SubsetBuilder::AddCorner(const float3& p, const float3& n, const float2& uv)
{
    XVertexStream& stream = m_subset.m_aStreams[0];
    const uint32_t dwAt = stream.m_aData.GetSize();
    stream.m_aData.SetSize(dwAt + stream.m_wStride, true);
    // Taken after the resize, which can move the data.
    uint8_t* pVertex = stream.m_aData.GetData() + dwAt;
    // These offsets must match the elements declared in the constructor: 12 + 12 + 8 makes a
    // 32-byte vertex.
    std::memcpy(pVertex, &p, 12);
    std::memcpy(pVertex + 12, &n, 12);
    std::memcpy(pVertex + 24, &uv, 8);
    // The index is the count before this vertex, so indices run 0, 1, 2 and on.
    m_subset.m_aIndices.Add(m_subset.m_nVertexCount++);
}

void SubsetBuilder::AddTriangle(const float3& a, const float3& b, const float3& c)
{
    // Left-handed, clockwise front faces: the normal is (b - a) x (c - a).
    const float3 n = Normalize(Cross(b - a, c - a));
    AddCorner(a, n, {0, 0});
    AddCorner(b, n, {1, 0});
    AddCorner(c, n, {1, 1});
}

void SubsetBuilder::AddTriangle(const float3& a, const float3& b, const float3& c, const float2 (&uv)[3])
{
    // Corners in one line give a zero cross product, which has no direction.
    const float3 n = Normalize(Cross(b - a, c - a));
    AddCorner(a, n, uv[0]);
    AddCorner(b, n, uv[1]);
    AddCorner(c, n, uv[2]);
}

// The corners go clockwise round a flat, convex face, which is split along a to c.
void SubsetBuilder::AddQuad(const float3& a, const float3& b, const float3& c, const float3& d)
{
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

// Needs lo below hi on each axis; swapping one axis turns the faces inwards. For a unit box the
// first face gives (0,1,0) x (1,1,0) = (0,0,-1), outwards.
void SubsetBuilder::AddBox(const float3& lo, const float3& hi)
{
    const float3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    AddQuad(p[0], p[3], p[2], p[1]);  // -z
    AddQuad(p[4], p[5], p[6], p[7]);  // +z
    AddQuad(p[0], p[4], p[7], p[3]);  // -x
    AddQuad(p[1], p[2], p[6], p[5]);  // +x
    AddQuad(p[3], p[7], p[6], p[2]);  // +y
    AddQuad(p[0], p[1], p[5], p[4]);  // -y
}

void SubsetBuilder::AddWedge(const float3& lo, const float3& hi)
{
    // Deck corners, then the keel line under the middle of z.
    const float zMid = (lo.z + hi.z) * 0.5f;
    // With z from -2 to 4 the keel line lies at z = 1, running along x at the height of lo.y.
    const float3 d0{lo.x, hi.y, lo.z}, d1{hi.x, hi.y, lo.z}, d2{hi.x, hi.y, hi.z}, d3{lo.x, hi.y, hi.z};
    const float3 k0{lo.x, lo.y, zMid}, k1{hi.x, lo.y, zMid};
    AddQuad(d0, d3, d2, d1);      // deck
    AddQuad(d0, d1, k1, k0);      // -z side
    AddQuad(d3, k0, k1, d2);      // +z side
    AddTriangle(d0, k0, d3);      // -x end
    AddTriangle(d1, d2, k1);      // +x end
}

void SubsetBuilder::AddBow(const float3& lo, const float3& hi)
{
    // The +z end narrows to a stem line at x = centre.
    const float xMid = (lo.x + hi.x) * 0.5f;
    const float3 a{lo.x, lo.y, lo.z}, b{hi.x, lo.y, lo.z}, c{hi.x, hi.y, lo.z}, d{lo.x, hi.y, lo.z};
    // For the submarine's bow, x from -2 to 2 and z from 16 to 20, the stem stands at x = 0, z =
    // 20.
    const float3 sLow{xMid, lo.y, hi.z}, sHigh{xMid, hi.y, hi.z};
    AddQuad(a, d, c, b);            // aft face
    AddTriangle(d, sHigh, c);       // deck
    AddTriangle(a, b, sLow);        // bottom
    AddQuad(a, sLow, sHigh, d);     // port side
    AddQuad(b, c, sHigh, sLow);     // starboard side
}
