// Shells in flight: the shell mesh of a tracer group, one copy per shell of
// a batch, its z axis turned along the flight. SHELL_SHADER_DATA holds per
// shell: position (3) and velocity (3).
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, TEX1)
#include "../include/common.fxh"
#include "tracers.fxh"

#define SHELL_BATCH 32
#define SHELL_FLOATS 6

float fRenderPriority = 0;
int iBatchObjectsNumber = SHELL_BATCH;
float SHELL_SHADER_DATA[192];

technique Default {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            in float TEXCOORD1;
            out vec2 vUv;
            void main() {
                int base = clamp(int(TEXCOORD1 + 0.5), 0, SHELL_BATCH - 1) * SHELL_FLOATS;
                vec3 position = vec3(SHELL_SHADER_DATA[base], SHELL_SHADER_DATA[base + 1],
                                     SHELL_SHADER_DATA[base + 2]);
                vec3 velocity = vec3(SHELL_SHADER_DATA[base + 3], SHELL_SHADER_DATA[base + 4],
                                     SHELL_SHADER_DATA[base + 5]);
                gl_Position = ToClip(position - vcPivot + TracerFrame(velocity) * POSITION);
                vUv = TEXCOORD0;
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vec4(texture(TEX_0, vUv).rgb, 1.0); }
        }
    }
}
