// Tracer streaks: a glowing fan along the flight and a cross facing along it,
// one copy per tracer of a batch. TRACER_SHADER_DATA holds per tracer:
// position (3), velocity (3), size (length, width), colour (4), intensity
// (4), age and the time since release (-10 while carried).
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, TEX1)
#include "../include/common.fxh"
#include "tracers.fxh"

#define TRACER_BATCH 16
#define TRACER_FLOATS 18

// After the transparent particles: streaks glow over smoke and spray.
float fRenderPriority = 310;
int iBatchObjectsNumber = TRACER_BATCH;
float TRACER_SHADER_DATA[288];

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            in float TEXCOORD1;
            out vec2 vUv;
            out vec4 vColour;
            void main() {
                int base = clamp(int(TEXCOORD1 + 0.5), 0, TRACER_BATCH - 1) * TRACER_FLOATS;
                vec3 position = vec3(TRACER_SHADER_DATA[base], TRACER_SHADER_DATA[base + 1],
                                     TRACER_SHADER_DATA[base + 2]);
                vec3 velocity = vec3(TRACER_SHADER_DATA[base + 3], TRACER_SHADER_DATA[base + 4],
                                     TRACER_SHADER_DATA[base + 5]);
                vec2 size = vec2(TRACER_SHADER_DATA[base + 6], TRACER_SHADER_DATA[base + 7]);
                vec4 colour = vec4(TRACER_SHADER_DATA[base + 8], TRACER_SHADER_DATA[base + 9],
                                   TRACER_SHADER_DATA[base + 10], TRACER_SHADER_DATA[base + 11]);
                vec4 intensity = vec4(TRACER_SHADER_DATA[base + 12], TRACER_SHADER_DATA[base + 13],
                                      TRACER_SHADER_DATA[base + 14], TRACER_SHADER_DATA[base + 15]);
                mat3 frame = TracerFrame(velocity);
                float width = TracerWidth(size.y, position - vcPivot, 2.0);
                vec3 local = vec3(POSITION.x * width, POSITION.y * width, POSITION.z * size.x * 0.5);
                gl_Position = ToClip(position - vcPivot + frame * local);
                vUv = TEXCOORD0;
                vColour = colour * vec4(intensity.rgb, 1.0);
                vColour.a *= TracerFade(TRACER_SHADER_DATA[base + 17]);
            }
        }
        fragment {
            in vec2 vUv;
            in vec4 vColour;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(vColour.rgb * texel.rgb, clamp(vColour.a * texel.a, 0.0, 1.0));
            }
        }
    }
}
