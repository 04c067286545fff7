// The large swell far out: the height frames' slopes at a larger scale,
// stronger where the wind map blows; "single" for a camera high above the
// sea, "common" otherwise.
#include "bump.fxh"

float fRenderPriority = 0;
texture TEX_2;
texture TEX_3;

glsl {
    vec4 FarBump(vec3 world, float strength) {
        vec2 tc = (world.xz + vcPivot.xz) / max(vSeaProps[24], 1e-3);
        vec2 n = mix(texture(TEX_0, tc).rg, texture(TEX_1, tc).rg, fFrameBlend);
        float wind = pow(texture(TEX_2, tc * vSeaProps[8]).r, vSeaProps[9]);
        float d = length(world.xz - vcCamPos.xz);
        float fade = smoothstep(vSeaProps[22], vSeaProps[23], d);
        return vec4(n, 0.0, clamp(strength * wind * max(fade, 0.25) * vSeaProps[25], 0.0, 1.0));
    }
}

technique common < string Mode = "transparent"; > {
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
            void main() { oColour = FarBump(vWorld, 0.6); }
        }
    }
}

technique single < string Mode = "transparent"; > {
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
            void main() { oColour = FarBump(vWorld, 1.0); }
        }
    }
}
