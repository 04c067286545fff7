// Marks drawn on the sea of water mode 1: drops (projected textures) and
// foam paths. Both constant blocks begin with the same ten values: finest
// cell size, height unit, normal power, the height fade terms, the
// displacement and the world-origin offset (x, z).
#include "../include/common.fxh"

glsl {
    // Grid vertex (ring, row, column bytes; height; slopes) to its position
    // relative to the grid origin, as the sea itself places it.
    vec3 GridLocal(vec4 weight, float height, float cell, float unit) {
        vec4 b = floor(weight * 255.0 + 0.5);
        float row = b.y > 127.0 ? b.y - 256.0 : b.y;
        float column = b.z > 127.0 ? b.z - 256.0 : b.z;
        float size = cell * exp2(b.x);
        return vec3(column * size, height * unit, row * size);
    }
}
