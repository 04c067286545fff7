// What the sky's effects share: a point of the sky object (the sphere, its
// stars and its planet) to clip space. The object's translation keeps the
// sphere over the absolute origin; its height is the camera's far
// distance, not a place, and is left out. Depth is pinned just short of the
// far plane: the sky is behind everything and never clipped by distance.
#include "common.fxh"

glsl {
    vec4 SkyClip(vec3 position) {
        vec3 world = ToWorld(position) - vec3(0.0, mxWorld[3].y, 0.0);
        vec4 clip = ToClip(world);
        return vec4(clip.xy, clip.w * 0.99999, clip.w);
    }
}
