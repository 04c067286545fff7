// The land's slopes between the top and the shore.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../../include/common.fxh"

float fRenderPriority = 10;
float4 vcLandColour = {0.46, 0.40, 0.32, 1};

#define LAND_ONE_DETAIL
#include "../../include/land.fxh"
