/*
 * Feeds per-draw values into effect parameters through one static provider object per semantic.
 * Bind looks for the provider's parameter in a technique and records a binding, with a limit where
 * the effect declares one; Apply later packs the values into a flat float block and uploads it.
 * The lights, holes and skin matrices come from the caller's SemanticValues, whereas the world
 * matrix, its inverse and the back-buffer texture come from state or callbacks kept here. That
 * state has to be set before the Apply that should see it.
 */
#include "render/ShaderConstantProviders.h"

#include "render/API3DEffect.h"
#include "render/API3DResource.h"
#include "render/SemanticValues.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kMaxLights = 8;
constexpr uint32_t kHoles = 8;

// These three pointers are constant-initialised, so a static initialiser elsewhere can register a
// source early without its value being overwritten later.
API3DSemanticSpotLights::ScatteringSource s_pfnScattering = nullptr;
API3DSemanticBackBufTexture::TextureSource s_pfnBackBuffer = nullptr;
FrameSignal<void()>* s_pBeginFrame = nullptr;

// The inverse is computed on demand; bInverseValid says whether it belongs to the current matrix,
// so whatever changes the matrix must clear it.
struct WorldTransformState {
    float4x3 matrix = float4x3::Identity();
    bool bSet = false;
    float4x3 inverse = float4x3::Identity();
    bool bInverseValid = false;
};

WorldTransformState& World()
{
    // A function-local static is built on the first call, which lets other static initialisers set
    // the world matrix before this file's own objects exist.
    static WorldTransformState s_state;
    return s_state;
}

// Divides by the magnitude, keeping the sign; tiny magnitudes count as 1e-20.
float GuardedReciprocal(float value)
{
    // Zero gives zero instead of a huge number, so a matrix with determinant 0 gets an all-zero
    // inverse rather than infinities. A value of -4 gives -0.25, and 1e-25 gives 1e20.
    if (value == 0.0f)
        return 0.0f;
    const float magnitude = std::max(std::fabs(value), 1e-20f);
    return (value < 0 ? -1.0f : 1.0f) / magnitude;
}

float3 Normalised(const float3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The floor avoids a division by zero: a zero vector stays zero instead of turning into NaNs.
    const float s = 1.0f / (length > 1e-20f ? length : 1e-20f);
    return {v.x * s, v.y * s, v.z * s};
}


void SetCount(API3DEffect& effect, const char* pszName, int32_t value)
{
    effect.SetIntArrayByName(pszName, &value, 1);
}

// The lights a draw uploads: those given, up to the technique's limit and the
// block size; the effect is told how many.
template <class Light>
uint32_t PublishLightCount(API3DEffect& effect, const char* pszCount, const ARRAY<Light>* pLights, uint32_t limit)
{
    // Ten lights with a limit of 6 publish 6, and a null array publishes 0. The count is sent even
    // then, so that a draw without lights doesn't inherit the previous draw's number.
    const uint32_t n = std::min(pLights ? pLights->GetSize() : 0u, std::min(limit, kMaxLights));
    SetCount(effect, pszCount, int32_t(n));
    return n;
}

// Which halves of the eight-light block hold lights.
void PublishLightHalves(API3DEffect& effect, const char* pszFirstHalf, const char* pszSecondHalf, uint32_t n)
{
    // Three lights set 1 and 0, five set 1 and 1. The second flag turns on only at the fifth
    // light.
    SetCount(effect, pszFirstHalf, n > 0 ? 1 : 0);
    SetCount(effect, pszSecondHalf, n > 4 ? 1 : 0);
}

// The limit a technique gets: the effect's own value of its count parameter.
bool BindWithLimit(API3DSemantic& provider, API3DEffect& effect, TechniqueRecord& record, const char* pszLimit)
{
    // A technique that doesn't use the provider's parameter gets no binding. The same holds when
    // the limit is missing, unreadable or not positive.
    const API3DHANDLE h = API3DEffect::GetUsedParameterByName(effect, provider.m_sName, record.m_hTechnique);
    if (!h.IsValid())
        return false;
    int32_t limit = 0;
    const API3DHANDLE hLimit = effect.GetParameterByName(pszLimit, API3DHANDLE::None());
    if (!hLimit.IsValid() || !effect.GetInt(hLimit, limit) || limit <= 0)
        return false;
    // The limit travels with the binding because the light providers' Apply writes each draw's
    // count into the very parameter it was read from.
    API3DEffect::AddDrawBinding(record, &provider, h, 0, uint32_t(limit));
    return true;
}

} // namespace

API3DSemanticPointLights::API3DSemanticPointLights() { m_sName = "point_lights"; }

bool API3DSemanticPointLights::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    return BindWithLimit(*this, effect, record, "point_lights_count");
}

void API3DSemanticPointLights::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t,
                                     uint32_t limit)
{
    const ARRAY<API3DPOINTLIGHT>* pLights = pValues ? pValues->pPointLights : nullptr;
    const uint32_t n = PublishLightCount(effect, "point_lights_count", pLights, limit);
    if (limit == 0)
        return;
    // Floats 0 to 31 hold positions, 32 to 63 colours and 64 to 71 the inverse squared ranges, 72
    // in all. Values are grouped by kind and not by light, and slots past n stay zero. A range of
    // 10 gives 0.01.
    float block[kMaxLights * 9] = {}; // eight positions, eight colours, eight attenuations
    for (uint32_t i = 0; i < n; ++i) {
        const API3DPOINTLIGHT& l = (*pLights)[i];
        float* position = block + i * 4;
        float* colour = block + 32 + i * 4;
        position[0] = l.Position[0];
        position[1] = l.Position[1];
        position[2] = l.Position[2];
        position[3] = 1.0f;
        std::copy(l.Color, l.Color + 4, colour);
        // A light of no range reaches nothing (rather than everything).
        block[64 + i] = 1.0f / std::max(l.Range * l.Range, 1e-20f);
    }
    PublishLightHalves(effect, "point_lights_count_4", "point_lights_count_8", n);
    effect.SetValue(h, block, kMaxLights * 9, 0, -1);
}

API3DSemanticSpotLights::API3DSemanticSpotLights() { m_sName = "spot_lights"; }

void API3DSemanticSpotLights::SetScatteringSource(ScatteringSource pfn) { s_pfnScattering = pfn; }

bool API3DSemanticSpotLights::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    return BindWithLimit(*this, effect, record, "spot_lights_count");
}

void API3DSemanticSpotLights::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t,
                                    uint32_t limit)
{
    const ARRAY<API3DSPOTLIGHT>* pLights = pValues ? pValues->pSpotLights : nullptr;
    const uint32_t n = PublishLightCount(effect, "spot_lights_count", pLights, limit);
    if (limit == 0)
        return;
    // Each row set holds one float4 per light, grouped by row and not by light: all A rows come
    // first, then B, C and D.
    float rows[4][kMaxLights][4] = {};  // A, B, C, D
    // 52 floats: scattering in 0 to 3, negated inverse ranges in 4 to 11, the colours' fourth
    // component in 12 to 19, and a copy of the D rows from 20 on. The size passed to the upload
    // has to follow this layout.
    float common[4 + kMaxLights * 2 + kMaxLights * 4] = {};
    const float4 scattering = s_pfnScattering ? s_pfnScattering() : float4{};
    common[0] = scattering.x;
    common[1] = scattering.y;
    common[2] = scattering.z;
    common[3] = scattering.w;
    for (uint32_t i = 0; i < n; ++i) {
        const API3DSPOTLIGHT& l = (*pLights)[i];
        const float3 p{l.Position[0], l.Position[1], l.Position[2]};
        const float3 d = Normalised({l.Direction[0], l.Direction[1], l.Direction[2]});
        // The vector is perpendicular to d by construction, since its dot product with d cancels
        // to zero. For d = (0, 0, 1) it is (0, -1, 0), and the cross product below then gives v =
        // (1, 0, 0).
        const float3 u = Normalised({d.y * d.y - d.x * d.z, -d.z * d.z - d.x * d.y, d.x * d.x + d.y * d.z});
        const float3 v = Cross(d, u);
        // The scale makes the sideways distance equal the depth at angle Phi from the axis. At 45
        // degrees k is 1, so a point one unit along d and one unit along v gets 1 from both the B
        // and the D row.
        const float k = GuardedReciprocal(std::tan(l.Phi * 3.14159265358979f / 180.0f));
        const float a[4] = {p.x, p.y, p.z, 1.0f};
        // The fourth component moves the origin to the light: the row's dot product with (P, 1)
        // equals k times (P - p) along v. The C and D rows work alike.
        const float b[4] = {k * v.x, k * v.y, k * v.z, -k * Dot(p, v)};
        const float c[4] = {k * u.x, k * u.y, k * u.z, -k * Dot(p, u)};
        const float dd[4] = {d.x, d.y, d.z, -Dot(p, d)};
        std::copy(a, a + 4, rows[0][i]);
        std::copy(b, b + 4, rows[1][i]);
        std::copy(c, c + 4, rows[2][i]);
        std::copy(dd, dd + 4, rows[3][i]);
        // Multiplied by the depth along the axis this reaches -1 at the light's range. The floor
        // keeps a zero range from dividing by zero.
        common[4 + i] = -1.0f / std::max(l.Range, 1e-20f);
        common[4 + kMaxLights + i] = l.Color[3];
    }
    std::copy(&rows[3][0][0], &rows[3][0][0] + kMaxLights * 4, common + 4 + kMaxLights * 2);
    effect.SetValueByName("spot_lights_common", common, 52);
    PublishLightHalves(effect, "spot_lights_count_4", "spot_lights_count_8", n);
    effect.SetValue(h, &rows[0][0][0], 128, 0, -1);
}

API3DSemanticHoles::API3DSemanticHoles() { m_sName = "object_holes"; }

void API3DSemanticHoles::Apply(API3DEffect& effect, API3DHANDLE, const SemanticValues* pValues, uint32_t, uint32_t)
{
    int32_t count = 0;
    if (pValues && pValues->pHoles) {
        float positions[kHoles * 3] = {};
        float radii[kHoles] = {};
        for (uint32_t i = 0; i < kHoles; ++i) {
            const float4& hole = pValues->pHoles[i];
            // Holes with a radius of 0.01 or less are left out. The others keep their slot number,
            // and skipped slots upload as zeros.
            if (hole.w > 0.01f) {
                positions[i * 3] = hole.x;
                positions[i * 3 + 1] = hole.y;
                positions[i * 3 + 2] = hole.z;
                radii[i] = hole.w;
                ++count;
            }
        }
        effect.SetValueByName("object_holes_pos", positions, kHoles * 3);
        effect.SetValueByName("object_holes_rad", radii, kHoles);
    }
    // Sent without hole data too: the count drops to 0 while the position and radius arrays are
    // left as they were.
    SetCount(effect, "object_holes", count);
}

API3DSemanticSkinTransforms::API3DSemanticSkinTransforms() { m_sName = "SkinTransforms"; }

bool API3DSemanticSkinTransforms::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    return BindWithLimit(*this, effect, record, "dwMaxSkinTransforms");
}

void API3DSemanticSkinTransforms::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t,
                                        uint32_t limit)
{
    ARRAY<float4x3>* pMatrices = pValues ? pValues->pSkinTransforms : nullptr;
    if (!pMatrices)
        return;
    const uint32_t had = pMatrices->GetSize();
    // Fills up the caller's own array with identity matrices, so its size changes for later users
    // as well. With 20 matrices and a limit of 50, 30 are added and 600 floats uploaded.
    if (had < limit) {
        pMatrices->SetSize(limit, true);
        for (uint32_t i = had; i < limit; ++i)
            (*pMatrices)[i] = float4x3::Identity();
    }
    if (pMatrices->GetSize())
        effect.SetValue(h, (*pMatrices)[0].Data(), pMatrices->GetSize() * 12, 0, -1);
}

template <class T>
void API3DSemanticTransform<T>::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t, uint32_t)
{
    // The source is called at each Apply, so the upload has the matrix of that moment; for
    // "mxInvWorld" this call is what computes a stale inverse.
    effect.SetValue(h, m_pfnSource().Data(), 12, 0, -1);
}
// The member's body is visible only in this file, so a transform of another type needs its own
// instantiation here.
template class API3DSemanticTransform<float4x3>;

API3DSemanticBackBufTexture::API3DSemanticBackBufTexture() { m_sName = "BACK_BUF_TEX"; }

void API3DSemanticBackBufTexture::SetTextureSource(TextureSource pfn) { s_pfnBackBuffer = pfn; }
void API3DSemanticBackBufTexture::SetBeginFrameSignal(FrameSignal<void()>* pSignal) { s_pBeginFrame = pSignal; }
FrameSignal<void()>* API3DSemanticBackBufTexture::GetBeginFrameSignal() { return s_pBeginFrame; }

bool API3DSemanticBackBufTexture::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    const API3DHANDLE h = API3DEffect::GetUsedParameterByName(effect, m_sName, record.m_hTechnique);
    if (!h.IsValid())
        return false;
    // Bound to the begin list instead of the draw list, with no limit, as the texture comes from a
    // callback and not from a draw's values.
    API3DEffect::AddBeginBinding(record, this, h, 0, 0);
    ConnectBeginFrame();
    return true;
}

// A destroyed signal drops its slots, so a later graphics API (a device made
// anew, the next test) gets connected again on its first bind.
void API3DSemanticBackBufTexture::ConnectBeginFrame()
{
    // Both tests are needed: the connection alone can't tell that another signal was registered,
    // and the pointer alone can't tell that a signal was destroyed and a new one made at the same
    // address.
    m_bConnected = m_BeginFrame.connected() && m_pConnectedSignal == s_pBeginFrame;
    if (m_bConnected || !s_pBeginFrame)
        return;
    // Dropping the old connection first keeps a signal that is still alive from marking the
    // texture dirty as well.
    m_BeginFrame.disconnect();
    m_BeginFrame = s_pBeginFrame->connect([this] { m_bDirty = true; });
    m_pConnectedSignal = s_pBeginFrame;
    m_bConnected = true;
}

void API3DSemanticBackBufTexture::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t,
                                        uint32_t)
{
    // The flag starts true and is raised again by each begin-frame signal, so further calls within
    // a frame return early.
    if (!m_bDirty)
        return;
    m_bDirty = false;
    effect.SetTextureParameter(h, s_pfnBackBuffer ? s_pfnBackBuffer() : nullptr);
}

void SetWorldTransform(const float4x3& matrix)
{
    WorldTransformState& w = World();
    if (w.bSet) {
        bool same = true;
        // The tolerance is so small that this is nearly an exact comparison. An unchanged matrix
        // returns early and keeps its computed inverse; a NaN never compares as the same, so it is
        // stored.
        for (int i = 11; i >= 0 && same; --i)
            same = std::fabs(matrix.Data()[i] - w.matrix.Data()[i]) < 1e-20f;
        if (same)
            return;
    }
    w.matrix = matrix;
    w.bSet = true;
    w.bInverseValid = false;
}

const float4x3& GetWorldTransform()
{
    WorldTransformState& w = World();
    if (!w.bSet)
        w.matrix = float4x3::Identity();
    return w.matrix;
}

const float4x3& GetInverseWorldTransform()
{
    WorldTransformState& w = World();
    if (w.bInverseValid)
        return w.inverse;
    // Reading through GetWorldTransform matters after a reset, as it puts the identity in place of
    // the old matrix.
    const float(&m)[4][3] = GetWorldTransform().m;
    const float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
                h = m[2][1], i = m[2][2];
    // The 3x3 part is inverted by cofactors over the determinant. A scale of 2 has determinant 8,
    // and each diagonal term becomes 4 / 8 = 0.5.
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const float s = GuardedReciprocal(det);
    float4x3& r = w.inverse;
    r.m[0][0] = (e * i - f * h) * s;
    r.m[0][1] = (c * h - b * i) * s;
    r.m[0][2] = (b * f - c * e) * s;
    r.m[1][0] = (f * g - d * i) * s;
    r.m[1][1] = (a * i - c * g) * s;
    r.m[1][2] = (c * d - a * f) * s;
    r.m[2][0] = (d * h - e * g) * s;
    r.m[2][1] = (b * g - a * h) * s;
    r.m[2][2] = (a * e - b * d) * s;
    // Points are row vectors, so the inverse translation is the negated one times the inverted 3x3
    // part, which must be complete by now. With scale 2 and translation (4, 0, 0) the x term is
    // -(4 * 0.5) = -2.
    const float tx = m[3][0], ty = m[3][1], tz = m[3][2];
    for (int col = 0; col < 3; ++col)
        r.m[3][col] = -(tx * r.m[0][col] + ty * r.m[1][col] + tz * r.m[2][col]);
    w.bInverseValid = true;
    return w.inverse;
}

void ResetWorldTransform()
{
    // The old matrix stays in memory until the next read replaces it, so both flags must fall
    // together or the old inverse would still be returned.
    World().bSet = false;
    World().bInverseValid = false;
}

bool IsInverseWorldTransformValid() { return World().bInverseValid; }

namespace {

// Built in this order at start-up and destroyed in reverse at exit.
API3DSemanticPointLights s_PointLights;
API3DSemanticSpotLights s_SpotLights;
API3DSemanticHoles s_Holes;
API3DSemanticSkinTransforms s_SkinTransforms;
// Only the function's address is stored here; the matrix itself is first read in Apply.
API3DSemanticTransform<float4x3> s_WorldTransform("mxWorld", &GetWorldTransform);
API3DSemanticTransform<float4x3> s_InvWorldTransform("mxInvWorld", &GetInverseWorldTransform);
API3DSemanticBackBufTexture s_BackBufTexture;

} // namespace

void EnsureShaderConstantProviders() {}
