// The fine ripples around the eye, faded out towards the detail distance.
#include "bump.fxh"

float fRenderPriority = 1;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec2 TEXCOORD0;
            out vec3 vWorld;
            void main() {
                vWorld = BumpWorld(TEXCOORD0);
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            out vec4 oColour;
            void main() {
                vec2 tc = (vWorld.xz + vcPivot.xz) * vSeaProps[21];
                vec2 n = mix(texture(TEX_0, tc).rg, texture(TEX_1, tc).rg, fFrameBlend);
                float d = length(vWorld.xz - vcCamPos.xz);
                float fade = 1.0 - smoothstep(vSeaProps[19], vSeaProps[20], d);
                oColour = vec4(n, 0.0, clamp(vSeaProps[18] * fade, 0.0, 1.0));
            }
        }
    }
}
