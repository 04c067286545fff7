// The Direct3D 10 sea draws its FarBump pass as the mode-3 sea does.
#include "../../../../dx9c.techniques/Environment/Sea3/Details/FarBump.fx"
