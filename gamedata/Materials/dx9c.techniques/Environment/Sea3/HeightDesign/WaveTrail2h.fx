// The height pass of a wave crest spot: its blob raises the grid vertices
// under the patch's cells.
#include "quad.fxh"
#include "../patch.fxh"

float fRenderPriority = 1;
float fAlpha : SS_ALPHA;
float2 vcCorners[4] : SS_POS_CORNERS;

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
                vec2 p = SeaPlane(QuadGrid(gl_FragCoord.xy));
                float shape = SpotShape(SpotLocal(p, vcCorners[0], vcCorners[1], vcCorners[3]));
                oHeight = vec4(0.5 * shape * fAlpha, 0.0, 0.0, 0.0);
            }
        }
    }
}
