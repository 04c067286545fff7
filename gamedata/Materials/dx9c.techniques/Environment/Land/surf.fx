// The surf along the shore.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../../include/common.fxh"

float fRenderPriority = 10;
float4 vcLandColour = {0.92, 0.95, 0.96, 1};

#include "../../include/land.fxh"
