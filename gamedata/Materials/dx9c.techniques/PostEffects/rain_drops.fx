// Post effect "rain_drops": one unit quad per lens drop, placed at the
// drop's screen position (positionPP, -1..1), sized by the drop size plus
// its random part times the drop's size factor (elementsDataPP: size x, y,
// random size x, y; randomFactorPP), stretched along its run (directionPP);
// it shows the picture behind it magnified and flipped, as a drop does.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
texture sourceTexture;
float2 sourceTextureSize = {1, 1};
float intensityPP = 1;
float4 elementsDataPP = {0.1, 0.1, 0, 0};
float2 positionPP = {0, 0};
float randomFactorPP = 0;
float2 directionPP = {0, 0};
float fRenderPriority = 1000;

technique Default {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec2 TEXCOORD0;
            out vec2 vLocal;
            out vec2 vScreen;
            void main() {
                vec2 size = elementsDataPP.xy + elementsDataPP.zw * randomFactorPP;
                float run = length(directionPP);
                vec2 along = run > 1e-5 ? directionPP / run : vec2(0.0, -1.0);
                vec2 side = vec2(-along.y, along.x);
                // A running drop draws out along its way.
                vec2 offset = side * POSITION.x * size.x + along * POSITION.y * size.y * (1.0 + 0.5 * min(run, 1.0));
                vec2 p = positionPP + offset;
                vLocal = POSITION.xy * 2.0;
                vScreen = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
                gl_Position = vec4(p, 0.0, 1.0);
            }
        }
        fragment {
            in vec2 vLocal;
            in vec2 vScreen;
            out vec4 oColour;
            void main() {
                float r = length(vLocal);
                if (r > 1.0)
                    discard;
                vec2 bent = vScreen - vLocal * 0.05;
                vec4 behind = textureLod(sourceTexture, bent, 0.0);
                float rim = smoothstep(0.6, 1.0, r);
                oColour = vec4(mix(behind.rgb * 1.1, behind.rgb * 0.6, rim), (1.0 - rim * 0.5) * intensityPP);
            }
        }
    }
}
