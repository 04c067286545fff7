// The base heights of the grid: the two current height frames sampled where
// each grid vertex lies on the sea plane, blended, scaled by the amplitude
// and faded out beyond the height fade distance.
#include "quad.fxh"

float fRenderPriority = -10;
texture TEX_1;
float2 vcTextureScale : SS_TEXTURE_SCALE;
float2 vcTextureSize : SS_TEXTURE_SIZE;
float fHeightAmp : SS_HEIGHT_AMP;
float fFrameBlend : SS_DEPTH_PARAM;

glsl {
    // The frames keep the height in alpha, biased by 128.
    float FrameHeight(vec2 tc) {
        float a = texture(TEX_0, tc).a;
        float b = texture(TEX_1, tc).a;
        return (mix(a, b, fFrameBlend) * 255.0 - 128.0) / 128.0;
    }
}

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in float TEXCOORD0;
            void main() { gl_Position = QuadPosition(TEXCOORD0); }
        }
        fragment {
            out vec4 oHeight;
            void main() {
                vec2 p = SeaPlane(QuadGrid(gl_FragCoord.xy));
                float h = FrameHeight((p + vcPivot.xz) * vcTextureScale) * fHeightAmp;
                float d = length(p - vcCamPos.xz);
                float fade = 1.0 - smoothstep(vSeaProps[12], vSeaProps[13], d);
                oHeight = vec4(h * fade, 0.0, 0.0, 1.0);
            }
        }
    }
}
