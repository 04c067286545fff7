// The sea of water mode 1 with its foam.
// VDADD(0, BLENDWEIGHT4B)
// VDADD(0, POSITION2S)
// VDADD(0, TEX2S)
#define WATER_FOAM
#include "water.fxh"
