// Smoke trails behind tracers: a flat strip widening backwards from the
// shell, one copy per trail of a batch. SMOKE_SHADER_DATA holds per trail:
// position (3), velocity (3), size (length, width), colour (4), age and the
// time since release (-10 while carried).
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, TEX1)
#include "../include/common.fxh"
#include "tracers.fxh"

#define SMOKE_BATCH 16
#define SMOKE_FLOATS 14

// With the transparent particles, before the streaks.
float fRenderPriority = 300;
int iBatchObjectsNumber = SMOKE_BATCH;
float SMOKE_SHADER_DATA[224];

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            in float TEXCOORD1;
            out vec2 vUv;
            out vec4 vColour;
            void main() {
                int base = clamp(int(TEXCOORD1 + 0.5), 0, SMOKE_BATCH - 1) * SMOKE_FLOATS;
                vec3 position = vec3(SMOKE_SHADER_DATA[base], SMOKE_SHADER_DATA[base + 1],
                                     SMOKE_SHADER_DATA[base + 2]);
                vec3 velocity = vec3(SMOKE_SHADER_DATA[base + 3], SMOKE_SHADER_DATA[base + 4],
                                     SMOKE_SHADER_DATA[base + 5]);
                vec2 size = vec2(SMOKE_SHADER_DATA[base + 6], SMOKE_SHADER_DATA[base + 7]);
                mat3 frame = TracerFrame(velocity);
                vec3 local = vec3(POSITION.x * size.y, 0.0, POSITION.z * size.x);
                gl_Position = ToClip(position - vcPivot + frame * local);
                vUv = TEXCOORD0;
                vColour = vec4(SMOKE_SHADER_DATA[base + 8], SMOKE_SHADER_DATA[base + 9],
                               SMOKE_SHADER_DATA[base + 10], SMOKE_SHADER_DATA[base + 11]);
                vColour.a *= TracerFade(SMOKE_SHADER_DATA[base + 13]);
            }
        }
        fragment {
            in vec2 vUv;
            in vec4 vColour;
            out vec4 oColour;
            void main() { oColour = vColour * texture(TEX_0, vUv); }
        }
    }
}
