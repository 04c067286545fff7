// Material "Gui/line": the cameras' immediate lines (debug lines, axes).
// A 16-byte vertex: position (origin-relative after the world matrix) and
// an ARGB colour.
// VDADD(0, POSITION3)
// VDADD(0, DIFFUSE)
#include "../include/common.fxh"

// After the scene, so lines show over what they mark.
float fRenderPriority = 900;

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
            in vec4 COLOR0;
            out vec4 vColour;
            void main() {
                vColour = COLOR0;
                gl_Position = ToClip(ToWorld(POSITION));
            }
        }
        fragment {
            in vec4 vColour;
            out vec4 oColour;
            void main() { oColour = vColour; }
        }
    }
}
