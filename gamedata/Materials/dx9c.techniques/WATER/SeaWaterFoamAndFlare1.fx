// The sea of water mode 1 with foam and the sun's glint in one pass.
// VDADD(0, BLENDWEIGHT4B)
// VDADD(0, POSITION2S)
// VDADD(0, TEX2S)
#define WATER_FOAM
#define WATER_FLARE
#include "water.fxh"
