// Material "Gui/mapstencil": the tactical map's stencil image. It shows its
// tint only where the detection areas marked the stencil, and clears the
// marks it covers, so the next frame starts clean. The GUI renderer's
// 40-byte vertex: position in normalised device coordinates (z the depth),
// a packed tint, texture coordinates and the clip rectangle.
// VDADD(0, POSITION3)
// VDADD(0, DIFFUSE)
// VDADD(0, TEX2)
// VDADD(0, TEX4)
#include "../include/common.fxh"
#include "../include/guiclip.fxh"

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        StencilEnable = true;
        StencilFunc = Equal;
        StencilRef = 1;
        StencilFail = Keep;
        StencilZFail = Keep;
        StencilPass = Zero;
        vertex {
            in vec3 POSITION;
            in vec4 COLOR0;
            in vec2 TEXCOORD0;
            in vec4 TEXCOORD1;
            out vec4 vColour;
            out vec2 vNdc;
            out vec4 vClip;
            void main() {
                vColour = COLOR0;
                vNdc = POSITION.xy;
                vClip = TEXCOORD1;
                gl_Position = vec4(POSITION, 1.0);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vNdc;
            in vec4 vClip;
            out vec4 oColour;
            void main() {
                if (OutsideGuiClip(vNdc, vClip))
                    discard;
                oColour = vColour;
            }
        }
    }
}
