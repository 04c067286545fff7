// A bump pass of a sea patch, blended into the screen texture.
// VDADD(0, TEX2)
#include "../sea3.fxh"

texture TEX_1;
float fFrameBlend : SS_DEPTH_PARAM;

glsl {
    vec3 BumpWorld(vec2 uv) { return SeaVertex(uv); }
}
