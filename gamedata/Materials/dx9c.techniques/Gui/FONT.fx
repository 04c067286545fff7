// Material "Gui/FONT": texts placed in the view. The font's 40-byte vertex:
// position already in normalised device coordinates (z the depth), a packed
// colour, the glyph's texture coordinates and a colour of four floats; the
// glyphs are the alpha of TEX_0.
// VDADD(0, POSITION3)
// VDADD(0, DIFFUSE)
// VDADD(0, TEX2)
// VDADD(0, TEX4)
#include "../include/common.fxh"

// Last of all: labels stay readable over the scene and its lines.
float fRenderPriority = 1000;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec3 POSITION;
            in vec4 COLOR0;
            in vec2 TEXCOORD0;
            in vec4 TEXCOORD1;
            out vec2 vUv;
            out vec4 vColour;
            void main() {
                vUv = TEXCOORD0;
                vColour = COLOR0 * TEXCOORD1;
                gl_Position = vec4(POSITION, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            in vec4 vColour;
            out vec4 oColour;
            void main() { oColour = vec4(vColour.rgb, vColour.a * texture(TEX_0, vUv).a); }
        }
    }
}
