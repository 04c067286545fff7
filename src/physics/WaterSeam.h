#pragma once
// How the physics reaches the current water object, which lives in a higher
// library. The water object registers itself while it is the current one;
// with none registered the sea is flat at height 0 and nothing is sampled.

#include "core/Array.h"
#include "core/Vector.h"

#include <memory>

// A water-state record at one time; its contents are the water object's.
class WaveSnapshot {
public:
    virtual ~WaveSnapshot() = default;
    float fTime = 0.0f;
};

class WaterSeam {
public:
    virtual ~WaterSeam() = default;
    // False until the water object has finished its initialisation.
    virtual bool IsInitialized() const = 0;
    // A snapshot record of the water object's own kind.
    virtual std::unique_ptr<WaveSnapshot> CreateSnapshot() const = 0;
    // Fills the record with the water state at the time, with no local waves.
    virtual void MakeHeightSnapshot(WaveSnapshot& out, float fTime) const = 0;
    // The band around height 0 in which the surface lies (-h..h).
    virtual float GetHeightBound() const = 0;
    virtual void CopySnapshot(WaveSnapshot& to, const WaveSnapshot& from) const = 0;
    // Fills the snapshot's local waves near the circles (x, y, z, radius; y unread).
    virtual void CollectWaveSourcesNear(WaveSnapshot& snapshot, const ARRAY<float4>& circles) const = 0;
    virtual float GetWaterHeightWithWaves(const WaveSnapshot& snapshot, float x, float z) const = 0;
    virtual float GetWaterHeight(float x, float z) const = 0;

    // The registered water object, or null.
    static WaterSeam* Current();
    static void Register(WaterSeam* pWater);
    static void Unregister(WaterSeam* pWater);
    // The current water's height bound; 0 without an initialised water.
    static float CurrentHeightBound();
};
