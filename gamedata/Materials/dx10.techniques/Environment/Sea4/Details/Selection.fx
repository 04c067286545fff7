// The Direct3D 10 sea draws the selection mark as the mode-3 sea does.
// The vertex layout is read from this file itself:
// VDADD(0, TEX2)
#include "../../../../dx9c.techniques/Environment/Sea3/Details/Selection.fx"
