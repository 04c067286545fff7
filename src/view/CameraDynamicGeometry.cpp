// The camera's immediate geometry: chunks staged during the frame, copied
// into one dynamic index and one dynamic vertex buffer when the camera
// renders and drawn as the subsets of its dynamic object; lines, axes and
// texts made into chunks.
#include "view/CCamera.h"

#include "render/API3DFont.h"
#include "render/CAPID3D.h"
#include "view/CCameraDynamicObject.h"
#include "view/ViewMatrix.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCameraLockDiscard = 0x8000000;
constexpr uint32_t kTextVertexBytes = 4 * sizeof(API3DFontVertex);
// Two triangles per glyph. At two bytes an index that is 12 bytes, so 1200 index bytes hold at
// most 100 glyphs, however large the vertex buffer is.
constexpr uint32_t kTextIndices = 6;
// Half the edge of the box given to line lists, whose real bounds are not computed.
constexpr float kAlwaysVisible = 20000.0f;

// 0, 1, 2, ... for line lists; grown once to the longest list drawn.
const uint16_t* CameraLineIndices(uint32_t nCount)
{
    // The pointer returned holds until a longer list makes the vector grow. Callers pass a 16-bit
    // count, so the largest index is 65534 and the values never wrap.
    static std::vector<uint16_t> s_indices;
    while (s_indices.size() < nCount)
        s_indices.push_back(uint16_t(s_indices.size()));
    return s_indices.data();
}

uint32_t CountTextGlyphs(std::string_view text)
{
    // Blanks and line breaks are counted as needing no quad, so they use up none of the text
    // capacity.
    return uint32_t(std::count_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n'; }));
}

} // namespace

void CCamera::SetDynamicCapacity(uint32_t nIndexBytes, uint32_t nVertexBytes)
{
    // The old buffers, counts and text arrays go before the test for zero, so a zero capacity
    // leaves the camera with none of them. The staging arrays stay allocated, but with a zero
    // capacity no bytes can be added to them.
    m_pDynamicObject->ReleaseBuffers();
    m_nIndexCapacity = nIndexBytes;
    m_nVertexCapacity = nVertexBytes;
    m_nIndicesUsed = m_nVertexBytesUsed = 0;
    m_nTextCharacters = 0;
    m_pTextVertices.reset();
    m_pTextIndices.reset();
    if (nIndexBytes == 0 || nVertexBytes == 0)
        return;
    m_pDynamicObject->CreateBuffers(nIndexBytes, nVertexBytes, m_sName);
    // The longest text the capacities could ever hold, laid out in place.
    m_nTextCharacters = std::min(nIndexBytes / (2 * kTextIndices), nVertexBytes / kTextVertexBytes);
    m_pTextVertices = std::make_unique<API3DFontVertex[]>(size_t(m_nTextCharacters) * 4);
    m_pTextIndices = std::make_unique<uint16_t[]>(size_t(m_nTextCharacters) * kTextIndices);
}

void CCamera::DisableDynamicGeometry() { SetDynamicCapacity(0, 0); }

// Grows to exactly the size asked for and never shrinks. A failed allocation returns false and
// leaves the old staging and its contents as they were.
bool CCamera::GrowIndexStaging(uint32_t nIndices)
{
    if (nIndices <= m_nIndexStagingSize)
        return true;
    std::unique_ptr<uint16_t[]> pGrown(new (std::nothrow) uint16_t[nIndices]);
    if (!pGrown)
        return false;
    // Only the indices in use are carried over; the rest of the old array holds nothing that is
    // still needed.
    if (m_nIndicesUsed)
        std::memcpy(pGrown.get(), m_pIndexStaging.get(), m_nIndicesUsed * sizeof(uint16_t));
    m_pIndexStaging = std::move(pGrown);
    m_nIndexStagingSize = nIndices;
    return true;
}

// The counterpart for vertices, sized in bytes. With pKeepOld the old array is handed to the
// caller instead of being freed, but only when the staging really grew.
bool CCamera::GrowVertexStaging(uint32_t nBytes, std::unique_ptr<uint8_t[]>* pKeepOld)
{
    if (nBytes <= m_nVertexStagingSize)
        return true;
    std::unique_ptr<uint8_t[]> pGrown(new (std::nothrow) uint8_t[nBytes]);
    if (!pGrown)
        return false;
    if (m_nVertexBytesUsed)
        std::memcpy(pGrown.get(), m_pVertexStaging.get(), m_nVertexBytesUsed);
    // A caller copying from the old staging (a chunk in reserved space)
    // releases it once it has copied.
    if (pKeepOld)
        *pKeepOld = std::move(m_pVertexStaging);
    m_pVertexStaging = std::move(pGrown);
    m_nVertexStagingSize = nBytes;
    return true;
}

// Hands out space at the end of the staging for the caller to fill, or null when the capacity or
// memory does not allow it. The pointer holds only until the staging next grows. A chunk that
// names this space as its data is copied again behind it, so both copies count towards the
// capacity.
uint8_t* CCamera::ReserveDynamicVertices(uint32_t nBytes)
{
    // Added in 64 bits, so a huge request cannot wrap round and pass the test.
    if (uint64_t(m_nVertexBytesUsed) + nBytes > m_nVertexCapacity)
        return nullptr;
    if (!GrowVertexStaging(m_nVertexBytesUsed + nBytes))
        return nullptr;
    uint8_t* pReserved = m_pVertexStaging.get() + m_nVertexBytesUsed;
    m_nVertexBytesUsed += nBytes;
    return pReserved;
}

// Packs the chunk's streams one behind the other after the bytes already used. When it returns
// false the used counts have not moved and no chunk was appended, though a staging array may have
// grown.
bool CCamera::AddDynamicChunk(const DynamicMeshChunk& chunk)
{
    uint64_t nTotal = 0;
    for (uint32_t i = 0; i < chunk.nStreams; ++i)
        nTotal += chunk.aStreams[i].nBytes;
    // The index capacity is in bytes, the count in indices: with 100 bytes and 40 indices used, 10
    // more fit, since (40 + 10) * 2 = 100, but 11 do not.
    if (m_nVertexBytesUsed + nTotal > m_nVertexCapacity ||
        (uint64_t(m_nIndicesUsed) + chunk.nIndexCount) * 2 > m_nIndexCapacity || !m_pDynamicObject->HasBuffers())
        return false;
    const uint32_t nNewIndices = m_nIndicesUsed + chunk.nIndexCount;
    const uint32_t nNewBytes = m_nVertexBytesUsed + uint32_t(nTotal);
    // The chunk's data may lie in reserved staging space: the staging grows
    // (keeping it) before anything is copied.
    std::unique_ptr<uint8_t[]> pOldVertices;
    if ((chunk.nIndexCount && chunk.pIndices && !GrowIndexStaging(nNewIndices)) ||
        !GrowVertexStaging(nNewBytes, &pOldVertices))
        return false;
    const uint32_t nFirstIndex = m_nIndicesUsed;
    // Gets the offsets from before the copy, which are where this chunk's indices and vertices
    // begin.
    m_pDynamicObject->AppendChunk(chunk, nFirstIndex, m_nVertexBytesUsed);
    if (chunk.nIndexCount && chunk.pIndices) {
        std::memcpy(m_pIndexStaging.get() + m_nIndicesUsed, chunk.pIndices, chunk.nIndexCount * sizeof(uint16_t));
        m_nIndicesUsed = nNewIndices;
    }
    for (uint32_t i = 0; i < chunk.nStreams; ++i) {
        const DynamicStream& stream = chunk.aStreams[i];
        // If the staging did not grow, the source may lie in the same array, so the copy has to
        // allow for overlap. A stream without data still takes up its bytes, which keeps the
        // streams after it at their offsets.
        if (stream.nBytes && stream.pData)
            std::memmove(m_pVertexStaging.get() + m_nVertexBytesUsed, stream.pData, stream.nBytes);
        m_nVertexBytesUsed += stream.nBytes;
    }
    return true;
}

void CCamera::UploadDynamicGeometry()
{
    // Needs both indices and vertices: a frame that staged only one kind uploads nothing.
    if (!m_nIndexCapacity || !m_nVertexCapacity || !m_pDynamicObject->HasBuffers() || !m_nIndicesUsed ||
        !m_nVertexBytesUsed || m_nIndicesUsed * 2 > m_nIndexCapacity || m_nVertexBytesUsed > m_nVertexCapacity ||
        !g_pAPI3D)
        return;
    void* pData = nullptr;
    const RefPtr<API3DIndexBuffer>& pIndices = m_pDynamicObject->GetIndexBuffer();
    g_pAPI3D->LockIndexBuffer(pIndices, 0, 0, &pData, kCameraLockDiscard);
    if (!pData)
        return;
    std::memcpy(pData, m_pIndexStaging.get(), m_nIndicesUsed * 2);
    g_pAPI3D->UnlockIndexBuffer(pIndices, &pData);
    pData = nullptr;
    const RefPtr<API3DVertexBuffer>& pVertices = m_pDynamicObject->GetVertexBuffer();
    g_pAPI3D->LockVertexBuffer(pVertices, 0, 0, &pData, kCameraLockDiscard);
    if (!pData)
        return;
    std::memcpy(pData, m_pVertexStaging.get(), m_nVertexBytesUsed);
    g_pAPI3D->UnlockVertexBuffer(pVertices, &pData);
    // Reached only once both buffers are filled, so a failed lock keeps the object out of this
    // render cycle.
    m_pDynamicObject->AddToRenderCycle(*this, 1, 0);
}

// Sets the counts back but keeps the staging for the next frame. Space reserved earlier must not
// be written after this, as it will be handed out again.
void CCamera::ResetDynamicGeometry()
{
    m_pDynamicObject->ResetChunks();
    m_nIndicesUsed = 0;
    m_nVertexBytesUsed = 0;
}

// nCount counts vertices, two to a line, so 7 vertices give 3 lines. The vertices are copied into
// the staging, which lets a caller pass a local array as DrawAxes does.
void CCamera::DrawLineList(const void* pVertices, const float4x3* pTransform, uint16_t nCount)
{
    if (nCount == 0 || !pVertices)
        return;
    DynamicMeshChunk chunk;
    chunk.AddStream(pVertices, uint32_t(nCount) * sizeof(LineVertex), sizeof(LineVertex));
    chunk.pIndices = CameraLineIndices(nCount);
    chunk.nIndexCount = chunk.nVertexCount = nCount;
    chunk.nPrimitiveType = DynamicMeshChunk::kLineList;
    chunk.nPrimitiveCount = nCount / 2u;
    chunk.vcMin = float3(-kAlwaysVisible, -kAlwaysVisible, -kAlwaysVisible);
    chunk.vcMax = float3(kAlwaysVisible, kAlwaysVisible, kAlwaysVisible);
    chunk.pRoot = CRootObject::Current();
    // Lines and texts share this one subset, so each sets the material and clears the textures
    // that the other may have left.
    GameObjectSubset& subset = m_pDynamicObject->GetOwnSubset();
    subset.m_pMaterial = m_pDynamicObject->GetOwnMaterial(CCameraDynamicObject::kLineMaterial);
    subset.m_aTextures.SetSize(0);
    chunk.pSubset = &subset;
    // A transform from the caller is used as it stands, so it must already be relative to the
    // camera's origin when one is set.
    if (pTransform) {
        chunk.mxWorld = *pTransform;
    } else {
        // World coordinates land in the camera's origin-relative space.
        chunk.mxWorld = float4x3::Identity();
        // With the origin at (1000, 0, 0), a vertex at (1005, 0, 0) lands at (5, 0, 0).
        chunk.mxWorld.SetTranslation(HasRelativeSet() ? float3() - m_vcOrigin : float3());
    }
    AddDynamicChunk(chunk);
}

// Draws two lines per axis, each one unit long in the transform's own axes: the positive half in
// one colour, the negative half starting darker and fading to black.
void CCamera::DrawAxes(const float4x3& mxTransform, const StringA& sLabel)
{
    const float3 o;
    const LineVertex lines[12] = {
        {{1.0f, 0.0f, 0.0f}, 0xFFFF0000u},  {o, 0xFFFF0000u}, {o, 0xFF800000u}, {{-1.0f, 0.0f, 0.0f}, 0xFF000000u},
        {{0.0f, 1.0f, 0.0f}, 0xFF00DC00u},  {o, 0xFF00DC00u}, {o, 0xFF008000u}, {{0.0f, -1.0f, 0.0f}, 0xFF000000u},
        {{0.0f, 0.0f, 1.0f}, 0xFF0000FFu},  {o, 0xFF0000FFu}, {o, 0xFF000080u}, {{0.0f, 0.0f, -1.0f}, 0xFF000000u},
    };
    if (!sLabel.IsEmpty()) {
        const float3 p = TransformPoint(mxTransform.Translation(), m_mxRelView);
        // The view looks along -z. With a near distance of 1, a label at z = -5 is drawn and one
        // at -0.5 is not; this also keeps points behind the eye out of the division by w.
        if (-p.z > m_fNear) {
            const float4 q = Transform(float4(p.x, p.y, p.z, 1.0f), m_mxProj);
            const float r = SafeReciprocal(q.w);
            API3DFontStyle style = DefaultTextStyle();
            style.nPixelUnits = 1;
            DrawText3DColored(float3(q.x * r, q.y * r, q.z * r), sLabel, style);
        }
    }
    DrawLineList(lines, &mxTransform, 12);
}

// Without a graphics interface the style's font is not set here, and DrawTextChars draws nothing
// for a null font.
API3DFontStyle CCamera::DefaultTextStyle()
{
    API3DFontStyle style;
    if (g_pAPI3D)
        style.pFont = g_pAPI3D->m_pDefaultFont;
    style.fScaleX = style.fScaleY = 1.0f;
    style.nPixelUnits = 0;
    style.fKerning = style.fLineSpacing = 0.0f;
    style.fSpaceFactor = 1.0f;
    style.nFixedDigits = 1;
    return style;
}

void CCamera::DrawTextChars(const float3& vcAnchor, std::string_view text, const API3DFontStyle& style)
{
    // The text arrays are null while the dynamic geometry is disabled, so such a camera drops its
    // texts silently.
    if (text.empty() || !style.pFont || !m_pTextVertices)
        return;
    // A text that no frame could hold is refused before it is laid out.
    if (CountTextGlyphs(text) > m_nTextCharacters)
        return;
    const API3DTextLayout layout = style.pFont->ComputeLayout(style);
    const uint32_t nGlyphs =
        style.pFont->BuildTextQuads(text, layout, float2(vcAnchor.x, vcAnchor.y), 0, vcAnchor.z, 0xFFFFFFFFu,
                                    float4(1.0f, 1.0f, 1.0f, 1.0f), m_pTextVertices.get(), m_pTextIndices.get());
    if (nGlyphs == 0)
        return;
    DynamicMeshChunk chunk;
    // Sized by the quads actually built: 5 glyphs make 20 vertices, 30 indices and 10 triangles.
    // The arrays are overwritten by the next text, which is fine because AddDynamicChunk copies
    // them into the staging.
    chunk.AddStream(m_pTextVertices.get(), nGlyphs * kTextVertexBytes, sizeof(API3DFontVertex));
    chunk.pIndices = m_pTextIndices.get();
    chunk.nIndexCount = nGlyphs * kTextIndices;
    chunk.nPrimitiveType = DynamicMeshChunk::kTriangleList;
    chunk.nPrimitiveCount = nGlyphs * 2;
    chunk.nVertexCount = nGlyphs * 4;
    chunk.pRoot = CRootObject::Current();
    GameObjectSubset& subset = m_pDynamicObject->GetOwnSubset();
    subset.m_pMaterial = m_pDynamicObject->GetOwnMaterial(CCameraDynamicObject::kTextMaterial);
    subset.m_aTextures.SetSize(0);
    subset.m_aTextures.Add(style.pFont->GetTexture());
    chunk.pSubset = &subset;
    AddDynamicChunk(chunk);
}

void CCamera::DrawText3D(const float3& vcAnchor, const char* pszText, const API3DFontStyle& style)
{
    // A string view must not be made from a null pointer.
    if (pszText)
        DrawTextChars(vcAnchor, pszText, style);
}

void CCamera::DrawText3DColored(const float3& vcAnchor, const StringA& sText, const API3DFontStyle& style)
{
    // Passing the length spares a search for the terminator and keeps any zero characters inside
    // the text.
    DrawTextChars(vcAnchor, std::string_view(sText.c_str(), sText.GetLength()), style);
}

void CCamera::DrawText3DDefault(const float3& vcAnchor, const StringA& sText)
{
    DrawText3DColored(vcAnchor, sText, DefaultTextStyle());
}
