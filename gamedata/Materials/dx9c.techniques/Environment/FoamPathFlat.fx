// A foam path's flat strip beyond the grid of the sea: the strip vertex
// carries its place (x, z) and weight, side, along coordinate and age.
// VDADD(0, POSITION2)
// VDADD(0, TEX4)
#include "foam.fxh"

float fRenderPriority = 22;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec2 POSITION;
            in vec4 TEXCOORD0;
            out vec4 vStrip;
            void main() {
                vStrip = TEXCOORD0;
                gl_Position = ToClip(ToWorld(vec3(POSITION.x, 0.0, POSITION.y)));
            }
        }
        fragment {
            in vec4 vStrip;
            out vec4 oColour;
            void main() {
                oColour = FoamColour(vStrip.y, vStrip.z, vStrip.x, vStrip.w);
            }
        }
    }
}
