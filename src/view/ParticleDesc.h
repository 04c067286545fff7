#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "core/VectorModifier.h"
#include "render/API3DResource.h"
#include "view/ParticleColorModifier.h"

#include <atomic>
#include <cstdint>

class XmlDocument;

// One vertex of a layer's particle mesh.
struct ParticleMeshVertex {
    float3 position;
    float3 normal{0.0f, 1.0f, 0.0f};
    float2 uv;
};
static_assert(sizeof(ParticleMeshVertex) == 32);

// A live counter that copies by value (layers are copied whole; the count is
// changed by particles on several threads).
class ParticleLiveCount {
public:
    ParticleLiveCount() = default;
    ParticleLiveCount(const ParticleLiveCount& other) noexcept : m_n(other.Get()) {}
    ParticleLiveCount& operator=(const ParticleLiveCount& other) noexcept
    {
        m_n.store(other.Get(), std::memory_order_relaxed);
        return *this;
    }
    int32_t Get() const noexcept { return m_n.load(std::memory_order_relaxed); }
    void Set(int32_t n) noexcept { m_n.store(n, std::memory_order_relaxed); }
    void Increment() noexcept { m_n.fetch_add(1, std::memory_order_relaxed); }
    void Decrement() noexcept { m_n.fetch_sub(1, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_n{0};
};

// One layer of a particle effect: one "particle" element of its file.
struct ParticleDesc {
    // Kinds ("type").
    enum Kind : int32_t { MESH = 0, BILLBOARD = 1, BILLASER = 2, FLOATING = 3, KIND_COUNT = 4 };
    // Shapes new particles are placed in ("area").
    enum Area : int32_t { POINT = 0, LINE = 1, CIRCLE_L = 2, CIRCLE_S = 3, QUAD_S = 4, SPHERE_S = 5, SPHERE_V = 6, CUBE_V = 7 };
    // Behaviour bits. The curve bits (0..13, 15) are derived from the curves
    // after every load and save; the others are options from the file.
    enum Behaviour : uint32_t {
        USES_RANDOM_LIFE_TIME = 1u << 0,
        USES_VELOCITY = 1u << 1,
        USES_RANDOM_VELOCITY = 1u << 2,
        USES_DIRECTION = 1u << 3,
        USES_RANDOM_DIRECTION = 1u << 4,
        USES_RESISTANCE = 1u << 5,
        USES_SIZE = 1u << 6,
        USES_RANDOM_SIZE = 1u << 7,
        USES_SPIN = 1u << 8,
        USES_RANDOM_SPIN = 1u << 9,
        USES_GRAVITY = 1u << 10,
        USES_RANDOM_GRAVITY = 1u << 11,
        USES_FADE_COLOR = 1u << 12,
        USES_COLOR = 1u << 13,
        RANDOM_ORIENTATION = 1u << 14,
        USES_RANDOM_ASPECT = 1u << 15,
        RESISTANCE_TO_WIND = 1u << 16,
        LOCAL_SPACE = 1u << 17,
        ENABLED = 1u << 18,
        USES_SHADOW_COLOR = 1u << 19,
        LANDS_ON_WATER = 1u << 20,
        WATER_DEPENDENT = 1u << 21,
        DEATH_EFFECT = 1u << 22,
        TRAIL_EFFECT = 1u << 23,
        LOW_LEVEL_STATE = 1u << 24,
        UNDER_WATER = 1u << 25,
        HDR_INTENSITY = 1u << 26,
        SECONDARY_PASS = 1u << 27,
        DISTORTION = 1u << 28,
        SCREEN_MOTION_ANGLE = 1u << 29,
        DERIVED_BITS = 0x3FFFu | USES_RANDOM_ASPECT,
    };
    static constexpr float kDefaultFarDistance = 2563.2f;
    static constexpr int32_t kDefaultMaxGlobal = 419;

    ParticleDesc();

    StringA name;
    int32_t type = MESH;
    uint32_t behaviour = 0;
    int32_t area = POINT;
    int32_t camera_mask = 0;

    KeyCurve number;
    KeyCurve life_time;
    KeyCurve random_life_time;
    KeyCurve velocity;
    KeyCurve random_velocity;
    modifier3 direction;
    modifier3 random_direction;
    KeyCurve random_spin;
    KeyCurve random_size;
    KeyCurve random_aspect;
    ParticleColorModifier fade_color;
    KeyCurve resistance;
    modifier3 size;
    KeyCurve spin;
    modifier3 gravity;
    modifier3 random_gravity;
    bool has_random_offset = false;
    modifier3 random_offset;
    ParticleColorModifier color;
    KeyCurve hdr_color;
    KeyCurve distortion_intensity;
    ParticleColorModifier shadow_color;

    float priority = 0.0f;
    float max_container_size = 0.0f;
    StringA mesh;
    ARRAY<StringA> texture_names;
    float texture_sequence_period = 0.0f;
    float random_skip = 0.0f;
    float parent_speed_inheritance = 0.0f;
    float waterplane_offset = 0.0f;
    float far_distance = kDefaultFarDistance;
    int32_t max_global = kDefaultMaxGlobal;
    // Changed by particles while the layer is otherwise read-only.
    mutable ParticleLiveCount live_count;
    // Batches of the layer that hold a reference (changed by the particle system).
    mutable ParticleLiveCount live_batches;
    // The layer's random gravity did not fit one curve and that was logged.
    mutable bool gravity_keys_logged = false;
    StringA trail_effect;  // "PartEmi2"
    StringA death_effect;  // "PartEmi3"

    float mesh_half_extent = 0.0f;
    ARRAY<ParticleMeshVertex> mesh_vertices;
    ARRAY<uint32_t> mesh_indices;
    float mesh_radius = 0.0f;
    ARRAY<RefPtr<API3DBaseTexture>> textures;

    // With the cursor on a "particle" element.
    void LoadXml(XmlDocument& doc);
    // Appends one "particle" element under the cursor.
    void SaveXml(XmlDocument& doc);
    // Appends a texture name and the texture it names under "/PARTICLES/";
    // an empty name is ignored.
    void AddTexture(const StringA& sName);
    // The mesh named by the layer; a name that finds no file switches the
    // layer off, a file that does not read leaves it without mesh data.
    void LoadMesh();
    void UpdateBehaviourFlags();
    void ComputeMeshRadius();

    bool Has(uint32_t dwBits) const noexcept { return (behaviour & dwBits) != 0; }
};

// A curve takes part when it has two or more keys or one that is not 0 (a
// NaN counts as not 0).
bool IsCurveInUse(const KeyCurve& curve);
bool IsCurveInUse(const modifier3& curve);
// The largest absolute key value (0 without keys).
float GetCurveMaxAbs(const KeyCurve& curve);
