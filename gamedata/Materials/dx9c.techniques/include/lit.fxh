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
// The shadow of the cloud above the drawn item, from the cloud-shadow
// provider: its projection along the sun (four rows of three: a point's u
// and w are the shadow texture's coordinates), the sun direction and the
// shadow's strength. Until a cloud shades anything the strength is 0.
float4 CloudShadowData[4];
texture CLOUDSHADOWTEX;

glsl {
    float CloudShadowValue(int i) { return CloudShadowData[i / 4][i % 4]; }
    // The sunlight the cloud above leaves at a point: 1 outside its shadow.
    float CloudSunLight(vec3 world) {
        float strength = CloudShadowValue(15);
        if (strength <= 0.0)
            return 1.0;
        vec2 uv = vec2(world.x * CloudShadowValue(0) + world.y * CloudShadowValue(3) + world.z * CloudShadowValue(6) +
                           CloudShadowValue(9),
                       world.x * CloudShadowValue(2) + world.y * CloudShadowValue(5) + world.z * CloudShadowValue(8) +
                           CloudShadowValue(11));
        if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
            return 1.0;
        return clamp(1.0 - texture(CLOUDSHADOWTEX, uv).a * strength, 0.0, 1.0);
    }

    // The ambient term plus the point lights that reach the point, the
    // ambient dimmed under a cloud's shadow.
    vec3 LitLight(vec3 world, vec3 normal) {
        vec3 n = normalize(normal);
        vec3 light = vAmbient.rgb * CloudSunLight(world);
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
