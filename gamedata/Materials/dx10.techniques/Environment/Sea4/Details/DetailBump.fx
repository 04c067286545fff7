// The Direct3D 10 sea draws its DetailBump pass as the mode-3 sea does.
#include "../../../../dx9c.techniques/Environment/Sea3/Details/DetailBump.fx"
