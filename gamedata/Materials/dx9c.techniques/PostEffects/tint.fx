// Post effect "tint": the picture times tintColour (and the run's colorPP),
// mixed in by intensityPP. A plain colour grade.
// VDADD(0, POSITION2)
texture sourceTexture;
float2 sourceTextureSize = {1, 1};
float intensityPP = 1;
float3 colorPP = {1, 1, 1};
float3 tintColour = {1, 1, 1};
float fRenderPriority = 1000;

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
                oColour = vec4(mix(c.rgb, c.rgb * tintColour * colorPP, clamp(intensityPP, 0.0, 1.0)), c.a);
            }
        }
    }
}
