// Material "Gui/menuitemnoalpha": an opaque picture in the GUI, such as the
// scene drawn into a texture; its alpha is ignored. The 40-byte vertex of the
// GUI renderer: position in normalised device coordinates (z the depth), a
// packed tint, texture coordinates and the clip rectangle (screen fractions).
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
        AlphaBlendEnable = false;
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
                oColour = vec4(vColour.rgb * texture(TEX_0, vUv).rgb, 1.0);
            }
        }
    }
}
