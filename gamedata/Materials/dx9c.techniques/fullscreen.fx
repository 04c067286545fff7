// Draws TEX_0 over the whole target: positions are given in clip space.
// VDADD(0, POSITION3)
// VDADD(0, TEX2)
texture TEX_0;
float4 vColorScale = {1, 1, 1, 1};
float fRenderPriority = 1000;

technique Default {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            void main() {
                vUv = TEXCOORD0;
                gl_Position = vec4(POSITION.xy, 0.0, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = texture(TEX_0, vUv) * vColorScale; }
        }
    }
}
