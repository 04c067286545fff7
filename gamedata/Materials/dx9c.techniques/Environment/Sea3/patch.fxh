// What the patch effects of the projected-grid sea share: a plane point
// through a 3 x 3 map of row vectors, and a point's place in a spot's quad
// (corners: centre + side, drift end + side, drift end - side, centre - side).
glsl {
    vec2 MapPoint(mat3 m, vec2 p) {
        vec3 h = m * vec3(p, 1.0);
        return h.xy / (abs(h.z) > 1e-20 ? h.z : 1e-20);
    }
    // (0 at the spot's centre to 1 at its drift's end, -1 to 1 across)
    vec2 SpotLocal(vec2 p, vec2 c0, vec2 c1, vec2 c3) {
        vec2 along = c1 - c0;
        vec2 side = (c0 - c3) * 0.5;
        vec2 d = p - (c0 + c3) * 0.5;
        return vec2(dot(d, along) / max(dot(along, along), 1e-8), dot(d, side) / max(dot(side, side), 1e-8));
    }
    // A soft blob filling the quad.
    float SpotShape(vec2 local) {
        float r = length(vec2(local.x * 2.0 - 1.0, local.y));
        return 1.0 - smoothstep(0.5, 1.0, r);
    }
    // A drop's ring: it runs out from the centre over the drop's time and
    // dies away; rho is the distance over the radius.
    float DropRing(float rho, float t) {
        float d = (rho - t) / 0.15;
        return rho < 1.0 ? exp(-d * d) * (1.0 - t) : 0.0;
    }
}
