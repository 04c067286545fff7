/*
 * Answers the water interface from a height function the test supplies, so the right height is
 * known for each place and time. The object registers itself when built and leaves when destroyed.
 * MakeHeightSnapshot stores a time in the snapshot, and GetWaterHeightWithWaves later hands that
 * time to the function.
 */
#pragma once
#include "physics/WaterSeam.h"

#include <functional>
#include <memory>

namespace physicstest {

// A water object of the tests: registered while it lives, its height a
// function of place and the snapshot's time, with a chosen height bound.
class TestWater final : public WaterSeam {
public:
    using Height = std::function<float(float x, float z, float t)>;
    explicit TestWater(Height height, bool bInitialized = true, float fBound = 1.0f)
        : m_height(std::move(height)), m_bInitialized(bInitialized), m_fBound(fBound)
    {
        // Runs once the members are set, so whoever finds the object through the registry can
        // already query it.
        Register(this);
    }
    ~TestWater() override { Unregister(this); }
    bool IsInitialized() const override { return m_bInitialized; }
    std::unique_ptr<WaveSnapshot> CreateSnapshot() const override { return std::make_unique<WaveSnapshot>(); }
    void MakeHeightSnapshot(WaveSnapshot& out, float fTime) const override { out.fTime = fTime; }
    float GetHeightBound() const override { return m_fBound; }
    void CopySnapshot(WaveSnapshot& to, const WaveSnapshot& from) const override { to.fTime = from.fTime; }
    void CollectWaveSourcesNear(WaveSnapshot&, const ARRAY<float4>& circles) const override
    {
        m_nCircles = circles.GetSize();
    }
    float GetWaterHeightWithWaves(const WaveSnapshot& s, float x, float z) const override
    {
        ++m_nQueries;
        return m_height(x, z, s.fTime);
    }
    // Uses time 0 and leaves m_nQueries alone, so the counter shows wave queries only.
    float GetWaterHeight(float x, float z) const override { return m_height(x, z, 0.0f); }

    // Mutable because the const overrides record into them.
    mutable uint32_t m_nCircles = 0;
    mutable int m_nQueries = 0;

private:
    Height m_height;
    bool m_bInitialized;
    float m_fBound;
};

} // namespace physicstest
