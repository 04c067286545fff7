#pragma once
#include "physics/WaterSeam.h"

#include <memory>

// The process-wide buoyancy solver: it keeps the wave state of the current
// physics step, copied from the water object before each step.
class CBuoyancySolver {
public:
    CBuoyancySolver() = default;
    virtual ~CBuoyancySolver() = default;
    CBuoyancySolver(const CBuoyancySolver&) = delete;
    CBuoyancySolver& operator=(const CBuoyancySolver&) = delete;

    // Takes the water's state at the time; the record is made on first use.
    void TakeWaveSnapshot(const WaterSeam& water, float fTime);
    // Null until a water object gave a snapshot.
    const WaveSnapshot* GetWaveState() const { return m_pWaveState.get(); }

private:
    std::unique_ptr<WaveSnapshot> m_pWaveState;
};
