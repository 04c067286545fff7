// The flat foam bands, wave ribbons, drop rings and projected decals of the
// projected-grid seas as sea patches; the foam spots are in SeaFoamSpots.cpp.
#include "water/SeaPatchPasses.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "water/FoamTrail.h"
#include "water/HeightSnapshot.h"
#include "water/SeaGridValues.h"
#include "water/SeaLookParams.h"
#include "water/SeaMath.h"
#include "water/SeaProjector.h"
#include "water/WaterRenderItem.h"
#include "water/WaveTrail.h"

#include <algorithm>
#include <cmath>

namespace seapatchpasses {

// A bend of a strip is drawn only where it shows.
constexpr float kMinStripAlpha = 0.04f;
// Focus points farther than this from the plane's origin are flagged off.
constexpr float kFocusReach2 = 10000.0f;

// Positive when b lies counter-clockwise of a, zero when they are parallel; LineFocus relies on
// the zero to detect lines that never meet.
float Cross(const float2& a, const float2& b) { return a.x * b.y - a.y * b.x; }

// The perpendicular of a drift, scaled to a half width (zero stays zero).
float2 SideOffset(const float2& drift, float fHalfWidth)
{
    // A quarter turn, then a scale that takes out the speed: drift (0, 2) with half width 3 gives
    // (-3, 0).
    return float2(-drift.y, drift.x) * (SafeReciprocal(Length(drift)) * fHalfWidth);
}

// Runs from 0 when a point is laid to 1 at the end of its life: laid at 10 with a lifetime of 8,
// it is 0.25 at time 12. A lifetime of 0 or less counts as fully aged, which also avoids the
// division.
float AgeFraction(float fNow, float fTime, float fLifetime)
{
    return fLifetime > 0.0f ? std::clamp((fNow - fTime) / fLifetime, 0.0f, 1.0f) : 1.0f;
}

// PutMatrix reads nine floats onwards from this address, so the matrix must stay three rows of
// three floats without gaps.
const float* Floats(const float3x3& m) { return &m.m[0][0]; }

void PutMatrix(SEA_PATCH_PASS& pass, const char* pszName, const float3x3& m)
{
    AddPassValue(pass, pszName, Floats(m), 9);
}

void PutCorners(SEA_PATCH_PASS& pass, const char* pszName, const std::array<float2, 4>& c)
{
    const float v[8] = {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y};
    AddPassValue(pass, pszName, v, 8);
}

} // namespace seapatchpasses

// Appends without looking for the name, so adding one name twice leaves two entries. The floats
// are copied, which lets callers pass arrays on their stack.
void AddPassValue(SEA_PATCH_PASS& pass, const char* pszName, const float* pValues, uint32_t nCount)
{
    if (!pass.pValues)
        pass.pValues = std::make_unique<ARRAY<NamedFloatArray>>();
    ARRAY<NamedFloatArray>& values = *pass.pValues;
    const uint32_t n = values.GetSize();
    if (n == values.GetCapacity())
        values.Reserve(ARRAY<NamedFloatArray>::NextCapacity(n));
    // The slot past the count still holds an earlier frame's name and floats.
    values.SetSize(n + 1);
    NamedFloatArray& value = values[n];
    value.m_sName = pszName;
    // The old floats need not survive the resize, since the copy below overwrites all nCount of
    // them.
    value.m_Values.SetSize(nCount, false);
    std::copy(pValues, pValues + nCount, value.m_Values.GetData());
}

// Starts the height pass from the bump pass's textures and values as they stand at the call. The
// bump pass must therefore be complete first; whatever is added to either pass afterwards belongs
// to that pass alone.
void SeaPatchPasses::AddHeightPass(SEA_PATCH& patch, const RefPtr<API3DMaterial>& pMaterial)
{
    // Added to the bump flag, not put in its place. Each flag's bit number is its pass's index: 1
    // for passes[0], 2 for passes[1], 4 for passes[2].
    patch.dwFlags |= SEA_PATCH::kHeightPass;
    const SEA_PATCH_PASS& bump = patch.passes[0];
    SEA_PATCH_PASS& height = patch.passes[1];
    height.pMaterial = pMaterial;
    height.aTextures = bump.aTextures;
    if (!height.pValues)
        height.pValues = std::make_unique<ARRAY<NamedFloatArray>>();
    if (bump.pValues)
        *height.pValues = *bump.pValues;
    else
        height.pValues->SetSize(0);
    // Needs the patch's packed rectangle, so the cells must have been filled before this call.
    seapatchpasses::PutCorners(height, "SS_QUAD_CORNERS", QuadCorners(patch.dwRect));
}

// Time, step, origin and eye position are read once here, so an object serves the frame in which
// it was made.
SeaPatchPasses::SeaPatchPasses(const SeaLookParams& look, const SeaPassMaterials& materials,
                               SeaPatchList& patches, const ICamera& camera)
    : m_fTime(CurrentFrame().fGameTime), m_fStep(CurrentFrame().fStep),
      m_vcOrigin(CurrentFrame().vcOrigin.x, CurrentFrame().vcOrigin.z), m_look(look), m_materials(materials),
      m_patches(patches), m_camera(camera), m_vcEye(camera.GetEyePosition())
{
}

// Unpacks the cell rectangle from the low byte up: 0x08060402 is columns 2 to 6 and rows 4 to 8.
// The corners come out in pairs by column, the end column first, and do not run round the outline.
std::array<float2, 4> SeaPatchPasses::QuadCorners(uint32_t dwRect)
{
    const SeaGridValues& grid = SeaGrid();
    const float x0 = float(dwRect & 0xFF), z0 = float((dwRect >> 8) & 0xFF);
    const float x1 = float((dwRect >> 16) & 0xFF), z1 = float(dwRect >> 24);
    // The half moves a coordinate to the middle of its step: with fInvVertX at 1/64, column 2
    // becomes 2.5/64.
    auto g = [&grid](float x, float z) { return float2((x + 0.5f) * grid.fInvVertX, (z + 0.5f) * grid.fInvVertZ); };
    return {g(x1, z1), g(x1, z0), g(x0, z1), g(x0, z0)};
}

// Finds where the line through a along da meets the line through b along db. From (0, 0) along (1,
// 0) and from (2, -1) along (0, 1) they meet at (2, 0). The third component is 1 when that point
// is less than 100 units from the origin, and 0 otherwise.
float3 SeaPatchPasses::LineFocus(const float2& a, const float2& da, const float2& b, const float2& db)
{
    const float2 u = Normalize(da), v = Normalize(db);
    const float den = seapatchpasses::Cross(u, v);
    if (den == 0.0f)
        return {};
    const float2 f = a + u * (seapatchpasses::Cross(b - a, v) / den);
    return {f.x, f.y, LengthSq(f) < seapatchpasses::kFocusReach2 ? 1.0f : 0.0f};
}

// Multiplies a life factor by a speed ratio. The factor holds at 1 for nine tenths of the lifetime
// and falls to 0 over the last tenth: age 19 of 20 gives 0.5. Drift 3 between a zero speed of 1
// and a normal speed of 5 gives another 0.5, so the opacity is 0.25. Only the product is capped,
// so a ratio above 1 can make up for some of the ageing.
float SeaPatchPasses::PointOpacity(float fNow, float fTime, float fLifetime, float fDrift, float fZero, float fNormal)
{
    const float k = fLifetime > 0.0f ? std::clamp((1.0f - (fNow - fTime) / fLifetime) * 10.0f, 0.0f, 1.0f) : 0.0f;
    // Equal speeds make a step at the zero speed rather than a division by 0.
    const float den = fNormal - fZero;
    const float ratio = std::fabs(den) > 1e-6f ? (fDrift - fZero) / den : (fDrift >= fZero ? 1.0f : 0.0f);
    return std::clamp(k * ratio, 0.0f, 1.0f);
}

// Fills a slot of the list in place to reuse its storage. The corners are relative to the frame's
// origin, and null means that they cover no cell.
SEA_PATCH* SeaPatchPasses::AddPatch(const std::array<float2, 4>& corners)
{
    SEA_PATCH& patch = m_patches.Add();
    if (!FillPolygonPatch(corners.data(), 4, patch)) {
        // Must come before any other Add, because it takes back whichever patch is last.
        m_patches.RemoveLast();
        return nullptr;
    }
    return &patch;
}

// Takes a world position, before the origin is subtracted; p.y is the world z, and the sea is
// taken to lie at height 0.
float SeaPatchPasses::EyeDistance(const float2& p) const
{
    return Length(float3(m_vcEye.x - p.x, m_vcEye.y, m_vcEye.z - p.y));
}

// Turns each pair of neighbouring spots into one four-cornered bump patch, carrying opacity and
// length along the band from head to tail. It also rewrites each flat band's fSpan, which the next
// call uses for the fade.
void SeaPatchPasses::AddFoamTrails(LIST<FOAM_TRAIL>& trails)
{
    using seapatchpasses::AgeFraction;
    const float R = std::max(m_look.fFarBumpDist.x, m_look.fFarBumpDist.y);
    for (FOAM_TRAIL& trail : trails) {
        if (!trail.bActive || trail.lstSpots.IsEmpty())
            continue;
        if (trail.nKind != 0) {
            AddFoamSpots(trail);
            continue;
        }
        // The band fades in over its first half hull length, measured last time.
        const float fade = trail.fHalfLength > trail.fSpan ? trail.fSpan / trail.fHalfLength : 1.0f;
        float s = trail.fAlongStart;
        // Cleared only after the fade has read it, then summed up again from this call's strips.
        trail.fSpan = 0.0f;
        float alphaPrev = 0.0f;
        const auto* pTail = trail.lstSpots.GetTail();
        for (const auto* pNode = trail.lstSpots.GetHead(); pNode != pTail; pNode = pNode->pNext) {
            const FOAM_TRAIL::SPOT& p = pNode->value;
            const FOAM_TRAIL::SPOT& q = pNode->pNext->value;
            // Coincident spots make a strip of no length, which has no area to draw.
            if (p.vcPos.x == q.vcPos.x && p.vcPos.y == q.vcPos.y)
                continue;
            if (EyeDistance(p.vcPos) > R && EyeDistance(q.vcPos) > R)
                continue;
            // The last spot is forced to 0, as alphaPrev is at the first, so a band fades out at
            // both ends.
            const float alphaQ = pNode->pNext == pTail ? 0.0f
                                                       : PointOpacity(m_fTime, q.fTime, trail.fLifeTime,
                                                                      Length(q.vcDirection), trail.fLowerSpeed,
                                                                      trail.fUpperSpeed);
            const float alpha0 = alphaPrev * fade, alpha1 = alphaQ * fade;
            // Stored without the fade; keeping alpha1 instead would apply the fade twice to the
            // next strip's start.
            alphaPrev = alphaQ;
            const float L = Length(q.vcPos - p.vcPos);
            const float s0 = s;
            s += L;
            // Counted before the opacity test, so a strip too faint to draw still advances the
            // lengths of the strips after it.
            trail.fSpan += L;
            if (alpha0 <= seapatchpasses::kMinStripAlpha && alpha1 <= seapatchpasses::kMinStripAlpha)
                continue;
            const float a0 = AgeFraction(m_fTime, p.fTime, trail.fLifeTime);
            const float a1 = AgeFraction(m_fTime, q.fTime, trail.fLifeTime);
            const float2 P0 = p.vcPos - m_vcOrigin, P1 = q.vcPos - m_vcOrigin;
            const float2 o0 = seapatchpasses::SideOffset(p.vcDirection, trail.fWidth * 0.5f);
            const float2 o1 = seapatchpasses::SideOffset(q.vcDirection, trail.fWidth * 0.5f);
            // Runs round the strip: start and end on one side, then end and start on the other.
            // The projection matrix and both focus points depend on this order.
            const std::array<float2, 4> c{P0 + o0, P1 + o1, P1 - o1, P0 - o0};
            SEA_PATCH* pPatch = AddPatch(c);
            if (!pPatch)
                continue;
            pPatch->dwFlags = SEA_PATCH::kBumpPass;
            SEA_PATCH_PASS& pass = pPatch->passes[0];
            pass.pMaterial = m_materials.pFoamTrail;
            pass.aTextures.Add(trail.pTexture);
            pass.aTextures.Add(p.pTexture);
            // These positions stay in world coordinates, while the corners sent below are relative
            // to the frame's origin.
            const float ranges[] = {alpha0, alpha1, p.vcPos.x, p.vcPos.y, q.vcPos.x, q.vcPos.y};
            AddPassValue(pass, "SS_ALPHA0", ranges, 1);
            AddPassValue(pass, "SS_ALPHA1", ranges + 1, 1);
            AddPassValue(pass, "SS_POS0", ranges + 2, 2);
            AddPassValue(pass, "SS_POS1", ranges + 4, 2);
            seapatchpasses::PutCorners(pass, "SS_POS_CORNERS", c);
            // Each value below is a slice of this array, so its order matters. The first two are a
            // start and an extent: ages 0.6 at p and 0.4 at q give 0.4 and 0.2.
            const float lengths[] = {a1, a0 - a1, trail.fAlongStart, s0, s, L};
            AddPassValue(pass, "SS_TEXCOORDS_RANGE", lengths, 2);
            AddPassValue(pass, "SS_FOAM_WHOLE_LENGTH", lengths + 2, 1);
            AddPassValue(pass, "SS_FOAM_SEGMENT0_LENGTH", lengths + 3, 1);
            AddPassValue(pass, "SS_FOAM_SEGMENT1_LENGTH", lengths + 4, 1);
            AddPassValue(pass, "SS_FOAM_LENGTH", lengths + 5, 1);
            seapatchpasses::PutMatrix(pass, "SS_CORNERS_PROJ",
                                      InverseTimes(SquareToQuad(c[0], c[1], c[2], c[3]), float3x3::Identity()));
            AddPassValue(pass, "SS_FOAM_SCALE", &m_look.fFoamScale, 1);
            // The normal focus is where the two end edges meet, the tangent focus where the two
            // long sides meet. A straight strip of even width has parallel pairs and so no focus.
            const float3 normal = LineFocus(c[1], c[2] - c[1], c[0], c[3] - c[0]);
            const float3 tangent = LineFocus(c[0], c[1] - c[0], c[3], c[2] - c[3]);
            AddPassValue(pass, "SS_NORMAL_FOCUS", &normal.x, 3);
            AddPassValue(pass, "SS_TANGENT_FOCUS", &tangent.x, 3);
        }
    }
}

// Splits each segment of a ribbon along its centre line into two bump patches, and gives those
// near enough a height pass as well.
void SeaPatchPasses::AddWaveTrails(const LIST<WAVE_TRAIL>& trails)
{
    using seapatchpasses::AgeFraction;
    const float R = std::max(m_look.fHeightFadeDist.y, std::min(m_camera.GetFarDistance(), m_look.fFarBumpDist.y));
    for (const WAVE_TRAIL& trail : trails) {
        // A ribbon needs two points, so an empty or single-point trail is passed over before its
        // tail is read.
        const auto* pTail = trail.lstPoints.GetTail();
        if (!trail.bActive || !pTail || trail.lstPoints.GetHead() == pTail)
            continue;
        // A slowing hull's ribbons fade between its off and zero speeds.
        float f = 1.0f;
        const float v = Length(pTail->value.vcOwnerVelocity);
        if (v < trail.fLowerSpeed) {
            const float den = trail.fLowerSpeed - trail.fOffSpeed;
            // With a lower speed of 4 and an off speed of 2, a hull at 3 gives 0.5. Speeds that
            // leave no room between them give 0, and the ribbon is skipped.
            f = den > 1e-6f ? (v - trail.fOffSpeed) / den : 0.0f;
            if (f < 0.1f)
                continue;
        }
        float alphaPrev = 0.0f;
        for (const auto* pNode = trail.lstPoints.GetHead(); pNode != pTail; pNode = pNode->pNext) {
            const WAVE_TRAIL::POINT& p = pNode->value;
            const WAVE_TRAIL::POINT& q = pNode->pNext->value;
            if (p.vcPos.x == q.vcPos.x && p.vcPos.y == q.vcPos.y)
                continue;
            const float d0 = EyeDistance(p.vcPos), d1 = EyeDistance(q.vcPos);
            // One end out of range is enough to drop the segment here, whereas a foam strip goes
            // only when both ends are.
            if (d0 > R || d1 > R)
                continue;
            // Compares squares: an end beyond about 0.71 of R makes the segment outer, and it then
            // gets no height pass.
            const bool bOuter = d0 * d0 > R * R * 0.5f || d1 * d1 > R * R * 0.5f;
            // The last point repeats the opacity before it, so the ribbon does not fade towards
            // its tail as a foam band does.
            const float alphaQ = pNode->pNext == pTail ? alphaPrev
                                                       : PointOpacity(m_fTime, q.fTime, trail.fLifeTime,
                                                                      Length(q.vcVelocity), trail.fLowerSpeed,
                                                                      trail.fUpperSpeed);
            const float alpha0 = f * alphaPrev, alpha1 = f * alphaQ;
            alphaPrev = alphaQ;
            const float a0 = AgeFraction(m_fTime, p.fTime, trail.fLifeTime);
            const float a1 = AgeFraction(m_fTime, q.fTime, trail.fLifeTime);
            const float2 P0 = p.vcPos - m_vcOrigin, P1 = q.vcPos - m_vcOrigin;
            const float2 o0 = seapatchpasses::SideOffset(p.vcVelocity, trail.fWidth * 0.5f);
            const float2 o1 = seapatchpasses::SideOffset(q.vcVelocity, trail.fWidth * 0.5f);
            // The half on the offsets' far side runs u 0..1 outwards, the
            // other -1..0 towards the centre line.
            struct Half {
                std::array<float2, 4> world;
                std::array<float2, 4> tex;
                float u0, u1;
            };
            const Half halves[2] = {
                {{P0, P1, P1 - o1, P0 - o0}, {float2(0, a0), float2(0, a1), float2(1, a1), float2(1, a0)}, 0, 1},
                {{P0 + o0, P1 + o1, P1, P0}, {float2(-1, a0), float2(-1, a1), float2(0, a1), float2(0, a0)}, -1, 0}};
            // Each half has its own patch, so one that covers no cell does not take the other with
            // it.
            for (const Half& half : halves) {
                SEA_PATCH* pPatch = AddPatch(half.world);
                if (!pPatch)
                    continue;
                pPatch->dwFlags = SEA_PATCH::kBumpPass;
                SEA_PATCH_PASS& pass = pPatch->passes[0];
                pass.pMaterial = m_materials.pPaths;
                pass.aTextures.Add(trail.pTexture);
                // Sliced by offset below: elements 6 to 9 form one range of two ages and two u
                // limits, and element 10 is the slope.
                const float v0[] = {alpha0, alpha1, p.vcPos.x, p.vcPos.y, q.vcPos.x, q.vcPos.y,
                                    a1,     a0,     half.u0,   half.u1,   trail.fSlopeAmplitude};
                AddPassValue(pass, "SS_ALPHA0", v0, 1);
                AddPassValue(pass, "SS_ALPHA1", v0 + 1, 1);
                AddPassValue(pass, "SS_POS0", v0 + 2, 2);
                AddPassValue(pass, "SS_POS1", v0 + 4, 2);
                AddPassValue(pass, "SS_TEXCOORD_RANGE", v0 + 6, 4);
                AddPassValue(pass, "SS_NORMAL_POWER", v0 + 10, 1);
                const auto& w = half.world;
                const auto& t = half.tex;
                // Leads from the half's sea-plane corners through the unit square to its texture
                // corners, so both arrays must list their corners in the same order.
                seapatchpasses::PutMatrix(
                    pass, "SS_TEXTURE_PROJ_MX",
                    InverseTimes(SquareToQuad(w[0], w[1], w[2], w[3]), SquareToQuad(t[0], t[1], t[2], t[3])));
                AddPassValue(pass, "SS_TANGENT0", &o0.x, 2);
                AddPassValue(pass, "SS_TANGENT1", &o1.x, 2);
                if (!bOuter) {
                    // Comes last so that the height pass takes over the finished bump values; the
                    // amplitude added next goes to the height pass alone.
                    AddHeightPass(*pPatch, m_materials.pWaveHeights);
                    AddPassValue(pPatch->passes[1], "SS_PATH_AMP", &trail.fHeightAmplitude, 1);
                }
            }
        }
    }
}

void SeaPatchPasses::AddDrops(const ARRAY<WaveSource>& sources)
{
    const float H = m_look.fHeightFadeDist.y;
    // Never less than H, so a drop near enough for a height pass is not dropped by the range test.
    const float R = std::max(H, std::min(m_camera.GetFarDistance(), m_look.fFarBumpDist.y));
    const float2 eye = float2(m_vcEye.x, m_vcEye.z) - m_vcOrigin;
    for (const WaveSource& src : sources) {
        const float2 c = float2(src.x, src.z) - m_vcOrigin;
        const float r = src.fRadius;
        float d = Length(eye - c);
        // Measures to the ring's edge from outside: radius 10 at distance 25 leaves 15. An eye
        // within the radius keeps its distance to the centre, which avoids a negative result.
        if (d > r)
            d -= r;
        if (d > R)
            continue;
        const float2 east(c.x + r, c.y), west(c.x - r, c.y), north(c.x, c.y + r), south(c.x, c.y - r);
        // Round the diamond, so that the outline is a simple polygon.
        SEA_PATCH* pPatch = AddPatch({east, north, west, south});
        if (!pPatch)
            continue;
        pPatch->dwFlags = SEA_PATCH::kBumpPass;
        SEA_PATCH_PASS& pass = pPatch->passes[0];
        pass.pMaterial = m_materials.pDrops;
        pass.aTextures.Add(RefPtr<API3DBaseTexture>(src.pTexture));
        const float data[6] = {src.x, src.z, r, src.fAmplitude, src.fNormal, src.t};
        AddPassValue(pass, "SS_DROP_DATA", data, 6);
        // The unit square goes round the drop's diamond from the west
        // point: (0, 0) west, (1, 0) south, (1, 1) east, (0, 1) north. The
        // drop effects turn that back into the drop's bounding square.
        seapatchpasses::PutMatrix(pass, "SS_TEXTURE_PROJ_MX",
                                  InverseTimes(SquareToQuad(north, west, south, east), float3x3::Identity()));
        if (d < H)
            AddHeightPass(*pPatch, m_materials.pDropHeights);
    }
}

// Projects the square from -1 to 1 through each item's matrix onto the sea plane and makes a
// surface patch of the result.
void SeaPatchPasses::AddProjectedEffects(const ARRAY<WaterRenderItem>& items)
{
    for (const WaterRenderItem& item : items) {
        std::array<float2, 4> c;
        const float st[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (uint32_t i = 0; i < 4; ++i) {
            const float (&m)[4][4] = item.mWorld.m;
            const float s = st[i][0], t = st[i][1];
            // The corner is a row vector (s, t, 0, 1), so row 2 of the matrix drops out. The
            // height is not computed, since a patch needs only x and z, and w is kept for the
            // perspective division.
            const float x = s * m[0][0] + t * m[1][0] + m[3][0];
            const float z = s * m[0][2] + t * m[1][2] + m[3][2];
            const float w = s * m[0][3] + t * m[1][3] + m[3][3];
            c[i] = float2(x, z) * SafeReciprocal(w) - m_vcOrigin;
        }
        SEA_PATCH* pPatch = AddPatch(c);
        if (!pPatch)
            continue;
        pPatch->dwFlags = SEA_PATCH::kSurfacePass;
        SEA_PATCH_PASS& pass = pPatch->passes[2];
        pass.pMaterial = item.pSeaMaterial;
        pass.aTextures = item.aTextures;
        // The corners were made in zigzag order, so the last two are swapped to run round the
        // outline.
        seapatchpasses::PutMatrix(pass, "SS_TEXTURE_PROJ_MX",
                                  InverseTimes(SquareToQuad(c[0], c[1], c[3], c[2]), float3x3::Identity()));
        AddPassValue(pass, "SS_COLOR", &item.vcColor.x, 4);
    }
}
