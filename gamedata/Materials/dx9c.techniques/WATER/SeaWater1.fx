// The sea of water mode 1: water colour and the reflected sky.
// VDADD(0, BLENDWEIGHT4B)
// VDADD(0, POSITION2S)
// VDADD(0, TEX2S)
#include "water.fxh"
