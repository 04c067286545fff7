// Marks the first water surface draws in its own mesh: drops (projected
// textures of the water effects) and the foam paths behind vessels. The
// worker gathers the grid cells under each mark into a patch of the index
// array, so the mark follows the waves; what reaches beyond the grid is drawn
// flat (the projected-texture mesh, or strips given to the camera).
#include "water/Water1.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "scene/CSceneObject.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"
#include "water/SeaMath.h"
#include "water/Water1Segment.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <cmath>

namespace water1marks {

constexpr const char* kLogSource = "OBJECTS\\ENVIRONMENT\\Water1";
constexpr uint32_t kTriangleList = 4;
// A strip's indices are 16-bit and relative to its first vertex.
constexpr uint32_t kMaxStripVertices = 0xFFFF - 4;

// Inside means the mark needs only cells gathered from the grid, Outside only a flat drawing, and
// Partly both, one for each side of the grid's edge.
enum class Reach { Inside, Partly, Outside };

// A box (grid-origin relative) against the square [-E, E]^2; no square
// (E < 0) is outside.
Reach Classify(const float2& lo, const float2& hi, float E)
{
    // The comparisons are strict, so a box that only touches the square from outside is not
    // Outside but Partly. With E = 100, x from 90 to 110 is Partly and x from 101 to 110 is
    // Outside.
    if (E < 0.0f || hi.x < -E || lo.x > E || hi.y < -E || lo.y > E)
        return Reach::Outside;
    if (lo.x >= -E && hi.x <= E && lo.y >= -E && hi.y <= E)
        return Reach::Inside;
    return Reach::Partly;
}

void BoxOf(const float2* p, uint32_t n, float2& lo, float2& hi)
{
    // Starts as an inverted box so that the first point sets both corners; with n = 0 it stays
    // inverted. The callers here pass at least three points.
    lo = float2(1e30f, 1e30f);
    hi = float2(-1e30f, -1e30f);
    for (uint32_t i = 0; i < n; ++i) {
        lo = float2(std::min(lo.x, p[i].x), std::min(lo.y, p[i].y));
        hi = float2(std::max(hi.x, p[i].x), std::max(hi.y, p[i].y));
    }
}

} // namespace water1marks

// Clips each edge to the band in z and widens lo..hi by the x of the two clipped ends. This
// suffices for a convex polygon, whose extremes within a band lie on its outline. An edge from (0,
// 0) to (4, 8) against the band 2..4 is clipped to z 2 and 4 and gives x 1 and 2.
bool PolygonBandSpan(const float4* pEdges, uint32_t nEdges, float z0, float z1, float& lo, float& hi) noexcept
{
    lo = 1e30f;
    hi = -1e30f;
    for (uint32_t i = 0; i < nEdges; ++i) {
        const float4& e = pEdges[i];
        const float a = std::max(std::min(e.y, e.w), z0), b = std::min(std::max(e.y, e.w), z1);
        // An edge that merely touches the band has a == b and still counts.
        if (!(a <= b))
            continue;
        // An edge of constant z lies wholly in the band here, so both ends count. It must be
        // handled before the slope below, which would divide by zero.
        if (e.y == e.w) {
            lo = std::min({lo, e.x, e.z});
            hi = std::max({hi, e.x, e.z});
            continue;
        }
        const float r = 1.0f / (e.w - e.y);
        const float xa = e.x + (e.z - e.x) * (a - e.y) * r, xb = e.x + (e.z - e.x) * (b - e.y) * r;
        lo = std::min({lo, xa, xb});
        hi = std::max({hi, xa, xb});
    }
    // If no edge met the band, lo and hi keep their inverted start values and the result is false.
    return lo <= hi;
}

// Returns the reciprocal and warns when it comes out as 0. Each quantity needs its own bit in
// dwBit: the bit stays set after the first warning, so a value that is 0 in every frame is logged
// once until PrepareMarks clears the mask.
float CWater1::GainDivisor(float fValue, uint32_t dwBit, const char* pszWhat)
{
    const float r = SafeReciprocal(fValue);
    if (r == 0.0f && (m_dwZeroDivisorLogged & dwBit) == 0) {
        m_dwZeroDivisorLogged |= dwBit;
        Logger::Instance().Log(Logger::Warning, water1marks::kLogSource, __LINE__,
                               "The sea's %s is 0: what it divides is taken as 0", pszWhat);
    }
    return r;
}

// Takes on the main thread what BuildMarks and QueueMarks later read from members: the time, the
// origin and the flat mesh's index count. It has to run before the marks of the frame are built.
void CWater1::CaptureFrameInputs(const ICamera& camera)
{
    const FrameValues& frame = CurrentFrame();
    m_fFrameTime = frame.fGameTime;
    m_vcFrameOrigin = frame.vcOrigin;
    m_fInvAmplitude = GainDivisor(m_owner.m_fAmplitude, 1, "amplitude");
    m_fInvNormalPower = GainDivisor(m_fNormalPower, 2, "normal power");
    // The marks' constant blocks divide by the height band.
    GainDivisor(m_vcInterpolateHeight.y - m_vcInterpolateHeight.x, 4, "height band (interpolate height y - x)");
    // The sources are timed here, on the main thread: the physics step of
    // the multicore frame samples the same sources while the worker runs.
    const float3 eye = camera.GetEyePosition();
    if (m_aWaveCircle.GetSize() != 1)
        m_aWaveCircle.SetSize(1);
    m_aWaveCircle[0] = float4(eye.x, 0.0f, eye.z, m_vcInterpolateHeight.y);
    m_frameWaves.fTime = m_fFrameTime;
    m_owner.CollectWaveSourcesNear(m_frameWaves, m_aWaveCircle);
    // Zero stands for "no flat mesh to draw" and is kept unless the first subset has an index
    // buffer, a stream and triangles. BuildDrops and QueueMarks rely on this count instead of
    // checking the mesh again.
    m_dwFlatIndexCount = 0;
    if (m_pFlatMesh && m_pFlatMesh->m_aSubsets.GetSize() > 0) {
        const SceneObjectSubset& subset = m_pFlatMesh->m_aSubsets[0];
        if (subset.m_pIndexBuffer && subset.m_aStreams.GetSize() > 0 && subset.m_nTriangleCount > 0)
            m_dwFlatIndexCount = uint32_t(subset.m_nTriangleCount) * 3;
    }
}

void CWater1::PrepareMarks()
{
    // Starts from an empty state, and the line below lets each zero divisor be reported anew. The
    // reserved sizes only spare reallocations; they are no limits, and the vectors grow past them
    // when needed.
    ReleaseMarks();
    m_dwZeroDivisorLogged = 0;
    m_aDrawRecords.reserve(32);
    m_aDropRecords.reserve(32);
    m_aFoamPathRecords.reserve(128);
    m_aStripVertices.reserve(200);
    m_aStripIndices.reserve(600);
    m_aStripChunks.reserve(16);
}

void CWater1::ReleaseMarks()
{
    m_dwFlatIndexCount = 0;
    // The scratch keeps references beyond its size: let them go.
    m_aMarkTextures = ARRAY<RefPtr<API3DBaseTexture>>();
    m_aDrawRecords.clear();
    m_aDropRecords.clear();
    m_aFoamPathRecords.clear();
    m_aStripChunks.clear();
}

// The arrays are cleared before the early return, so a frame without a grid leaves no marks of an
// earlier frame to queue. The grid's index counts must be final by now: they are tested here, and
// BuildDrops hands out the grid's range.
void CWater1::BuildMarks()
{
    m_aDrawRecords.clear();
    m_aDropRecords.clear();
    m_aFoamPathRecords.clear();
    m_aStripVertices.clear();
    m_aStripIndices.clear();
    m_aStripChunks.clear();
    if (m_dwGridIndexCount + m_dwFarIndexCount == 0)
        return;
    // Foam paths go first, so their draw records stand before those of the drops and are submitted
    // in that order.
    BuildFoamPaths(m_dwFirstRing, m_dwEndRing, m_iOriginX, m_iOriginZ);
    BuildDrops(m_dwFirstRing, m_dwEndRing, m_iOriginX, m_iOriginZ);
}

// Appends to the index array the cells that a convex polygon covers, ring by ring, and returns how
// many indices were added. The polygon is relative to the grid origin. The caller must note
// m_dwIndexCount beforehand, since that is where the patch begins; a result of 0 means there is
// nothing to draw.
uint32_t CWater1::ExtractPatch(const float2* pPolygon, uint32_t nPoints, uint32_t dwFirst, uint32_t dwEnd)
{
    // Sixteen is the size of the two local arrays below. Drops pass at most 8 points and foam
    // segments 4.
    if (nPoints < 3 || nPoints > 16 || dwFirst >= dwEnd || dwEnd > m_vecLods.GetSize())
        return 0;
    // After this scaling one unit is one cell of ring 0, which is why PatchRing can use 1 << L as
    // the cell size of ring L.
    const float Q = m_owner.m_fHeightQuadScale;
    float2 pts[16];
    for (uint32_t i = 0; i < nPoints; ++i)
        pts[i] = pPolygon[i] * Q;
    float2 lo, hi;
    water1marks::BoxOf(pts, nPoints, lo, hi);
    // The tests are written negated so that a NaN fails them as well. They keep every coordinate
    // below two million in size, so the conversions to integer cells in PatchRing stay in range.
    if (!(hi.x - lo.x < 1.0e6f) || !(hi.y - lo.y < 1.0e6f) || !(std::fabs(lo.x) < 1.0e6f) ||
        !(std::fabs(lo.y) < 1.0e6f))
        return 0;
    float4 edges[16];
    for (uint32_t i = 0; i < nPoints; ++i) {
        const float2& a = pts[i];
        // The modulo joins the last point to the first and closes the outline.
        const float2& b = pts[(i + 1) % nPoints];
        edges[i] = float4(a.x, a.y, b.x, b.y);
    }
    const uint32_t dwStart = m_dwIndexCount;
    for (uint32_t L = dwFirst; L < dwEnd; ++L)
        PatchRing(L, dwFirst, edges, nPoints, lo, hi);
    const uint32_t n = m_dwIndexCount - dwStart;
    m_dwPatchIndexCount += n;
    return n;
}

// Works in cells of ring L, whose rows and columns run from -E to E. The polygon's box limits the
// rows to visit, then each row is filled between the columns where the polygon crosses it.
void CWater1::PatchRing(uint32_t L, uint32_t dwFirst, const float4* pEdges, uint32_t nEdges, const float2& vcMin,
                        const float2& vcMax)
{
    const LOD& lod = m_vecLods[L];
    const int32_t E = lod.iEndRow, S = lod.iStartRow;
    const float fCell = float(1 << L);
    // The first ring in the range has no finer ring inside it, so it is filled right to the
    // centre.
    const bool bHole = L != dwFirst;
    // The extra cell on either side allows for rounding in the conversion; the span of each row
    // trims the surplus later. The clamp keeps the range on the ring.
    const int32_t c0 = std::clamp(TruncateToGrid(vcMin.x / fCell - 1.0f), -E, E);
    const int32_t c1 = std::clamp(TruncateToGrid(vcMax.x / fCell + 1.0f), -E, E);
    const int32_t r0 = std::clamp(TruncateToGrid(vcMin.y / fCell - 1.0f), -E, E);
    const int32_t r1 = std::clamp(TruncateToGrid(vcMax.y / fCell + 1.0f), -E, E);
    // Wholly inside the hole: the finer ring holds every cell of it.
    if (bHole && c0 >= -S && c1 <= S && r0 >= -S && r1 <= S)
        return;
    for (int32_t r = r0; r < r1; ++r) {
        // The cells of this row that the polygon covers: its span over the
        // row's band, shrunk a little so that touching edges add nothing.
        float x0 = 0.0f, x1 = 0.0f;
        if (!PolygonBandSpan(pEdges, nEdges, float(r) * fCell, float(r + 1) * fCell, x0, x1))
            continue;
        // With fCell = 2, a span from 3 to 6 gives floor(1.5001) = 1 and ceil(2.9999) = 3, so
        // cells 1 and 2. If rounding had made the end 6.0001, the shrink would still give 3 and
        // not add a fourth column.
        const int32_t first = std::max(TruncateToGrid(std::floor(x0 / fCell + 0.0001f)), c0);
        const int32_t last = std::min(TruncateToGrid(std::ceil(x1 / fCell - 0.0001f)), c1);
        if (first >= last)
            continue;
        // Room for the whole run is made before the first cell is appended, at nine indices (three
        // triangles) for each cell.
        EnsureIndexRoom(uint32_t(last - first) * 9);
        for (int32_t c = first; c < last; ++c)
            AppendCell(L, r, c, S, bHole, true);
    }
}

// Adds a drop record and the draw record that points to it. For a flat drop iFirst counts from the
// start of the flat subset, and DrawMark adds the subset's own first index; otherwise it is a
// position in the grid's index array.
void CWater1::AddDropRecord(uint32_t dwItem, const API3DMaterial* pMaterial, bool bFlat, int32_t iFirst,
                            uint32_t dwCount)
{
    const WaterRenderItem& item = m_owner.m_aRenderItems[dwItem];
    DropRecord record;
    record.mMatrix = item.mWorld;
    record.vcColor = item.vcColor;
    record.bFlatMesh = bFlat;
    record.iFirstIndex = iFirst;
    record.dwIndexCount = dwCount;
    DrawRecord draw;
    draw.pMaterial = pMaterial;
    draw.dwItem = dwItem;
    draw.dwKind = DrawRecord::kDrop;
    // Must be read before the push_back below, while the size is still the index the new record
    // will get.
    draw.dwRecord = uint32_t(m_aDropRecords.size());
    m_aDropRecords.push_back(record);
    m_aDrawRecords.push_back(draw);
}

// Half the side of the square that the rings cover, taken from the outermost one. With dwEnd = 4,
// iEndRow = 32 and a cell size of 0.5 it is 32 * 8 * 0.5 = 128. An empty or invalid range gives
// -1, which Classify takes as outside.
float CWater1::GridHalfSize(uint32_t dwFirst, uint32_t dwEnd) const
{
    if (dwFirst >= dwEnd || dwEnd > m_vecLods.GetSize())
        return -1.0f;
    return float(m_vecLods[dwEnd - 1].iEndRow * (1 << (dwEnd - 1))) * m_fCellSize;
}

// An item can yield two records: a flat one when it reaches past the grid, and one on the grid's
// waves when it touches the grid. Each depends on the item having the material for it.
void CWater1::BuildDrops(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ)
{
    using namespace water1marks;
    const float s = m_fCellSize;
    const float E = GridHalfSize(dwFirst, dwEnd);
    const float2 origin(float(iOriginX) * s, float(iOriginZ) * s);
    const float A = m_owner.m_fAmplitude;
    const ARRAY<WaterRenderItem>& items = m_owner.m_aRenderItems;
    for (uint32_t i = 0; i < items.GetSize(); ++i) {
        const WaterRenderItem& item = items[i];
        // The drop matrix takes its unit square onto the sea: its frustum's
        // section with the plane y = 0 is the footprint.
        float2 footprint[8];
        const uint32_t n = SectionFrustum(item.mWorld, 0.0f, footprint);
        if (n < 3)
            continue;
        float2 lo, hi;
        BoxOf(footprint, n, lo, hi);
        // Skips drops out of view before any cells are gathered. The box is as high as the waves,
        // from -A to A, and relative to the frame's origin; without a camera nothing is skipped.
        if (const ICamera* pCamera = m_frameCamera.pCamera) {
            AABB box;
            box.m_vcMin = float3(lo.x, -A, lo.y) - m_vcFrameOrigin;
            box.m_vcMax = float3(hi.x, A, hi.y) - m_vcFrameOrigin;
            if (pCamera->IsBoxVisibleRelative(box, float4x3::Identity()) < 0)
                continue;
        }
        float2 c;
        // From here the footprint is relative to the grid origin, as ExtractPatch expects, while
        // lo and hi keep their world coordinates and are shifted in the Classify call.
        for (uint32_t k = 0; k < n; ++k) {
            footprint[k] -= origin;
            c += footprint[k];
        }
        c /= float(n);
        const Reach reach = Classify(lo - origin, hi - origin, E);
        if (reach != Reach::Inside && m_dwFlatIndexCount > 0 && item.pFlatMaterial)
            AddDropRecord(i, item.pFlatMaterial.Get(), true, 0, m_dwFlatIndexCount);
        if (reach == Reach::Outside || !item.pDynamicMaterial)
            continue;
        // The radius around the centre decides between patch and whole grid. With E = 100, r = 20
        // gets a patch (100 > 80). With r = 30 the distance decides: centred at 10 the drop reuses
        // the grid, centred at 80 it gets a patch, because 80 - 30 = 50 exceeds 40.
        float r = 0.0f;
        for (uint32_t k = 0; k < n; ++k)
            r = std::max(r, Length(footprint[k] - c));
        // A small drop, or one far from the centre, gets its own patch; a
        // large one near the centre reuses the whole grid's range.
        if (E > 4.0f * r || Length(c) - r > 0.4f * E) {
            const uint32_t dwBefore = m_dwIndexCount;
            if (const uint32_t dwCount = ExtractPatch(footprint, n, dwFirst, dwEnd))
                AddDropRecord(i, item.pDynamicMaterial.Get(), false, int32_t(dwBefore), dwCount);
        } else if (m_dwGridIndexCount > 0) {
            AddDropRecord(i, item.pDynamicMaterial.Get(), false, 0, m_dwGridIndexCount);
        }
    }
}

// Walks each trail point by point, p being the older end of a segment and q the newer. The
// distance along the trail and the weight at q carry over to the next segment, so neighbours agree
// at their joint. A segment across the grid's edge can go both into the flat strip and into a
// patch.
void CWater1::BuildFoamPaths(uint32_t dwFirst, uint32_t dwEnd, int32_t iOriginX, int32_t iOriginZ)
{
    using namespace water1marks;
    const float s = m_fCellSize;
    const float E = GridHalfSize(dwFirst, dwEnd);
    const float2 origin(float(iOriginX) * s, float(iOriginZ) * s);
    const float t = m_fFrameTime;
    for (const FOAM_TRAIL& trail : m_owner.m_lstFoamTrails) {
        // A trail without materials (the spot foams) draws nothing here.
        if (!trail.bActive || trail.lstSpots.GetSize() < 2 || (!trail.pPatchMaterial && !trail.pStripMaterial))
            continue;
        const float fInvLife = SafeReciprocal(trail.fLifeTime);
        Water1StripChunk strip;
        strip.pMaterial = trail.pStripMaterial.Get();
        strip.apTextures[1] = trail.pTexture.Get();
        strip.dwFirstVertex = uint32_t(m_aStripVertices.size());
        strip.dwFirstIndex = uint32_t(m_aStripIndices.size());
        strip.fWidth = trail.fWidth;
        strip.vcMin = float2(1e30f, 1e30f);
        strip.vcMax = float2(-1e30f, -1e30f);
        // The weight starts at 0, so the oldest end of the trail fades in.
        float along = trail.fAlongStart, ap = 0.0f;
        bool bNewStrip = true;
        for (const auto* pNode = trail.lstSpots.GetHead(); pNode && pNode->pNext; pNode = pNode->pNext) {
            const FOAM_TRAIL::SPOT& p = pNode->value;
            const FOAM_TRAIL::SPOT& q = pNode->pNext->value;
            // Repeated points make a segment without length or direction. Skipping one leaves
            // along and ap as they were.
            if (q.vcPos.x == p.vcPos.x && q.vcPos.y == p.vcPos.y)
                continue;
            // The newest point takes age 0 and weight 0, so the foam also fades out at its fresh
            // end.
            const bool bNewest = pNode->pNext->pNext == nullptr;
            const float ageP = (t - p.fTime) * fInvLife;
            const float ageQ = bNewest ? 0.0f : (t - q.fTime) * fInvLife;
            const float aq = bNewest ? 0.0f
                                     : TrailPointWeight(Length(q.vcDirection), trail.fLowerSpeed, trail.fUpperSpeed,
                                                        ageQ);
            const float len = Length(q.vcPos - p.vcPos);
            const Water1Segment seg(p.vcPos, p.vcDirection, q.vcPos, q.vcDirection, trail.fWidth * 0.5f);
            // The order runs around the quad, as the edges built in ExtractPatch need. The strip
            // takes corners 3 and 2 in turn, so that each pair has the plus side first.
            float2 corners[4];  // P+, P-, Q-, Q+
            seg.Corners(corners);
            float2 lo, hi;
            BoxOf(corners, 4, lo, hi);
            const Reach reach = Classify(lo - origin, hi - origin, E);
            // Beyond the grid the segment joins the trail's flat strip.
            if (m_dwFarIndexCount > 0 && reach != Reach::Inside && strip.pMaterial &&
                strip.dwVertexCount + 4 <= kMaxStripVertices) {
                auto put = [this, &strip](const float2& at, float side, float weight, float s0, float age) {
                    m_aStripVertices.push_back(StripVertex{at.x, at.y, weight, side, s0, age});
                    ++strip.dwVertexCount;
                    strip.vcMin = float2(std::min(strip.vcMin.x, at.x), std::min(strip.vcMin.y, at.y));
                    strip.vcMax = float2(std::max(strip.vcMax.x, at.x), std::max(strip.vcMax.y, at.y));
                };
                // Only the first segment of a run adds its start pair; later ones share the end
                // pair of the segment before.
                if (bNewStrip) {
                    put(corners[0], -1.0f, ap, along, ageP);
                    put(corners[1], 1.0f, ap, along, ageP);
                    bNewStrip = false;
                }
                put(corners[3], -1.0f, aq, along + len, ageQ);
                put(corners[2], 1.0f, aq, along + len, ageQ);
                // The first segment has v = 4 and gives the triangles 2, 1, 0 and 2, 3, 1; the
                // next, with two more vertices, gives 4, 3, 2 and 4, 5, 3. The vertex limit
                // checked above keeps v within 16 bits.
                const uint16_t v = uint16_t(strip.dwVertexCount);
                for (uint16_t k : {uint16_t(v - 2), uint16_t(v - 3), uint16_t(v - 4), uint16_t(v - 2), uint16_t(v - 1),
                                   uint16_t(v - 3)})
                    m_aStripIndices.push_back(k);
                strip.dwIndexCount += 6;
                // A strip has a single pair of textures, so the start-point texture of the last
                // segment added is used for the whole strip.
                strip.apTextures[0] = p.pTexture.Get();
            } else {
                // Breaks the run: the next flat segment adds its own start pair instead of being
                // joined across the gap.
                bNewStrip = true;
            }
            if (trail.pPatchMaterial && reach != Reach::Outside) {
                // Shifts the corners in place for ExtractPatch. This has to follow the strip code,
                // which stores them unshifted.
                for (float2& corner : corners)
                    corner -= origin;
                const uint32_t dwBefore = m_dwIndexCount;
                if (const uint32_t dwCount = ExtractPatch(corners, 4, dwFirst, dwEnd)) {
                    FoamPathRecord record;
                    std::copy(seg.afFrame, seg.afFrame + 6, record.afFrame);
                    record.fSkew = seg.fSkew;
                    // ComputeFoamData copies the first six values as a block and DrawMark passes
                    // the seventh as the width, so the order is fixed.
                    const float values[7] = {ageP, ap, along, ageQ, aq, along + len, trail.fWidth};
                    std::copy(values, values + 7, record.afSegment);
                    record.iFirstIndex = int32_t(dwBefore);
                    record.dwIndexCount = dwCount;
                    // dwItem keeps its default of ~0u, so QueueMarks adds no item textures and
                    // uses only the two set here.
                    DrawRecord draw;
                    draw.pMaterial = trail.pPatchMaterial.Get();
                    draw.apTextures[0] = p.pTexture.Get();
                    draw.apTextures[1] = trail.pTexture.Get();
                    draw.nTextures = 2;
                    draw.dwKind = DrawRecord::kFoamPath;
                    draw.dwRecord = uint32_t(m_aFoamPathRecords.size());
                    m_aFoamPathRecords.push_back(record);
                    m_aDrawRecords.push_back(draw);
                }
            }
            along += len;
            ap = aq;
        }
        if (strip.dwIndexCount > 0)
            m_aStripChunks.push_back(strip);
    }
}

// ---- main thread: queuing and drawing ---------------------------------------

void CWater1::QueueMarks(ICamera& camera)
{
    RenderList* pList = camera.GetRenderList();
    CRootObject* pRoot = CRootObject::Current();
    if (pList && m_pVertexBuffer && m_pIndexBuffer) {
        VertexStreamSlot gridSlot;
        gridSlot.pBuffer = m_pVertexBuffer;
        gridSlot.dwStride = sizeof(GridVertex);
        for (const DrawRecord& draw : m_aDrawRecords) {
            // The kind is tested first because dwRecord indexes the drop records only for a drop;
            // for a foam path it belongs to another array.
            const bool bFlat = draw.dwKind == DrawRecord::kDrop && m_aDropRecords[draw.dwRecord].bFlatMesh;
            if (bFlat && m_dwFlatIndexCount == 0)
                continue;
            m_aMarkTextures.SetSize(0);
            if (draw.dwItem < m_owner.m_aRenderItems.GetSize()) {
                for (const RefPtr<API3DBaseTexture>& pTexture : m_owner.m_aRenderItems[draw.dwItem].aTextures)
                    m_aMarkTextures.Add(pTexture);
            }
            for (uint32_t k = 0; k < draw.nTextures; ++k)
                m_aMarkTextures.Add(RefPtr<API3DBaseTexture>(const_cast<API3DBaseTexture*>(draw.apTextures[k])));
            // The records hold plain pointers; references are taken only here, on the main thread.
            const RefPtr<API3DMaterial> pMaterial(const_cast<API3DMaterial*>(draw.pMaterial));
            if (bFlat) {
                const SceneObjectSubset& flat = m_pFlatMesh->m_aSubsets[0];
                // The kind and record number go along with the entry; they are the pair by which
                // DrawMark finds the record again.
                SubmitDrawStream(*pList, pMaterial, m_aMarkTextures, flat.m_pIndexBuffer, this, pRoot, draw.dwKind,
                                 draw.dwRecord, 0, flat.m_aStreams[0]);
            } else {
                SubmitDrawStream(*pList, pMaterial, m_aMarkTextures, m_pIndexBuffer, this, pRoot, draw.dwKind,
                                 draw.dwRecord, 0, gridSlot);
            }
        }
    }
    // Only the draw records are done with. The drop and foam path records must outlive this call,
    // because DrawMark reads them by index.
    m_aDrawRecords.clear();
    // The flat strips go to the camera's own geometry, only when the sea
    // itself was queued.
    auto* pCamera = dynamic_cast<CCamera*>(&camera);
    if (pCamera && pCamera->GetDynamicObject() && !m_aWaterDraws.IsEmpty()) {
        for (const Water1StripChunk& strip : m_aStripChunks) {
            DynamicMeshChunk chunk;
            // The chunk points into the shared strip arrays, so these must not grow while chunks
            // are being added. The stream starts at the strip's own first vertex, to which its
            // indices are relative.
            chunk.AddStream(&m_aStripVertices[strip.dwFirstVertex], strip.dwVertexCount * sizeof(StripVertex),
                            sizeof(StripVertex));
            chunk.pIndices = &m_aStripIndices[strip.dwFirstIndex];
            chunk.nIndexCount = strip.dwIndexCount;
            chunk.nPrimitiveType = DynamicMeshChunk::kTriangleList;
            chunk.nPrimitiveCount = strip.dwIndexCount / 3;
            chunk.nVertexCount = strip.dwVertexCount;
            const float A = m_owner.m_fAmplitude;
            chunk.vcMin = float3(strip.vcMin.x, -A, strip.vcMin.y) - m_vcFrameOrigin;
            chunk.vcMax = float3(strip.vcMax.x, A, strip.vcMax.y) - m_vcFrameOrigin;
            // Strip vertices are game coordinates: the transform takes them
            // to the world origin.
            chunk.mxWorld.SetTranslation(float3(0.0f, 0.0f, 0.0f) - m_vcFrameOrigin);
            chunk.pRoot = pRoot;
            // One subset serves every strip: the camera copies it in, and
            // its arrays keep their memory.
            GameObjectSubset& subset = m_stripSubset;
            subset.m_pMaterial = const_cast<API3DMaterial*>(strip.pMaterial);
            subset.m_aTextures.SetSize(0);
            for (const API3DBaseTexture* pTexture : strip.apTextures)
                subset.m_aTextures.Add(RefPtr<API3DBaseTexture>(const_cast<API3DBaseTexture*>(pTexture)));
            if (subset.m_aChannels.IsEmpty())
                subset.m_aChannels.AddNew()->m_sName = "PATH_FOAM_DATA";
            NamedFloatArray& block = subset.m_aChannels[0];
            block.m_Values.SetSize(kFoamDataCount);
            // No record is passed: in a strip the age, weight and distance along the trail come
            // with each vertex, and only the width is given for the whole.
            ComputeFoamData(nullptr, strip.fWidth, block.m_Values.GetData());
            chunk.pSubset = &subset;
            pCamera->GetDynamicObject()->AddChunk(*pCamera, chunk);
        }
    }
    m_aStripChunks.clear();
}

void CWater1::ComputeMarkHeader(float* d) const
{
    // The fourth and sixth values form a linear ramp over the height band: for H = (100, 300) they
    // are 1.5 and -0.005, and 1.5 - 0.005 * h is 1 at h = 100 and 0 at h = 300. A band of no
    // height makes both 0.
    const float2 H = m_vcInterpolateHeight;
    const float3 origin = CurrentFrame().vcOrigin;
    const float values[kDataHeaderCount] = {m_fCellSize, m_owner.m_fAmplitude / 4096.0f, m_fNormalPower,
                                            H.y * SafeReciprocal(H.y - H.x), 1.0f, SafeReciprocal(H.x - H.y), 1.0f,
                                            m_fDisplacement, origin.x, origin.z};
    std::copy(std::begin(values), std::end(values), d);
}

// The block holds the ten header values, then the inverse matrix from 10, the matrix itself from
// 26, both row by row, and the colour from 42.
void CWater1::ComputeDropData(const DropRecord& record, float* d) const
{
    std::fill(d, d + kDropDataCount, 0.0f);
    ComputeMarkHeader(d);
    const float4x4 inverse = InverseGuarded(record.mMatrix);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            d[kDataHeaderCount + r * 4 + c] = inverse.m[r][c];
            d[kDataHeaderCount + 16 + r * 4 + c] = record.mMatrix.m[r][c];
        }
    d[42] = record.vcColor.x;
    d[43] = record.vcColor.y;
    d[44] = record.vcColor.z;
    d[45] = record.vcColor.w;
}

void CWater1::ComputeFoamData(const FoamPathRecord* pRecord, float fWidth, float* d) const
{
    std::fill(d, d + kFoamDataCount, 0.0f);
    ComputeMarkHeader(d);
    d[10] = 2.0f * SafeReciprocal(m_vcFoamScale.x);
    d[11] = SafeReciprocal(m_vcFoamScale.x);
    d[19] = 4.0f;
    d[26] = fWidth;
    // For a flat strip the entries that describe a single segment stay 0 from the fill above.
    if (!pRecord)
        return;
    std::copy(pRecord->afFrame, pRecord->afFrame + 6, d + 12);
    d[18] = pRecord->fSkew;
    // Six values only, into 20 to 25; the width has its own place at 26 and is already set.
    std::copy(pRecord->afSegment, pRecord->afSegment + 6, d + 20);
}

// Fills the effect's constants from the record and draws its index range. An unknown kind or an
// index past the end leaves iFirst at -1, and nothing is drawn.
void CWater1::DrawMark(API3DEffect& effect, uint32_t dwKind, uint32_t dwIndex)
{
    int32_t iFirst = -1;
    uint32_t dwCount = 0, dwVertices = m_dwVertexCount;
    if (dwKind == DrawRecord::kDrop && dwIndex < m_aDropRecords.size()) {
        const DropRecord& record = m_aDropRecords[dwIndex];
        float data[kDropDataCount];
        ComputeDropData(record, data);
        effect.SetValueBySemantic("DROP_DATA", data, kDropDataCount);
        iFirst = record.iFirstIndex;
        dwCount = record.dwIndexCount;
        // A flat drop uses the flat mesh's buffers, so both the index offset and the vertex count
        // must come from its subset and not from the grid.
        if (record.bFlatMesh && m_pFlatMesh && m_pFlatMesh->m_aSubsets.GetSize() > 0) {
            const SceneObjectSubset& flat = m_pFlatMesh->m_aSubsets[0];
            iFirst += flat.m_nFirstIndex;
            dwVertices = uint32_t(std::max(flat.m_nVertexCount, 0));
        }
    } else if (dwKind == DrawRecord::kFoamPath && dwIndex < m_aFoamPathRecords.size()) {
        const FoamPathRecord& record = m_aFoamPathRecords[dwIndex];
        float data[kFoamDataCount];
        ComputeFoamData(&record, record.afSegment[6], data);
        effect.SetValueBySemantic("PATH_FOAM_DATA", data, kFoamDataCount);
        iFirst = record.iFirstIndex;
        dwCount = record.dwIndexCount;
    }
    if (iFirst < 0 || dwCount < 3 || !g_pAPI3D)
        return;
    effect.ApplySemanticValues(SemanticValues());
    g_pAPI3D->DrawIndexedPrimitive(water1marks::kTriangleList, 0, 0, dwVertices, uint32_t(iFirst), dwCount / 3);
}
