// Particle material "Billaser". Sprites stretched along their motion: as billboards, with the drawn
// velocity in TEXCOORD0.
// NUM_PARTICLE_VERTICES and NUM_PARTICLE_INDICES give the layers' common mesh
// size when every layer of the kind has the same one (-1 otherwise).
// VDADD(0, POSITION4)
// VDADD(0, NORMAL4)
// VDADD(0, DIFFUSE)
// VDADD(0, SPECULAR)
// VDADD(0, TEX4)
#include "include/common.fxh"

float fRenderPriority = 200;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec4 POSITION;
            in vec4 NORMAL;
            in vec4 COLOR0;
            in vec4 TEXCOORD0;
            out vec4 vColour;
            void main() {
                vColour = COLOR0;
                gl_Position = ToClip(NORMAL.xyz);
            }
        }
        fragment {
            in vec4 vColour;
            out vec4 oColour;
            void main() {
                oColour = vColour;
            }
        }
    }
}
