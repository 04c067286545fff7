// The GUI's per-vertex clip rectangle: left, top, right and bottom as
// fractions of the screen (y down). A fragment whose centre lies outside is
// discarded, so one draw call can carry quads of many clip rectangles.
glsl {
    bool OutsideGuiClip(vec2 ndc, vec4 clip) {
        vec2 f = vec2(ndc.x + 1.0, 1.0 - ndc.y) * 0.5;
        return f.x < clip.x || f.y < clip.y || f.x >= clip.z || f.y >= clip.w;
    }
}
