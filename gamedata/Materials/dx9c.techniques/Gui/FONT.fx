// Material "Gui/FONT": texts placed in the view and the GUI's texts. The
// font's 40-byte vertex: position already in normalised device coordinates
// (z the depth), a packed colour, the glyph's texture coordinates and four
// floats: a colour for the cameras' texts, and with GUI_CLIP the GUI's clip
// rectangle (screen fractions), outside which nothing is drawn. The glyphs
// are the alpha of TEX_0.
// VDADD(0, POSITION3)
// VDADD(0, DIFFUSE)
// VDADD(0, TEX2)
// VDADD(0, TEX4)
#include "../include/common.fxh"
#include "../include/guiclip.fxh"

// Last of all: labels stay readable over the scene and its lines.
float fRenderPriority = 1000;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
#ifdef GUI_CLIP
        // Each GUI request lies nearer than the one before it.
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = true;
#else
        ZEnable = false;
        ZWriteEnable = false;
#endif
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
            out vec2 vNdc;
            out vec4 vClip;
            void main() {
                vUv = TEXCOORD0;
#ifdef GUI_CLIP
                vColour = COLOR0;
                vClip = TEXCOORD1;
#else
                vColour = COLOR0 * TEXCOORD1;
                vClip = vec4(0.0, 0.0, 1.0, 1.0);
#endif
                vNdc = POSITION.xy;
                gl_Position = vec4(POSITION, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            in vec4 vColour;
            in vec2 vNdc;
            in vec4 vClip;
            out vec4 oColour;
            void main() {
                if (OutsideGuiClip(vNdc, vClip))
                    discard;
                oColour = vec4(vColour.rgb, vColour.a * texture(TEX_0, vUv).a);
            }
        }
    }
}
