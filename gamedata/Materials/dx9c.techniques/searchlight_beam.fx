// A searchlight's beam: planes fanning out along the lamp's +z, one metre
// across per metre along, narrowed by SPOTLIGHT_SCALE to the light's cone
// and drawn in SPOTLIGHT_COLOR, fading from the lens to the far end. A light
// without colour adds nothing.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/common.fxh"

// With the other glows, after the transparent particles.
float fRenderPriority = 305;
float4 SPOTLIGHT_COLOR : SPOTLIGHT_COLOR;
float SPOTLIGHT_SCALE : SPOTLIGHT_SCALE;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            out float vAlong;
            void main() {
                vec3 p = vec3(POSITION.xy * SPOTLIGHT_SCALE, POSITION.z);
                vAlong = TEXCOORD0.x;
                gl_Position = ToClip(ToWorld(p));
            }
        }
        fragment {
            in float vAlong;
            out vec4 oColour;
            void main() {
                float fFade = clamp(1.0 - vAlong, 0.0, 1.0);
                oColour = vec4(SPOTLIGHT_COLOR.rgb, clamp(SPOTLIGHT_COLOR.a * fFade, 0.0, 1.0));
            }
        }
    }
}
