// Lighting shared by the lit effects: an ambient term and, with
// USE_POINT_LIGHTS, up to eight point lights from the light provider. A
// light's reach falls off as 1 - d^2 / range^2.
#define MAX_POINT_LIGHTS 8

float4 vAmbient : AMBIENT = {0.2, 0.2, 0.2, 1};
#ifdef USE_POINT_LIGHTS
// Eight positions, eight colours, then eight attenuations (1 / range^2).
float4 point_lights[18];
int point_lights_count = MAX_POINT_LIGHTS;
int point_lights_count_4 = 0;
int point_lights_count_8 = 0;
#endif

glsl {
    // The ambient term plus the point lights that reach the point.
    vec3 LitLight(vec3 world, vec3 normal) {
        vec3 n = normalize(normal);
        vec3 light = vAmbient.rgb;
#ifdef USE_POINT_LIGHTS
        for (int i = 0; i < point_lights_count && i < MAX_POINT_LIGHTS; ++i) {
            vec3 toLight = point_lights[i].xyz - world;
            float reach = clamp(1.0 - dot(toLight, toLight) * point_lights[16 + i / 4][i % 4], 0.0, 1.0);
            light += point_lights[8 + i].rgb * max(dot(n, normalize(toLight)), 0.0) * reach;
        }
#endif
        return light;
    }
    vec4 LitColour(vec3 world, vec3 normal, vec2 uv) {
        vec4 texel = bUseTexture ? texture(TEX_0, uv) : vec4(1.0);
        return vec4(vMaterialColor.rgb * texel.rgb * LitLight(world, normal), vMaterialColor.a * texel.a);
    }
}
