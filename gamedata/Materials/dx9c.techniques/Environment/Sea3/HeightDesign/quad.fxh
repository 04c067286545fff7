// A full-target quad of the height designer: each vertex carries its corner
// index, the corner table places it, and each pixel is one grid vertex.
// VDADD(0, TEX1)
#include "../sea3.fxh"

float2 vcQuadCorners[4] : SS_QUAD_CORNERS = {0, 0, 0, 1, 1, 0, 1, 1};
float2 vcRtSize : SS_RT_SIZE;

glsl {
    vec4 QuadPosition(float corner) {
        vec2 c = vcQuadCorners[int(corner + 0.5)];
        return vec4(c.x * 2.0 - 1.0, 1.0 - c.y * 2.0, 0.0, 1.0);
    }
    // The grid coordinate of the pixel's vertex.
    vec2 QuadGrid(vec2 fragCoord) { return fragCoord / max(vcRtSize, vec2(1.0)); }
}
