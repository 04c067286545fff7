#pragma once
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <array>
#include <cstdint>

// One flight manual of an aircraft type: the limits and tolerances its AI
// flies by (angles in radians, heights in metres above the sea, speeds in
// metres per second), and a turn table the AI fills with the positions and
// directions of a standard turn, one entry per 0.05 rad of turn angle.
struct SPlaneManual : EdaxStruct {
    static constexpr uint32_t kTurnEntries = 62;
    static constexpr float kTurnStep = 0.05f;

    struct STurnEntry {
        float fKey = 0.0f;
        float3 vcPosition;
        float3 vcDirection;
    };

    void Transfer(EdaxArchive& ar) override;
    // The fields, then the defaults of those a description leaves at 0 or
    // below (or unreadable).
    void LoadXml(XmlDocument& doc) override;
    void ApplyAfterLoadDefaults();

    // Angular acceleration and control speed of each channel (pitch, yaw, roll).
    float3 m_vcAngularAcceleration;
    float3 m_vcControlVelocities;
    float m_fMaxRoll = 0.0f;
    float m_fMaxPitch = 0.3f;
    float m_fMinPitch = -0.5f;
    // Flying speed; also the aircraft's highest physical speed.
    float m_fSpeed = 0.0f;
    // Kept as read: the aircraft derives its turn radius from its physics.
    float m_fTurnRad = 0.0f;
    float m_fMaxHeight = 0.0f;
    float m_fMinHeight = 0.0f;
    float m_fCruiseHeight = 0.0f;
    float m_fDefAzimuthPrecision = 0.0f;
    float m_fDefElevationPrecision = 0.0f;
    float m_fDefHeightPrecision = 0.0f;
    float m_fDefSpeedPrecision = 0.0f;
    float m_fDefHeightSpeedPrecision = 0.0f;
    float m_fDefYawPrecision = 0.0f;
    float m_fDefPitchPrecision = 0.0f;
    float m_fDefRollPrecision = 0.0f;
    float m_fMaxVerticalSpeed = 0.0f;
    float m_fMaxVerticalAccel = 0.0f;

    // Not in the description: filled and read by the AI.
    std::array<STurnEntry, kTurnEntries> m_aTurnTable{};
};

// The turn-table entry for a turn angle: entry (angle x 20) cut to a whole
// number, the last one at or beyond its end, the first for an angle below 0
// or one that is not a number.
const SPlaneManual::STurnEntry& LookupTurnTable(const SPlaneManual& manual, float fAngle);
// Stores a sample under the entry of the angle, keyed by the entry's own
// angle. An angle outside the table is refused with a logged error.
bool StoreTurnSample(SPlaneManual& manual, float fAngle, const float3& vcPosition, const float3& vcDirection);
