// The weather's rain: a fixed cloud of quads (a place in the unit box, a
// weight and a corner each) spread over the emitter box around the eye,
// falling and drifting with the wind by the game time and wrapped back into
// the box, drawn as streaks along their fall as the camera sees it. Every
// value comes in one block per draw:
//   0-2 eye, 3-5 camera motion (x 0.01), 6-17 the origin-relative view,
//   18-33 projection, 34-36 emitter box, 37 fall speed, 38-39 wind (x, z),
//   40 transparency, 41-42 streak scale, 43 random gravity, 44 random wind,
//   45 random transparency, 46 random scale, 47-49 random place, 50 time.
// "zenable" tests the depth (the camera's own projection); "zdisable" draws
// over everything with the weather's near projection.
// VDADD(0, POSITION3)
// VDADD(0, TEX1)
// VDADD(0, TEX2)
#include "include/common.fxh"

float fRenderPriority = 300;
float vWeather[51] : SS_SHADERDATA;

glsl {
    vec3 WeatherVec3(int i) { return vec3(vWeather[i], vWeather[i + 1], vWeather[i + 2]); }
    // A row vector through the view's rotation rows.
    vec3 WeatherViewDir(vec3 v) {
        return v.x * WeatherVec3(6) + v.y * WeatherVec3(9) + v.z * WeatherVec3(12);
    }
    vec4 WeatherClip(vec3 v) {
        vec4 c = vec4(0.0);
        for (int k = 0; k < 4; ++k)
            c[k] = v.x * vWeather[18 + k] + v.y * vWeather[22 + k] + v.z * vWeather[26 + k] + vWeather[30 + k];
        return c;
    }
    // The quad's corner in clip space and its fade by the box edge.
    vec4 WeatherCorner(vec3 unit, float weight, vec2 corner, out float fade) {
        vec3 box = max(WeatherVec3(34), vec3(0.001));
        float time = vWeather[50];
        float spread = weight - 0.75;
        vec3 velocity = vec3(vWeather[38] * (1.0 + vWeather[44] * spread),
                             -vWeather[37] * (1.0 + vWeather[43] * spread),
                             vWeather[39] * (1.0 + vWeather[44] * spread));
        vec3 place = unit * 0.5 * box + WeatherVec3(47) * spread + velocity * time;
        vec3 rel = mod(place - WeatherVec3(0) + 0.5 * box, box) - 0.5 * box;
        vec3 edge = abs(rel) / (0.5 * box);
        fade = clamp((1.0 - max(edge.x, max(edge.y, edge.z))) * 4.0, 0.0, 1.0);
        vec3 view = WeatherViewDir(rel);
        // The streak lies along the fall seen against the camera's motion.
        vec3 fall = WeatherViewDir(velocity - WeatherVec3(3) * 100.0);
        vec2 along = length(fall.xy) > 1e-5 ? normalize(fall.xy) : vec2(0.0, 1.0);
        vec2 side = vec2(along.y, -along.x);
        float scale = 1.0 + vWeather[46] * spread;
        vec2 size = vec2(vWeather[41], vWeather[42]) * scale;
        view.xy += side * (corner.x - 0.5) * size.x + along * (corner.y - 0.5) * size.y;
        return WeatherClip(view);
    }
}

technique zenable < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec3 POSITION;
            in float TEXCOORD0;
            in vec2 TEXCOORD1;
            out vec2 vUv;
            out float vAlpha;
            void main() {
                float fade;
                gl_Position = WeatherCorner(POSITION, TEXCOORD0, TEXCOORD1, fade);
                vUv = TEXCOORD1;
                vAlpha = fade * vWeather[40] * (1.0 + vWeather[45] * (TEXCOORD0 - 0.75));
            }
        }
        fragment {
            in vec2 vUv;
            in float vAlpha;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(texel.rgb, texel.a * clamp(vAlpha, 0.0, 1.0));
            }
        }
    }
}

technique zdisable < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec3 POSITION;
            in float TEXCOORD0;
            in vec2 TEXCOORD1;
            out vec2 vUv;
            out float vAlpha;
            void main() {
                float fade;
                gl_Position = WeatherCorner(POSITION, TEXCOORD0, TEXCOORD1, fade);
                vUv = TEXCOORD1;
                vAlpha = fade * vWeather[40] * (1.0 + vWeather[45] * (TEXCOORD0 - 0.75));
            }
        }
        fragment {
            in vec2 vUv;
            in float vAlpha;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(texel.rgb, texel.a * clamp(vAlpha, 0.0, 1.0));
            }
        }
    }
}
