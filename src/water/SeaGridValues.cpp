/*
 * Keeps one global record of the current grid's numbers and the two surface pointers. Publishing
 * checks the size, passes it to the index writers and then fills the record, while the surfaces
 * register themselves separately. Queries and index requests go through CurrentSeaSurface, so the
 * mode 4 surface answers first when both are set.
 */
#include "water/SeaGridValues.h"

#include "core/Logger.h"
#include "water/SeaGrid.h"
#include "water/SeaGridSurface.h"
#include "water/SeaPatchIndexPool.h"
#include "water/SeaProperties.h"

namespace seagridvalues {

constexpr const char* kLogSource = "SEA\\SeaGridValues";
SeaGridValues g_values;

} // namespace seagridvalues

const SeaGridValues& SeaGrid() { return seagridvalues::g_values; }

bool PublishSeaGrid(uint32_t nGridX, uint32_t nGridZ)
{
    if (nGridX == 0 || nGridZ == 0 || nGridX > SeaGridValues::kMaxCells || nGridZ > SeaGridValues::kMaxCells) {
        Logger::Instance().Log(Logger::Error, seagridvalues::kLogSource, __LINE__,
                               "Sea grid of %u x %u cells refused: each side takes 1 to %u cells", nGridX, nGridZ,
                               SeaGridValues::kMaxCells);
        return false;
    }
    // Done before the record changes, so that a refusal leaves the old values whole.
    if (!SetSeaGridSize(nGridX))
        return false;
    SeaGridValues& v = seagridvalues::g_values;
    v.nGridX = nGridX;
    v.nGridZ = nGridZ;
    // Two triangles per cell: a 4 by 3 grid has 24, and its 5 vertices across make fInvVertX 0.2.
    v.nGridTriangles = 2 * nGridX * nGridZ;
    v.fInvGridX = 1.0f / float(nGridX);
    v.fInvGridZ = 1.0f / float(nGridZ);
    v.fInvVertX = 1.0f / float(nGridX + 1);
    v.fInvVertZ = 1.0f / float(nGridZ + 1);
    v.dwGridRect = PackGridRect(0, 0, uint8_t(nGridX), uint8_t(nGridZ));
    return true;
}

void ClearSeaGrid()
{
    SeaGridValues& v = seagridvalues::g_values;
    SeaGridSurface* pSea3 = v.pCurrentSea3;
    SeaGridSurface* pSea4 = v.pCurrentSea4;
    // Resets the grid numbers in one assignment; the pointers are put back because only the
    // surfaces' own setters may change them.
    v = SeaGridValues();
    v.pCurrentSea3 = pSea3;
    v.pCurrentSea4 = pSea4;
}

void SetCurrentSea3(SeaGridSurface* pSurface) { seagridvalues::g_values.pCurrentSea3 = pSurface; }
void SetCurrentSea4(SeaGridSurface* pSurface) { seagridvalues::g_values.pCurrentSea4 = pSurface; }

SeaGridSurface* CurrentSeaSurface()
{
    const SeaGridValues& v = seagridvalues::g_values;
    return v.pCurrentSea4 ? v.pCurrentSea4 : v.pCurrentSea3;
}

float GetSeaDetailDistance()
{
    const SeaGridSurface* pSea = CurrentSeaSurface();
    return pSea ? pSea->GetSeaDetailDistance() : 0.0f;
}

float CurrentSeaHeightDisplacement()
{
    const SeaGridSurface* pSea = CurrentSeaSurface();
    return pSea ? pSea->GetSeaProperties().look.fHeightDisplacement : 0.0f;
}

uint32_t AllocSeaPatchIndices(SeaIndexRequest& request)
{
    SeaGridSurface* pSea = CurrentSeaSurface();
    SeaPatchIndexPool* pPool = pSea ? pSea->GetPatchIndexPool() : nullptr;
    if (!pPool) {
        // The null pointer is what tells the caller of the failure, since 0 is also a valid first
        // index.
        request.pIndices = nullptr;
        return 0;
    }
    return pPool->Alloc(request);
}
