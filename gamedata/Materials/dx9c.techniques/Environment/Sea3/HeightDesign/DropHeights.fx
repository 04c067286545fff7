// The height pass of a drop: its ring raises the grid vertices under the
// patch's cells by the drop's amplitude.
#include "quad.fxh"
#include "../patch.fxh"

float fRenderPriority = 0;
// Centre x and z (world), radius, amplitude, normal power, the drop's time.
float vDrop[6] : SS_DROP_DATA;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = ONE;
        DestBlend = ONE;
        vertex {
            in float TEXCOORD0;
            void main() { gl_Position = QuadPosition(TEXCOORD0); }
        }
        fragment {
            out vec4 oHeight;
            void main() {
                vec2 p = SeaPlane(QuadGrid(gl_FragCoord.xy)) + vcPivot.xz;
                float rho = length(p - vec2(vDrop[0], vDrop[1])) / max(vDrop[2], 1e-3);
                oHeight = vec4(vDrop[3] * DropRing(rho, vDrop[5]), 0.0, 0.0, 0.0);
            }
        }
    }
}
