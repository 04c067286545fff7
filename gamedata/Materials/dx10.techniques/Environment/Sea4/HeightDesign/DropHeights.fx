// The Direct3D 10 sea draws its DropHeights pass as the mode-3 sea does.
#include "../../../../dx9c.techniques/Environment/Sea3/HeightDesign/DropHeights.fx"
