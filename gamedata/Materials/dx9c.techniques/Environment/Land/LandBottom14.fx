// The sea bottom along the coast, seen from under water.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../../include/common.fxh"

float fRenderPriority = 10;
float4 vcLandColour = {0.30, 0.34, 0.30, 1};

#include "../../include/land.fxh"
