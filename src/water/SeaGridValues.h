#pragma once
#include <cstdint>

class SeaGridSurface;
struct SeaIndexRequest;

// What the projected sea's helper, height designer, patch builders and passes
// share about the grid of the current surface: X cells across, Z in depth.
// Main thread only.
struct SeaGridValues {
    static constexpr uint32_t kMaxCells = 240;

    uint32_t nGridX = 0;
    uint32_t nGridZ = 0;
    uint32_t nGridTriangles = 0;
    float fInvGridX = 0.0f;
    float fInvGridZ = 0.0f;
    float fInvVertX = 0.0f;
    float fInvVertZ = 0.0f;
    // The whole grid as a packed cell rectangle.
    uint32_t dwGridRect = 0;
    // The initialised surfaces of modes 3 and 4, or null.
    SeaGridSurface* pCurrentSea3 = nullptr;
    SeaGridSurface* pCurrentSea4 = nullptr;
};

const SeaGridValues& SeaGrid();

// Publishes a grid of X by Z cells, each 1 to 240 (a size outside is refused,
// logged, and the values stay); the grid index writers take X as their row.
bool PublishSeaGrid(uint32_t nGridX, uint32_t nGridZ);
// Back to no grid; the current surfaces stay.
void ClearSeaGrid();
// A surface sets itself while it initialises and null when it is released.
void SetCurrentSea3(SeaGridSurface* pSurface);
void SetCurrentSea4(SeaGridSurface* pSurface);

// The current surface, the Direct3D 10 one first; null without one.
SeaGridSurface* CurrentSeaSurface();
// Its detail distance; 0 without a current surface.
float GetSeaDetailDistance();
// Its looks' height displacement; 0 without a current surface.
float CurrentSeaHeightDisplacement();
// Reserves indices in the current surface's pool and returns the offset of
// the first; without a surface or pool the request gets no pointer and 0.
uint32_t AllocSeaPatchIndices(SeaIndexRequest& request);
