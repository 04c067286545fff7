// The stars of the sky: one point per star, its size and light from its
// brightness, twinkling by its own phase over the game time; added to the
// sky, so they fade into a bright day sky.
// VDADD(0, POSITION4)
// VDADD(0, TEX4)
#include "../include/sky.fxh"

float fRenderPriority = 2;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
        vertex {
            in vec4 POSITION;
            in vec4 TEXCOORD0;
            out vec3 vColour;
            void main() {
                gl_Position = SkyClip(POSITION.xyz);
                float twinkle = 0.8 + 0.2 * sin(fTime * 3.0 + POSITION.w * 6.2831853);
                vColour = TEXCOORD0.rgb * TEXCOORD0.a * twinkle;
                gl_PointSize = 1.0 + 2.0 * TEXCOORD0.a;
            }
        }
        fragment {
            in vec3 vColour;
            out vec4 oColour;
            void main() {
                oColour = vec4(vColour, 1.0);
            }
        }
    }
}
