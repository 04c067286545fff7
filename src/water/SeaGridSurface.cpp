/*
 * Takes the nearer of two outer ends: the default looks, 170 and 3000, give 170.
 */
#include "water/SeaGridSurface.h"

#include "water/SeaProperties.h"

#include <algorithm>

float SeaGridSurface::GetSeaDetailDistance() const
{
    const SeaLookParams& look = GetSeaProperties().look;
    return std::min(look.fHeightFadeDist.y, look.fFarBumpDist.y);
}
