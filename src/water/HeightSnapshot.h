#pragma once
#include "core/Array.h"
#include "physics/WaterSeam.h"
#include "render/API3DResource.h"
#include "water/HeightSequence.h"

struct DropHeightMap;

// A local wave of a playing drop, to add to the sea's height.
struct WaveSource {
    const DropHeightMap* pMap = nullptr;  // the drop's profile; null adds nothing
    float x = 0.0f;
    float z = 0.0f;
    float fRadius = 0.0f;
    float fAmplitude = 0.0f;
    float fNormal = 0.0f;
    float t = 0.0f;  // the drop's own time, 0..1
    // The drop's texture for the sea's drop pass; the effect library keeps it.
    API3DBaseTexture* pTexture = nullptr;
};

// The sea at one time: the blend of its height frames and the local waves
// to add. The buoyancy code keeps one per physics step.
class HeightSnapshot : public WaveSnapshot {
public:
    HeightBlend blend;
    ARRAY<WaveSource> aWaveSources;
};
