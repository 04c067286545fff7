// An order drawn on the first sea surface beyond its grid: drawn as a
// drop's projected texture on the flat mesh is.
// The vertex layout is read from this file itself:
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../WaterProjFlat.fx"
