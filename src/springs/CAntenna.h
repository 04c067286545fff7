#pragma once
#include "springs/CSpringObject.h"

#include "core/StringA.h"

#include <cstdint>
#include <vector>

// One point of the tube's cross-section template.
struct TubeRingPoint {
    float3 vcOffset{};
    float3 vcNormal{};
    float fU = 0.0f;
    float fUnused = 0.0f;
};
static_assert(sizeof(TubeRingPoint) == 32);

// The vertex the tube is drawn with: position, normal, texture u and v.
struct TubeVertex {
    float3 vcPosition{};
    float3 vcNormal{};
    float fU = 0.0f;
    float fV = 0.0f;
};
static_assert(sizeof(TubeVertex) == 32);

// A thin flexible rod drawn as a tube around a chain of particles: the foot
// is pinned at the origin and the rod stands along +y; the air flow, the
// carrier's acceleration and the up direction bend it.
class CAntenna : public CSpringObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "SPRINGS\\Antenna";
    // The cross-section is the ring template scaled by this.
    static constexpr float kTubeRadius = 0.01f;

    CAntenna();
    ~CAntenna() override;

    void Transfer(EdaxArchive& ar) override;
    // Builds particles, constraints, ring, strip indices and the subset; a
    // description whose segments cannot make a tube builds nothing.
    void LoadXml(XmlDocument& doc) override;
    StringA GetEditorCaption() const override;
    // Rebuilds the tube from the particles once per drawn frame.
    void ApplyLights(const LightList& lights) override;
    // Main passes only: marks visibility and hands the tube to the camera.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    bool ApplyForces() override;

    // The tube's vertices from the particles, and the visibility box from
    // their extent grown by the tube's radius.
    void RebuildTube();

    const std::vector<uint16_t>& GetIndices() const noexcept { return m_indices; }
    const std::vector<TubeVertex>& GetVertices() const noexcept { return m_vertices; }
    const std::vector<TubeRingPoint>& GetRing() const noexcept { return m_ring; }

    uint32_t radial_segments = 0;
    uint32_t lengthwise_segments = 0;
    float length = 0.0f;
    float wind_coefficient = 0.0f;
    float acceleration_coefficient = 0.0f;
    float particle_mass = 0.0f;
    // Read and saved; the simulation does not use it.
    float stiffness = 0.0f;
    StringA texture;
    StringA effect;

protected:
    // Frees every array and the subset's material and textures.
    void ClearGeometry();
    // False (logged) for segment counts that make no tube.
    bool CheckSegments() const;
    // The rod laid along a local axis (1 = y, 2 = z) from the origin.
    void LayParticles(int nAxis);
    void BuildRing();
    void BuildIndices();
    void BindSubset();

    std::vector<uint16_t> m_indices;
    std::vector<TubeVertex> m_vertices;
    std::vector<TubeRingPoint> m_ring;
};
