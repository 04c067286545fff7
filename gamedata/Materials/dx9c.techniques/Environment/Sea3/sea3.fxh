// What every effect of the projected-grid sea shares: the look block, the
// projector that maps a grid coordinate (u, v) in [0, 1]^2 onto the sea
// plane, and the heights the height designer computed per grid vertex.
#include "../../include/common.fxh"

// Foam distance (0, 1), foam scale, top, bottom, colour (5..7), wind map
// scale and power, floor map scale and power, height fade (12, 13), height
// displacement, wave direction (15, 16), scatter dependence, detail bump
// power, distances (19, 20) and scale, far bump distances (22, 23), scale
// and normal power, main bump normal power, reflection power (27), top
// colour (28..30), bottom colour (31..33), shine (34..37), global shine.
float vSeaProps[39] : SS_SEA_PROPERTIES;
float3x3 mxSeaProj : SS_PROJ_MX;
float4 vcHorizonProj : SS_HORIZON_PROJ_MX;
float fMinSeaDistance : SS_MIN_SEA_DISTANCE;
texture tSeaHeights : TEX_HEIGHTMAP;

glsl {
    // Grid (u, v) to the sea plane (x, z) relative to the camera's origin.
    vec2 SeaPlane(vec2 uv) {
        float vq = (vcHorizonProj.x * uv.y) / (vcHorizonProj.y * uv.y + 1.0);
        vec3 r = mxSeaProj * vec3(uv.x, vq, 1.0);
        return r.xy / (abs(r.z) > 1e-20 ? r.z : 1e-20);
    }
    // The designer's height of the grid vertex at (u, v).
    float SeaHeight(vec2 uv) {
        ivec2 size = textureSize(tSeaHeights, 0);
        ivec2 texel = clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1);
        return texelFetch(tSeaHeights, texel, 0).r;
    }
    vec3 SeaVertex(vec2 uv) {
        vec2 p = SeaPlane(uv);
        return vec3(p.x, SeaHeight(uv), p.y);
    }
    vec3 SeaPropVec3(int i) { return vec3(vSeaProps[i], vSeaProps[i + 1], vSeaProps[i + 2]); }
}
