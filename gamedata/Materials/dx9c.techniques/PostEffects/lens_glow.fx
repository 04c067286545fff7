// Post effect "lens_glow" in two passes: "bright" keeps what of the picture
// is brighter than half (stretched back to 0..1) in a target of half the
// size; the default technique adds it to the picture, tinted by colorPP and
// scaled by intensityPP.
// VDADD(0, POSITION2)
texture sourceTexture;
texture advanceTexture1;
float2 sourceTextureSize = {1, 1};
float2 advanceTexture1Size = {1, 1};
float intensityPP = 1;
float3 colorPP = {1, 1, 1};
float fRenderPriority = 1000;

technique bright {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec2 POSITION;
            out vec2 vUv;
            void main() {
                vUv = vec2(POSITION.x * 0.5 + 0.5, 0.5 - POSITION.y * 0.5);
                gl_Position = vec4(POSITION, 0.0, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 c = textureLod(sourceTexture, vUv, 0.0);
                oColour = vec4(max(c.rgb - 0.5, 0.0) * 2.0, 1.0);
            }
        }
    }
}

technique Default {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec2 POSITION;
            out vec2 vUv;
            void main() {
                vUv = vec2(POSITION.x * 0.5 + 0.5, 0.5 - POSITION.y * 0.5);
                gl_Position = vec4(POSITION, 0.0, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 c = textureLod(sourceTexture, vUv, 0.0);
                vec3 glow = textureLod(advanceTexture1, vUv, 0.0).rgb * colorPP * intensityPP;
                oColour = vec4(c.rgb + glow, c.a);
            }
        }
    }
}
