// What the underwater effects share: the eye (origin-relative) and the
// underwater fog as the camera hands it over (start, end, colour, bottom
// colour, black height), with safe values before any camera set it.
glsl {
    vec3 UnderEye() { return mxInvView[3]; }
    float UnderFogEnd() { return UnifiedFog[1] > 0.0 ? UnifiedFog[1] : 100.0; }
    // The water's colour at a height: toward the bottom colour down to the
    // black height.
    vec3 UnderWaterColour(float height) {
        vec3 water = vec3(UnifiedFog[2], UnifiedFog[3], UnifiedFog[4]);
        vec3 bottom = vec3(UnifiedFog[5], UnifiedFog[6], UnifiedFog[7]);
        float black = UnifiedFog[8] < -1e-3 ? UnifiedFog[8] : -100.0;
        return mix(water, bottom, clamp(height / black, 0.0, 1.0) * 0.5);
    }
    // A colour seen at a point through the water.
    vec3 UnderFogged(vec3 colour, vec3 world) {
        float start = UnifiedFog[0], end = UnderFogEnd();
        float t = clamp((distance(world, UnderEye()) - start) / max(end - start, 1e-3), 0.0, 1.0);
        return mix(colour, UnderWaterColour(world.y + vcPivot.y), t);
    }
}
