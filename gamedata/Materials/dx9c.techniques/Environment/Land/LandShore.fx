// The land's beach along the water line.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../../include/common.fxh"

float fRenderPriority = 10;
float4 vcLandColour = {0.80, 0.74, 0.52, 1};

#define LAND_ONE_DETAIL
#include "../../include/land.fxh"
