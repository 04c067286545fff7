#pragma once
#include <memory>

class WaterSeam;
class WaveSnapshot;

// The water heights particles read: a snapshot of the current water made on
// the main thread once a frame, so the particle task never reads the water
// while the main thread moves it. Flat at 0 without water.
class ParticleWater {
public:
    ParticleWater();
    ~ParticleWater();
    ParticleWater(const ParticleWater&) = delete;
    ParticleWater& operator=(const ParticleWater&) = delete;

    // Main thread: the current water's state at the time (or none).
    void Take(float fTime);
    float HeightAt(float x, float z) const;
    bool HasWater() const noexcept { return m_pWater != nullptr; }

private:
    WaterSeam* m_pWater = nullptr;
    std::unique_ptr<WaveSnapshot> m_pSnapshot;
    // The water the snapshot record was made by (records are of its kind).
    WaterSeam* m_pSnapshotOwner = nullptr;
};
