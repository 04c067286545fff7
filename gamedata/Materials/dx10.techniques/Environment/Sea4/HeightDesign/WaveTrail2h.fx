// The Direct3D 10 sea draws its WaveTrail2h pass as the mode-3 sea does.
#include "../../../../dx9c.techniques/Environment/Sea3/HeightDesign/WaveTrail2h.fx"
