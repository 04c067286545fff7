#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/Vector.h"
#include "water/WaterTrack.h"

// The wake of an aircraft on the water: laid from a point of the aircraft
// while that point lies low enough, handed back to the sea once it rises.
class CWaterTrack : public CAirPlaneComponent {
public:
    CWaterTrack() = default;
    ~CWaterTrack() override;

    void Transfer(EdaxArchive& ar) override;
    bool Update(const float4x3& mxPartWorld) override;

    // Whether the track feeds trails of the sea now.
    bool IsLaying() const noexcept;

    WATER_TRACK m_WaterTrack;
    // x and z: where on the aircraft the wake starts; y: the height of the
    // part below which it runs.
    float3 m_vcWaterTrackOffset;

private:
    bool m_bFitted = false;
};
