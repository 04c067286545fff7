// Material "Gui/mapcoloredgeometry": the tactical map's order lines and the
// camera's view cone, each vertex in its own colour. The 12-byte vertex:
// position already in normalised device coordinates, then a packed colour.
// The renderer's scissor clips it to the map.
// VDADD(0, POSITION2)
// VDADD(0, DIFFUSE)
#include "../include/common.fxh"

float vTransform[6] : SS_TRANSFORM;
float fDepth : SS_DEPTH;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ScissorTestEnable = true;
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec2 POSITION;
            in vec4 COLOR0;
            out vec4 vColour;
            void main() {
                vColour = COLOR0;
                gl_Position = vec4(POSITION, fDepth, 1.0);
            }
        }
        fragment {
            in vec4 vColour;
            out vec4 oColour;
            void main() { oColour = vColour; }
        }
    }
}
