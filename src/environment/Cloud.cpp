/*
 * Builds, lights, moves and sorts one cloud of camera-facing particles whose quads live in a range
 * of the layer's shared buffers. Build places the particles, derives bounds and colours, computes
 * the light at their corners and writes vertices and indices in that order, as each step reads the
 * results of earlier ones. Update then drifts the cloud with the wind and wraps it around the
 * layer, and CullAndSort orders the particles anew when the cloud comes into view. Positions in
 * matrices and boxes are relative to the frame's origin, while vcPosition is absolute.
 */
#include "environment/Cloud.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "environment/CloudObject.h"
#include "platform/os/Random.h"
#include "render/CAPID3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cloud {

// A plain lock of a range: the rest of the shared buffer stays as it is.
constexpr uint32_t kLockRange = 0x2000000;
// Corners run left to right, then bottom to top. WriteIndices relies on this order: corners 1 and
// 2 are the shared diagonal.
constexpr float kCornerX[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
constexpr float kCornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
constexpr float kBaseU[4] = {0.0f, 0.5f, 0.0f, 0.5f};
constexpr float kBaseV[4] = {0.0f, 0.0f, 0.5f, 0.5f};
// The volume of a sphere over the cube of its radius, inverted: 3 / 4 pi.
constexpr float kSphereVolume = 0.238732f;

float RandomUnit()
{
    // Both ends can be reached: 0 gives 0 and 32767 gives exactly 1.
    return float(os::Random::Next()) / 32767.0f;
}

// Heaps values towards the middle: min(1, sqrt(-0.2 ln |u|)) for u in -1..1.
float Heap()
{
    const float u = 1.0f - 2.0f * RandomUnit();
    // The small addend keeps the logarithm finite at u = 0, where the root of about 2.76 is then
    // cut to 1. For u = 0.5 the result is about 0.37.
    const float l = -0.2f * std::log(std::fabs(u) + 0.000001f);
    // |u| = 1 makes the logarithm a hair above 0: no root of a negative.
    return std::min(1.0f, std::sqrt(std::max(l, 0.0f)));
}

float3 Transform(const float4x3& m, const float3& p)
{
    // Row vector convention: each coordinate scales its row, and the translation is added last.
    return m.Row(0) * p.x + m.Row(1) * p.y + m.Row(2) * p.z + m.Translation();
}

} // namespace cloud

// ---- the shadow description -------------------------------------------------

void CLOUDSHADOWINFO::GetNumbers(float (&afOut)[7]) const noexcept
{
    const float values[7] = {x, height, z, width, one, depth, rotation};
    std::copy(std::begin(values), std::end(values), afOut);
}

bool CLOUDSHADOWINFO::SameNumbers(const CLOUDSHADOWINFO& other) const noexcept
{
    // Exact comparison of the seven numbers; pTexture is not part of it, so two shadows differing
    // only in texture count as the same here.
    return x == other.x && height == other.height && z == other.z && width == other.width && one == other.one &&
           depth == other.depth && rotation == other.rotation;
}

// ---- the cloud ----------------------------------------------------------------

void CLOUD::StartSortClock()
{
    // Each cloud draws its own period between 100 and 150, which spreads the sorting of a layer's
    // clouds over time.
    fSortPeriod = 100.0f + 50.0f * cloud::RandomUnit();
    // The first visible frame sorts. A millionth of a second past the period
    // is lost in a float of some hundred seconds: a whole second is not.
    fLastSortTime = CurrentFrame().fRealTime - fSortPeriod - 1.0f;
}

float CLOUD::ComputeSizeFactor(const CCloudObject& layer) const
{
    const float3& S = layer.scale;
    const float n = float(std::max(nParticles, 1u));
    // Shares the cloud's volume equally among the particles; the cube root below is then the
    // radius of a sphere of that share. A volume of 1000 over 100 particles gives 2.387 and a
    // radius of about 1.34, before particle_scale. The count is at least 1 to avoid a division by
    // zero.
    const float v = S.x * S.y * S.z * vcScale.x * vcScale.y * vcScale.z * cloud::kSphereVolume / n;
    return std::cbrt(v) * layer.particle_scale;
}

void CLOUD::Build(CCloudObject& layer)
{
    // Between 0.5 and 1, so the half extents in vcScale are a quarter to a half of the layer's
    // bounding size.
    const float f = (cloud::RandomUnit() + 1.0f) * 0.5f;
    vcScale = layer.cloud_bounding * 0.5f * f;
    const float s = ComputeSizeFactor(layer);
    vcSizeFactor = float2(s, s);
    const float3& origin = CurrentFrame().vcOrigin;
    // vcPosition is a point on the ground plane: its y is the world's z, and the height comes from
    // the layer. The matrix is needed before the bounds and the lighting, which both read it.
    mxWorld = float4x3({vcScale.x, 0, 0}, {0, vcScale.y, 0}, {0, 0, vcScale.z},
                       {vcPosition.x - origin.x, layer.height, vcPosition.y - origin.z});
    dwFirstVertex = layer.GetNextVertex();
    dwFirstIndex = layer.GetNextIndex();
    // Places the particles inside localBox as it stood before; the next call replaces that box
    // with the bounds of what was placed.
    PlaceParticles();
    UpdateBoundsAndColours();
    ComputeLighting(layer.GetLightPoint());
    FillVertices(layer);
    // The particles in their own order until the first sort.
    for (CLOUDPARTICLE& p : m_aParticles)
        p.fDepth = 0.0f;
    // With equal depths the stable sort keeps the order of placement.
    WriteIndices(layer);
    // Reserves room for nParticles, even if PlaceParticles ended with fewer, and moves the layer's
    // counters past this cloud's range.
    layer.AdvanceCounters(4 * nParticles, 6 * nParticles);
    worldBox = TransformAABB(localBox, mxWorld);
    Update(layer, false);
    // Counts as hidden, so that the first frame in view passes through the sort test in
    // CullAndSort.
    bVisible = false;
}

float3 CLOUD::DrawCandidate() const
{
    const float3 ext = localBox.Size();
    const float3& lo = localBox.m_vcMin;
    const float a1 = cloud::RandomUnit();
    const float g1 = cloud::Heap();
    // The product lies in -1..1 and is mapped to 0..1 of the box, crowding around the middle: a1 =
    // 0.25 and g1 = 0.4 give 0.2 and so 0.6 of the depth.
    const float z = ((1.0f - 2.0f * a1) * g1 + 1.0f) * 0.5f * std::fabs(ext.z) + lo.z;
    const float a2 = cloud::RandomUnit();
    const float g2 = cloud::Heap();
    // The absolute value folds the distribution at the floor, so particles crowd at the bottom and
    // thin out upwards: the same 0.2 lands at a fifth of the height.
    const float y = std::fabs(ext.y) * std::fabs((1.0f - 2.0f * a2) * g2) + lo.y;
    const float a3 = cloud::RandomUnit();
    const float g3 = cloud::Heap();
    const float x = ((1.0f - 2.0f * a3) * g3 + 1.0f) * 0.5f * std::fabs(ext.x) + lo.x;
    return {x, y, z};
}

float CLOUD::BottomWeight(float y, float fFloor) const
{
    const float half = localBox.Size().y * 0.5f;
    // The weight is 0 from the middle of the box upwards. Below, it is the height above the floor
    // over half the box height, but at least fFloor: in a box from 0 to 10, y = 2 gives 0.4 and y
    // = 6 gives 0.
    if (y >= localBox.m_vcMin.y + half)
        return 0.0f;
    return std::max(fFloor, std::fabs(y - localBox.m_vcMin.y) * SafeReciprocal(std::fabs(half)));
}

void CLOUD::PlaceParticles()
{
    const uint32_t n = nParticles;
    fLargestRadius = 0.0f;
    m_aSpheres.SetSize(0);
    m_aSpheres.Reserve(n);
    nSpheres = std::min(n, kMaxSeedSpheres);
    // The seeds are taken without any test; the fill below needs existing spheres to measure a
    // candidate against.
    while (m_aSpheres.GetSize() < nSpheres) {
        const float3 c = DrawCandidate();
        m_aSpheres.Add(float4(c.x, c.y, c.z, fMinRadius + (fMaxRadius - fMinRadius) * cloud::RandomUnit()));
    }
    const float V = Length(localBox.Size()) / float(std::max(n, 1u));
    // Candidates can be refused without end, so the fill stops at a number of draws or of sphere
    // tests, whichever comes first. The cloud may then have fewer than n particles.
    const uint64_t nDrawLimit = uint64_t(n) * kFillDrawsPerParticle;
    uint64_t nTests = 0;
    for (uint64_t nDraws = 0; m_aSpheres.GetSize() < n && nDraws < nDrawLimit && nTests < kFillSphereTests; ++nDraws) {
        nTests += m_aSpheres.GetSize();
        const float3 c = DrawCandidate();
        float D = 0.0f;
        for (const float4& s : m_aSpheres) {
            const float3 d = float3(s.x, s.y, s.z) - c;
            // Each sphere adds its radius, in full up to a squared distance of V and falling with
            // the squared distance beyond.
            D += s.w / std::max(LengthSq(d) * SafeReciprocal(V), 1.0f);
        }
        // Keeps candidates where the density is neither too thin nor too crowded; the negated form
        // refuses NaN as well.
        if (!(D > fMinRadius && D < 2.0f * fMaxRadius))
            continue;
        // As D is below 2 * fMaxRadius, the factor stays below 1. A random radius of 2 with D = 3
        // and fMaxRadius = 3 becomes 1.
        const float radius = (std::fabs(fMaxRadius - fMinRadius) * cloud::RandomUnit() + fMinRadius) * D / fMaxRadius * 0.5f;
        // A new sphere must lie close to the centre of an existing one, within a tenth of the two
        // radii together, so the cloud grows outwards from its seeds.
        const bool bNear = std::any_of(m_aSpheres.begin(), m_aSpheres.end(), [&](const float4& s) {
            return Length(float3(s.x, s.y, s.z) - c) < 0.1f * (s.w + radius);
        });
        if (bNear)
            m_aSpheres.Add(float4(c.x, c.y, c.z, radius));
    }
    m_aParticles.SetSize(0);
    m_aParticles.Reserve(m_aSpheres.GetSize());
    for (uint32_t i = 0; i < m_aSpheres.GetSize(); ++i) {
        const float4& s = m_aSpheres[i];
        CLOUDPARTICLE& p = *m_aParticles.AddNew();
        p.position = float3(s.x, s.y, s.z);
        const float fSign = cloud::RandomUnit() > 0.5f ? 1.0f : -1.0f;
        // A magnitude between 0.5 and 1 with a random sign, so no particle has a spin near 0.
        p.fSpin = fSign * (0.5f + 0.5f * cloud::RandomUnit());
        fLargestRadius = std::max(fLargestRadius, s.w);
        p.size = float3(s.w, s.w, s.w);
        const float t = BottomWeight(s.y, 0.1f);
        p.initialColour = baseColour * (1.0f - t) + bottomColour * t;
        p.initialColour.w = s.w * fAlphaFactor;
        // Fixes the particle's place in the vertex range; FillVertices writes there and
        // WriteIndices points there, whatever the drawing order.
        p.wIndex = uint16_t(i);
    }
}

void CLOUD::UpdateBoundsAndColours()
{
    AABB box = AABB::Empty();
    for (const CLOUDPARTICLE& p : m_aParticles)
        box.AddPoint(p.position);
    // Without particles the box would stay the inverted empty one; a point at the origin replaces
    // it.
    if (m_aParticles.IsEmpty())
        box = AABB(float3(), float3());
    const float m = std::fabs(fLargestRadius * std::max(std::fabs(vcSizeFactor.x), std::fabs(vcSizeFactor.y)));
    for (int a = 0; a < 3; ++a) {
        // The margin m is in world units and the box in local ones, so it is divided by the scale
        // on the axis: a margin of 6 at a scale of 12 grows the box by 0.5 on both sides.
        const float grow = m * SafeReciprocal(std::fabs(mxWorld.m[a][a]));
        (&box.m_vcMin.x)[a] -= grow;
        (&box.m_vcMax.x)[a] += grow;
    }
    // Stored before the colours are computed, because BottomWeight reads it.
    localBox = box;
    for (CLOUDPARTICLE& p : m_aParticles) {
        const float t = BottomWeight(p.position.y, 0.0f);
        p.colour = baseColour * (1.0f - t) + bottomColour * t;
        p.colour.w = p.size.x * fAlphaFactor * baseColour.w;
    }
}

void CLOUD::ComputeLighting(const float3& vcLightPoint)
{
    const uint32_t n = m_aParticles.GetSize();
    // The other particles as plain arrays: the inner loop is branch-free and
    // vectorises. The product of the extinctions is the exponential of the
    // sum of their path lengths.
    std::vector<float> px(n), py(n), pz(n), r2(n);
    const float fScale = std::max(vcScale.x, vcScale.y);
    const float fFactor = std::max(vcSizeFactor.x, vcSizeFactor.y);
    for (uint32_t j = 0; j < n; ++j) {
        const CLOUDPARTICLE& p = m_aParticles[j];
        const float3 w = cloud::Transform(mxWorld, p.position);
        px[j] = w.x;
        py[j] = w.y;
        pz[j] = w.z;
        const float R = std::max(p.size.x, p.size.y) * fScale * fFactor;
        r2[j] = R * R;
    }
    const float k = fLightK * 0.000001f;
    const auto pathSum = [&](const float3& c, const float3& l, uint32_t first, uint32_t last) {
        float sum = 0.0f;
        for (uint32_t j = first; j < last; ++j) {
            const float dx = px[j] - c.x, dy = py[j] - c.y, dz = pz[j] - c.z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            const float dl = dx * l.x + dy * l.y + dz * l.z;
            // The point on the ray that lies in the plane through the sphere's centre square to
            // the line from the sample. Negative for spheres behind the sample, seen from the
            // light.
            const float t = d2 / dl;
            const float ex = l.x * t - dx, ey = l.y * t - dy, ez = l.z * t - dz;
            const float h2 = r2[j] - (ex * ex + ey * ey + ez * ez);
            // Only spheres ahead whose radius reaches the ray count. When dl is 0, t is infinite
            // or NaN; one of the comparisons then fails and the sphere adds nothing.
            const bool bHit = t > 0.0f && h2 >= 0.0f;
            // Adds half the length of the cut through the sphere: a centre exactly on the ray adds
            // the whole radius. The inner choice keeps negative values out of the root when both
            // sides are evaluated.
            sum += bHit ? std::sqrt(bHit ? h2 : 0.0f) : 0.0f;
        }
        return sum;
    };
    for (uint32_t i = 0; i < n; ++i) {
        CLOUDPARTICLE& p = m_aParticles[i];
        const float3 w(px[i], py[i], pz[i]);
        // Only the corner's first coordinate moves the sample: corners 0
        // and 2, and 1 and 3, light alike.
        for (uint32_t kCorner = 0; kCorner < 2; ++kCorner) {
            const float o = cloud::kCornerX[kCorner] * p.size.x * vcSizeFactor.x;
            const float3 c = w + float3(o, o, o);
            const float3 d = vcLightPoint - c;
            const float3 l = d * SafeReciprocal(Length(d));
            // Two ranges leave out particle i itself without a test in the inner loop. The work
            // grows with the square of the particle count.
            const float sum = pathSum(c, l, 0, i) + pathSum(c, l, i + 1, n);
            // Light falls exponentially with the matter in the way: no sphere gives 1, and sum * k
            // = 0.2 gives about 0.82.
            p.afLight[kCorner] = p.afLight[kCorner + 2] = std::exp(-sum * k);
        }
    }
}

void CLOUD::FillVertices(CCloudObject& layer)
{
    const uint32_t n = m_aParticles.GetSize();
    void* pData = nullptr;
    const RefPtr<API3DVertexBuffer>& pBuffer = layer.GetVertexBuffer();
    // Locks just this cloud's vertices; the offset and size are in bytes.
    if (g_pAPI3D && pBuffer && n > 0)
        g_pAPI3D->LockVertexBuffer(pBuffer, dwFirstVertex * uint32_t(sizeof(CLOUDVERTEX)),
                                   n * 4 * uint32_t(sizeof(CLOUDVERTEX)), &pData, cloud::kLockRange);
    auto* pOut = static_cast<unsigned char*>(pData);
    for (uint32_t i = 0; i < n; ++i) {
        const CLOUDPARTICLE& p = m_aParticles[i];
        // Drawn once per particle, outside the corner loop, so that the four corners agree on the
        // same offset of the texture coordinates.
        const uint32_t q = uint32_t(os::Random::Next()) & 3u;
        for (uint32_t k = 0; k < 4; ++k) {
            const float L = p.afLight[k];
            CLOUDVERTEX v;
            v.position = p.position;
            v.fSpin = p.fSpin;
            // Blends from the shadow colour at L = 0 to the particle's colour at L = 1; with L =
            // 0.25 a quarter is the particle's. The alpha sinks as L * fLightK grows.
            v.colour = float4(p.colour.x * L + shadowColour.x * (1.0f - L), p.colour.y * L + shadowColour.y * (1.0f - L),
                              p.colour.z * L + shadowColour.z * (1.0f - L), (1.0f - L * fLightK) * p.colour.w);
            v.uv = float2(cloud::kBaseU[k] + float(q & 1u), cloud::kBaseV[k] + (q >= 2 ? 1.0f : 0.0f));
            // The four vertices share the centre as their position, so the offset that spreads
            // them into a quad travels separately.
            v.corner = float2(cloud::kCornerX[k] * p.size.x * vcSizeFactor.x,
                              cloud::kCornerY[k] * p.size.y * vcSizeFactor.y);
            // Without a locked range only the copy is left out; the random numbers are drawn all
            // the same.
            if (pOut)
                std::memcpy(pOut + (size_t(p.wIndex) * 4 + k) * sizeof(CLOUDVERTEX), &v, sizeof v);
        }
    }
    if (pData)
        g_pAPI3D->UnlockVertexBuffer(pBuffer, &pData);
}

void CLOUD::Update(CCloudObject& layer, bool bRebuild)
{
    const float3& S = layer.scale;
    if (bRebuild) {
        mxWorld.SetRow(0, {S.x * vcScale.x, 0.0f, 0.0f});
        mxWorld.SetRow(1, {0.0f, S.y * vcScale.y, 0.0f});
        mxWorld.SetRow(2, {0.0f, 0.0f, S.z * vcScale.z});
        const float s = ComputeSizeFactor(layer);
        vcSizeFactor = float2(s, s);
        // Lighting is the costly step and runs only on request; otherwise the stored corner light
        // is used again.
        if (layer.IsRelightRequested()) {
            UpdateBoundsAndColours();
            ComputeLighting(layer.GetLightPoint());
        }
        // Needed on every rebuild, since the corner offsets contain the new size factor.
        FillVertices(layer);
    }
    const FrameValues& frame = CurrentFrame();
    // A pause stops only the wind; the wrap below still follows the eye. Without a root the cloud
    // drifts.
    if (!(frame.pRoot && frame.pRoot->Clock().bPaused))
        vcPosition += layer.hight_wind * frame.fStep;
    worldBox = TransformAABB(localBox, mxWorld);
    const float3& origin = frame.vcOrigin;
    const float3 eye = frame.pCamera ? frame.pCamera->GetEyePosition() - origin : float3();
    // Half of the cloud's width plus half of the layer's, so the cloud wraps only when its box has
    // wholly left the layer's extent around the eye.
    const float hx = (std::fabs(worldBox.Size().x) + layer.bounding.x) * 0.5f;
    const float rx = vcPosition.x - origin.x;
    // Distance is measured from the eye, but the new place from the origin. With both at 0 and hx
    // = 500, a cloud at 510 reappears at -500.
    if (hx < std::fabs(rx - eye.x))
        vcPosition.x = origin.x - Sign(rx) * hx;
    const float hz = (std::fabs(worldBox.Size().z) + layer.bounding.z) * 0.5f;
    const float rz = vcPosition.y - origin.z;
    if (hz < std::fabs(rz - eye.z))
        vcPosition.y = origin.z - Sign(rz) * hz;
    mxWorld.SetTranslation({vcPosition.x - origin.x, layer.height, vcPosition.y - origin.z});
}

bool CLOUD::CullAndSort(CCloudObject& layer, const ICamera& camera)
{
    // A negative result means the box is outside the view.
    if (camera.IsBoxVisibleRelative(worldBox, float4x3::Identity()) < 0) {
        bVisible = false;
        return false;
    }
    // Sorting happens only as the cloud comes into view and its period has passed, so the order
    // does not change while it is being watched.
    if (!bVisible) {
        bVisible = true;
        const float fNow = CurrentFrame().fRealTime;
        if (fNow - fLastSortTime > fSortPeriod) {
            fLastSortTime = fNow;
            // The eye is made relative to the origin to match mxWorld; SortParticles only sets the
            // depths, and WriteIndices does the ordering.
            SortParticles(camera.GetEyePosition() - CurrentFrame().vcOrigin);
            WriteIndices(layer);
        }
    }
    return true;
}

void CLOUD::SortParticles(const float3& vcEye)
{
    // The particles' own places through the cloud's matrix: the eye is
    // measured against where they are drawn.
    for (CLOUDPARTICLE& p : m_aParticles) {
        const float3 w = cloud::Transform(mxWorld, p.position);
        // Squared distance on the ground plane, without the height. It cannot be negative, which
        // SortByKeyDescending requires.
        p.fDepth = (vcEye.x - w.x) * (vcEye.x - w.x) + (vcEye.z - w.z) * (vcEye.z - w.z);
    }
}

void CLOUD::WriteIndices(CCloudObject& layer)
{
    const uint32_t n = m_aParticles.GetSize();
    std::vector<float>& keys = layer.SortKeys();
    std::vector<uint32_t>& order = layer.SortOrder();
    keys.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        keys[i] = m_aParticles[i].fDepth;
    // Farthest first, so that nearer particles blend over those behind them. The key and order
    // arrays belong to the layer and are overwritten by each cloud.
    SortByKeyDescending(keys.data(), n, order, layer.SortScratch());
    const RefPtr<API3DIndexBuffer>& pBuffer = layer.GetIndexBuffer();
    void* pData = nullptr;
    if (g_pAPI3D && pBuffer && n > 0)
        g_pAPI3D->LockIndexBuffer(pBuffer, dwFirstIndex * 2, n * 12, &pData, cloud::kLockRange);
    if (!pData)
        return;
    auto* pOut = static_cast<uint16_t*>(pData);
    for (uint32_t i = 0; i < n; ++i) {
        // Indices count from the cloud's own first vertex, not from the start of the shared
        // buffer.
        const uint32_t b = uint32_t(m_aParticles[order[i]].wIndex) * 4;
        const uint16_t six[6] = {uint16_t(b), uint16_t(b + 1), uint16_t(b + 2),
                                 uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3)};
        std::memcpy(pOut + size_t(i) * 6, six, sizeof six);
    }
    g_pAPI3D->UnlockIndexBuffer(pBuffer, &pData);
}

CLOUDSHADOWINFO CLOUD::GetShadowInfo(const CCloudObject& layer) const
{
    const float3& origin = CurrentFrame().vcOrigin;
    CLOUDSHADOWINFO info;
    info.x = vcPosition.x - origin.x;
    info.height = layer.height;
    info.z = vcPosition.y - origin.z;
    // Size on the ground in world units; absolute values keep it positive under a mirrored scale.
    info.width = std::fabs(mxWorld.m[0][0]) * std::fabs(localBox.Size().x);
    info.depth = std::fabs(mxWorld.m[2][2]) * std::fabs(localBox.Size().z);
    info.rotation = fRotation;
    info.pTexture = pShadowTexture;
    return info;
}

void SortByKeyDescending(const float* pKeys, uint32_t n, std::vector<uint32_t>& order, std::vector<uint32_t>& scratch)
{
    order.resize(n);
    scratch.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    // Non-negative floats order as their bits; the complement sorts them
    // largest first, and each byte pass keeps the order of equal bytes.
    const auto key = [pKeys](uint32_t i) {
        uint32_t bits;
        // Copying the bytes reads the float's bit pattern without breaking the aliasing rules.
        std::memcpy(&bits, &pKeys[i], 4);
        return ~bits;
    };
    uint32_t* pFrom = order.data();
    uint32_t* pTo = scratch.data();
    // Sorts by one byte per pass, lowest first, so the highest byte decides last. Keys 1, 4, 2 end
    // in the order 1, 2, 0.
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        // Counts are stored one place up, so that after the running sum counts[b] is the first
        // slot for byte b.
        uint32_t counts[257] = {};
        for (uint32_t i = 0; i < n; ++i)
            ++counts[((key(pFrom[i]) >> shift) & 0xFFu) + 1];
        for (uint32_t b = 0; b < 256; ++b)
            counts[b + 1] += counts[b];
        for (uint32_t i = 0; i < n; ++i)
            pTo[counts[(key(pFrom[i]) >> shift) & 0xFFu]++] = pFrom[i];
        std::swap(pFrom, pTo);
    }
    // Four passes leave the result where it started.
}
