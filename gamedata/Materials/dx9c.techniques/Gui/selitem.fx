// Material "Gui/selitem": the mesh editor's highlight of the selected
// subsets, drawn over their own draw in a half-transparent magenta. The
// subsets keep the layout their own material gave them: position, normal
// and texture coordinates.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "../include/common.fxh"

// After the scene, so the highlight covers what it marks.
float fRenderPriority = 900;
float4 vHighlight = {1.0, 0.0, 1.0, 0.6};

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = CCW;
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec3 POSITION;
            void main() { gl_Position = ToClip(ToWorld(POSITION)); }
        }
        fragment {
            out vec4 oColour;
            void main() { oColour = vHighlight; }
        }
    }
}
