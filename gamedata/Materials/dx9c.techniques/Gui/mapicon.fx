// Material "Gui/mapicon": the tactical map's unit icons. The tint does not
// multiply the picture: its colour is laid over it by its alpha, so a clear
// tint shows the picture as drawn, a half-clear black darkens it and an
// opaque colour shows the icon's silhouette in that colour. The GUI
// renderer's 40-byte vertex: position in normalised device coordinates (z
// the depth), a packed tint, texture coordinates and the clip rectangle.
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
                vColour = COLOR0;
                vNdc = POSITION.xy;
                vClip = TEXCOORD1;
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
                vec4 picture = texture(TEX_0, vUv);
                oColour = vec4(mix(picture.rgb, vColour.rgb, vColour.a), picture.a);
            }
        }
    }
}
