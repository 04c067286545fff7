// An order drawn on the first sea surface's grid (a route arrow, a line, the
// selection mark): drawn as a drop's projected texture is, the white
// texture's shape in the item's colour.
// The vertex layout is read from this file itself:
// VDADD(0, BLENDWEIGHT4B)
// VDADD(0, POSITION2S)
// VDADD(0, TEX2S)
#include "../WaterProjDynamic.fx"
