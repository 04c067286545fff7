// The land's grassy top above the water.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../../include/common.fxh"

float fRenderPriority = 10;
float4 vcLandColour = {0.32, 0.48, 0.20, 1};

#include "../../include/land.fxh"
