// What every particle material shares: the per-record block the particle
// manager writes and the camera's axes taken from the view-projection.
//
// PARTICLE_SHADER_DATA: [0..6] the stream's light values, [7] the shadow
// colour's weight, [8..9] the camera's water-fade pair (reflections 0, 1.5;
// others -10001, -10000), [10..13] the particle system's ambient colour.
float PARTICLE_SHADER_DATA[14];
// 1 while the layer has a texture in TEX_0.
float fTextured = 0;
// The sunlight the cloud shadows leave at the viewer (1 is full sun): it
// dims the ambient light of every layer as a cloud passes over.
float fCloudShadowIntensity = 1;
texture BACK_BUFFER;

glsl {
    vec3 ParticleCameraRight() { return normalize(vec3(mxViewProj[0][0], mxViewProj[1][0], mxViewProj[2][0])); }
    vec3 ParticleCameraUp() { return normalize(vec3(mxViewProj[0][1], mxViewProj[1][1], mxViewProj[2][1])); }
    // A corner turned by the angle (whole turns).
    vec2 ParticleTurn(vec2 c, float turns) {
        float a = turns * 6.2831853;
        float s = sin(a);
        float co = cos(a);
        return vec2(c.x * co - c.y * s, c.x * s + c.y * co);
    }
    vec4 ParticleAmbient() {
        return vec4(vec3(PARTICLE_SHADER_DATA[10], PARTICLE_SHADER_DATA[11], PARTICLE_SHADER_DATA[12]) *
                        fCloudShadowIntensity,
                    PARTICLE_SHADER_DATA[13]);
    }
    vec4 ParticleTexel(vec2 uv) { return fTextured > 0.5 ? texture(TEX_0, uv) : vec4(1.0); }
}
