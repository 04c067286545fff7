// What the tracer materials share: every batch vertex carries its copy's
// number (TEXCOORD1), by which it picks its instance from the material's
// constant array; positions there are game coordinates and velocities give
// the direction of flight.
glsl {
    // The instance's frame: z along the flight, x across it as the camera
    // sees it, y completing the frame.
    mat3 TracerFrame(vec3 velocity) {
        vec3 forward = length(velocity) > 1e-5 ? normalize(velocity) : vec3(0.0, 0.0, 1.0);
        // The camera's depth axis from the view-projection (its w row, or the
        // z row of a camera without perspective).
        vec3 eye = vec3(mxViewProj[0][3], mxViewProj[1][3], mxViewProj[2][3]);
        if (length(eye) < 1e-6)
            eye = vec3(mxViewProj[0][2], mxViewProj[1][2], mxViewProj[2][2]);
        vec3 side = cross(forward, eye);
        if (length(side) < 1e-6)
            side = cross(forward, abs(forward.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0));
        side = normalize(side);
        return mat3(side, cross(forward, side), forward);
    }
    // The streak's half-width at a place: never narrower on screen than the
    // given pixels across, so that a distant tracer still glows as a line
    // (real tracers outshine their size). Without a camera's target width or
    // projection the half-width stays as it is.
    float TracerWidth(float width, vec3 place, float minPixels) {
        float scale = abs(mxProj[0][0]);
        if (fTargetWidth <= 0.0 || scale <= 1e-6)
            return width;
        float depth = max(ToClip(place).w, 1e-4);
        return max(width, minPixels * depth / (scale * fTargetWidth));
    }
    // Fades a released instance out over its first second of free flight.
    float TracerFade(float sinceRelease) { return sinceRelease < 0.0 ? 1.0 : clamp(1.0 - sinceRelease, 0.0, 1.0); }
}
