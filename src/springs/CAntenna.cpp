/*
 * Simulates and draws a flexible rod as a tube of vertex rings, one ring for each particle of a
 * chain. LoadXml checks the segment counts, then builds particles, constraints, ring template and
 * strip indices, which stay fixed afterwards. ApplyForces sets the force on each particle, and
 * RebuildTube, run through ApplyLights, turns the particle positions into vertices and a bounding
 * box. AddToRenderCycle tests that box and hands the arrays to the camera. A refused description
 * leaves the arrays empty, and the later steps then return early.
 */
#include "springs/CAntenna.h"

#include "config/ICamera.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kAntennaTwoPi = 6.28319f;
constexpr uint32_t kAntennaMainPasses = 0xF;
constexpr uint32_t kAntennaTriangleStrip = 5;

// The half turn about unit axis d (the rotation of quaternion (d, 0)) of a
// point, then the translation.
float3 TubeHalfTurn(const float3& d, const float3& p, const float3& t)
{
    // Keeps the part of p along d and reverses the part across it, so d must have length 1. With d
    // = (0, 0, 1), the point (0.01, 0, 0.01) becomes (-0.01, 0, 0.01) before t is added.
    return d * (2.0f * Dot(d, p)) - p + t;
}

} // namespace

const char CAntenna::TYPEID[] = "CAntenna::TYPEID";

CAntenna::CAntenna() { m_pTypeId = TYPEID; }

CAntenna::~CAntenna() = default;

void CAntenna::Transfer(EdaxArchive& ar)
{
    CSpringObject::Transfer(ar);
    RecordField(ar, lengthwise_segments, "lengthwise_segments");
    RecordField(ar, radial_segments, "radial_segments");
    RecordField(ar, length, "length");
    RecordField(ar, wind_coefficient, "wind_coefficient");
    RecordField(ar, acceleration_coefficient, "acceleration_coefficient");
    RecordField(ar, particle_mass, "particle_mass");
    RecordField(ar, stiffness, "stiffness");
    RecordField(ar, texture, "texture");
    RecordField(ar, effect, "effect");
}

void CAntenna::ClearGeometry()
{
    m_ring.clear();
    m_indices.clear();
    m_vertices.clear();
    // Constraints hold addresses of particles, so the two arrays have to be emptied together.
    m_constraints.clear();
    m_particles.clear();
    m_boxLocal = AABB{};
    m_subset.m_pMaterial = nullptr;
    // A description loaded again must not pile up textures.
    m_subset.m_aTextures.SetSize(0);
}

bool CAntenna::CheckSegments() const
{
    const char* pszWhy = nullptr;
    // Widened to 64 bits so that neither the +1 nor the product below can wrap. Up to 65536
    // vertices pass: with 8 radial segments a ring has 9 points, so 7281 rings (65529 vertices)
    // are accepted and 7282 (65538) are refused.
    const uint64_t nRing = uint64_t(radial_segments) + 1;
    if (lengthwise_segments < 2)
        pszWhy = "fewer than 2 lengthwise segments";
    else if (radial_segments == 0)
        pszWhy = "no radial segments";
    else if (nRing * lengthwise_segments > uint64_t(std::numeric_limits<uint16_t>::max()) + 1)
        pszWhy = "more vertices than 16-bit indices reach";
    else if (!std::isfinite(length))
        pszWhy = "a length that is not a number";
    if (!pszWhy)
        return true;
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kLogSource, __LINE__, "Spring \"%s\" refused: %s (lengthwise %u, radial %u)",
                GetName().c_str(), pszWhy, lengthwise_segments, radial_segments);
    return false;
}

void CAntenna::LoadXml(XmlDocument& doc)
{
    ClearGeometry();
    CSpringObject::LoadXml(doc);
    if (!CheckSegments())
        return;
    LayParticles(1);
    const float fSegment = length / float(lengthwise_segments - 1);
    // The constraints take addresses inside m_particles, so the particles are laid first and the
    // vector must not be resized while constraints exist. There is one gap fewer than particles:
    // length 1 with 5 particles gives four gaps of 0.25.
    for (uint32_t k = 0; k + 1 < lengthwise_segments; ++k)
        m_constraints.push_back(SpringConstraint{&m_particles[k], &m_particles[k + 1], fSegment});
    BuildRing();
    BuildIndices();
    // RebuildTube does nothing unless the vertex array already has exactly ring size times
    // particle count entries.
    m_vertices.assign(size_t(radial_segments + 1) * lengthwise_segments, TubeVertex{});
    BindSubset();
    RebuildTube();
}

void CAntenna::LayParticles(int nAxis)
{
    const float fSegment = length / float(lengthwise_segments - 1);
    m_particles.resize(lengthwise_segments);
    for (uint32_t i = 0; i < lengthwise_segments; ++i) {
        float3 p{};
        (nAxis == 1 ? p.y : p.z) = float(i) * fSegment;
        m_particles[i] = SpringParticle{p, p, float3{}, 1};
    }
    // The foot is pinned; every other particle was created movable.
    m_particles.front().nMovable = 0;
}

void CAntenna::BuildRing()
{
    // One point more than there are segments: the last lies on the first but has u = 1 instead of
    // 0, so the texture closes without running backwards across the seam.
    m_ring.resize(radial_segments + 1);
    for (uint32_t r = 0; r <= radial_segments; ++r) {
        const float a = float(r) * kAntennaTwoPi / float(radial_segments);
        TubeRingPoint& point = m_ring[r];
        // Sine is used for both x and z, so the offset's length runs from 1 to about 1.414 (a
        // quarter turn gives (1, 0, 1)). That is why the normal is scaled separately and
        // RebuildTube measures the reach instead of assuming kTubeRadius.
        point.vcOffset = float3{std::sin(a), std::cos(a), std::sin(a)};
        point.vcNormal = point.vcOffset * SafeReciprocal(Length(point.vcOffset));
        point.fU = float(r) / float(radial_segments);
    }
}

void CAntenna::BuildIndices()
{
    const uint32_t nRing = radial_segments + 1;
    m_indices.clear();
    m_indices.reserve(size_t(2 * nRing + 1) * (lengthwise_segments - 1));
    // All bands form one strip, walked forwards and backwards in turn so that each band starts at
    // the vertex where the previous one ended. With 3 ring points, band 0 is 0 3 1 4 2 5 and band
    // 1 is 5 8 4 7 3 6.
    for (uint32_t s = 0; s + 1 < lengthwise_segments; ++s) {
        // The repeated index makes only triangles without area, but it shifts the next band by one
        // place. Strips alternate their winding, so this shift offsets the reversed direction and
        // all bands face the same way.
        if (s > 0)
            m_indices.push_back(m_indices.back());
        for (uint32_t k = 0; k < nRing; ++k) {
            const uint32_t j = s % 2 == 0 ? k : nRing - 1 - k;
            m_indices.push_back(uint16_t(s * nRing + j));
            m_indices.push_back(uint16_t((s + 1) * nRing + j));
        }
    }
}

void CAntenna::BindSubset()
{
    m_subset.m_sName = "Antenna";
    if (!g_pAPI3D)
        return;
    // Needs the graphics API; without it the subset has only its name, while the geometry is still
    // built.
    m_subset.m_pMaterial = g_pAPI3D->GetMaterial(effect, nullptr);
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->GetTexture(pTexture, texture, TextureLoadParams{});
    m_subset.m_aTextures.Add(pTexture);
}

StringA CAntenna::GetEditorCaption() const
{
    const auto dwAddress = static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
    if (GetName().IsEmpty())
        return FormatString("$unnamed [Antenna] (0x%x)", dwAddress);
    return FormatString("%s [Antenna] (0x%x)", GetName().c_str(), dwAddress);
}

bool CAntenna::ApplyForces()
{
    const size_t n = m_particles.size();
    if (n < 2)
        return true;
    const float3 common = -m_vcLocalAirFlow * wind_coefficient + m_vcAcceleration * acceleration_coefficient;
    const float3 up = m_vcLocalUp * particle_mass;
    const float fStep = length / float(n - 1);
    // The shared force is weighted by distance from the tip, strongest at the foot. With length 1
    // and 5 particles the weights are 1.25, 1, 0.75, 0.5 and 0.25. The up force is the same for
    // all, and the assignment replaces the previous force.
    for (size_t k = 0; k < n; ++k)
        m_particles[k].vcForce = common * (float(n - k) * fStep) + up;
    return true;
}

void CAntenna::ApplyLights(const LightList&) { RebuildTube(); }

void CAntenna::RebuildTube()
{
    const size_t nRing = m_ring.size();
    const size_t n = m_particles.size();
    if (nRing == 0 || n < 2 || m_vertices.size() != nRing * n)
        return;
    // The first ring has no segment before it, so it takes this fixed axis and the origin, where
    // the foot is pinned. Every later ring uses the direction of the segment that ends at its
    // particle.
    float3 axis{0.0f, 0.0f, 1.0f};
    float3 origin{};
    float fReach = 0.0f;
    for (size_t s = 0; s < n; ++s) {
        const float v = float(s) / float(n);
        TubeVertex* pRing = &m_vertices[s * nRing];
        for (size_t r = 0; r < nRing; ++r) {
            pRing[r].vcPosition = TubeHalfTurn(axis, m_ring[r].vcOffset * kTubeRadius, origin);
            pRing[r].vcNormal = m_ring[r].vcNormal;
            pRing[r].fU = m_ring[r].fU;
            pRing[r].fV = v;
        }
        if (s + 1 < n) {
            axis = Normalize(m_particles[s + 1].vcPosition - m_particles[s].vcPosition);
            origin = m_particles[s + 1].vcPosition;
        }
    }
    // A half turn keeps lengths, so the longest offset bounds how far any vertex lies from its
    // particle, whichever way the rod bends.
    for (const TubeRingPoint& point : m_ring)
        fReach = std::max(fReach, Length(point.vcOffset) * kTubeRadius);
    AABB box(m_particles[0].vcPosition, m_particles[0].vcPosition);
    for (const SpringParticle& particle : m_particles)
        box.AddPoint(particle.vcPosition);
    const float3 grow{fReach, fReach, fReach};
    m_boxLocal = AABB(box.m_vcMin - grow, box.m_vcMax + grow);
}

int32_t CAntenna::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t)
{
    // Other passes leave m_bVisible as the last main pass set it.
    if (!(camera.GetPassFlags() & kAntennaMainPasses))
        return nVisibility;
    // -1 from the caller culls at once and 1 skips the box test; any other value has the box
    // tested.
    if (nVisibility == -1 || (nVisibility != 1 && camera.IsBoxVisibleRelative(m_boxLocal, m_mxWorld) == -1)) {
        m_bVisible = false;
        return -1;
    }
    m_bVisible = true;
    auto* pCamera = dynamic_cast<CCamera*>(&camera);
    if (!pCamera || m_indices.size() < 3 || m_vertices.empty())
        return nVisibility;
    DynamicMeshChunk chunk;
    chunk.AddStream(m_vertices.data(), uint32_t(m_vertices.size() * sizeof(TubeVertex)), sizeof(TubeVertex));
    // The chunk refers to this object's own index array and subset, so both must stay unchanged
    // until the camera has finished with it.
    chunk.pIndices = m_indices.data();
    chunk.nIndexCount = uint32_t(m_indices.size());
    chunk.nPrimitiveType = kAntennaTriangleStrip;
    // A strip of N indices makes N - 2 triangles, the empty ones at band changes included: 13
    // indices give 11. The size check above keeps this from wrapping.
    chunk.nPrimitiveCount = uint32_t(m_indices.size() - 2);
    chunk.nVertexCount = uint32_t(m_vertices.size());
    chunk.vcMin = m_boxLocal.m_vcMin;
    chunk.vcMax = m_boxLocal.m_vcMax;
    chunk.mxWorld = m_mxWorld;
    chunk.pRoot = CRootObject::Current();
    chunk.pSubset = &m_subset;
    pCamera->GetDynamicObject()->AddChunk(*pCamera, chunk);
    return nVisibility;
}
