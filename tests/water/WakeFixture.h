#pragma once
#include "config/FrameValues.h"
#include "view/PolicyVesselSeam.h"
#include "water/FoamTrail.h"
#include "water/WaterObject.h"
#include "water/WaterQuality.h"
#include "water/WaterTrack.h"
#include "water/WaterTrackPresetManager.h"
#include "water/WaveTrail.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

namespace watertest {

// A hull 20 long (z), 4 wide (x), 1 deep and 4 high.
inline const AABB kHullBox{float3(-2.0f, -1.0f, -10.0f), float3(2.0f, 3.0f, 10.0f)};
inline const float2 kNorth{0.0f, 1.0f};

// An object the wakes take for a vessel of the given naval type.
class FakeVessel : public CAbstractInteractiveObject {
public:
    TypeId GetTypeId() const override { return WorldTypeIds::kNaval; }
};
class FakeVesselSeam : public PolicyVesselSeam {
public:
    CAbstract3DObject* GetFocusComponent(CAbstractInteractiveObject&) const override { return nullptr; }
    int32_t GetNavalType(const CAbstractInteractiveObject&) const override { return 2; }
};

// A started water object of mode 3 as the current one, high water quality,
// game time 0.
class WakeFixture : public WaterDataFixture {
protected:
    void SetUp() override
    {
        WaterDataFixture::SetUp();
        m_water.m_bInitialized = 1;
        m_water.m_dwInitGeneration = 7;
        m_water.m_dwWaterMode = 3;
        CWaterObject::SetCurrent(&m_water);
        WaterQuality::Set(2);
        At(0.0f);
    }
    void TearDown() override
    {
        PolicyVesselSeam::Unregister(&m_seam);
        WaterQuality::Set(1);
        CWaterTrackPresetManager::DestroyInstance();
        WaterDataFixture::TearDown();
    }

    static void At(float fTime, float fStep = 0.05f)
    {
        CurrentFrame().fGameTime = fTime;
        CurrentFrame().fStep = fStep;
    }

    // A foam part whose textures count as loaded.
    static WATER_TRACK::FOAM Foam(int32_t nType, float fZero = 5.0f, float fNormal = 10.0f)
    {
        WATER_TRACK::FOAM foam;
        foam.track_type = nType;
        foam.zero_speed = fZero;
        foam.normal_speed = fNormal;
        foam.race_textures.Add("foam.dds");
        foam.m_aRaceTextures.Add(RefPtr<API3DBaseTexture>());
        return foam;
    }
    // Waves both ways and one flat foam ahead and astern, default speeds.
    static WATER_TRACK Track()
    {
        WATER_TRACK track;
        track.waveForward.sTextureName = "wave.dds";
        track.waveBackward.sTextureName = "wave.dds";
        track.foamForward.Add(Foam(0));
        track.foamBackward = Foam(0);
        return track;
    }
    // One update moving along the heading at a speed (negative: astern).
    void Drive(WATER_TRACK& track, float fSpeed, const float2& vcPos = {}, const float2& vcHeading = kNorth)
    {
        track.Update(m_water, vcHeading, vcPos, vcHeading * fSpeed, true);
    }

    CWaterObject m_water;
    FakeVesselSeam m_seam;
};

} // namespace watertest
