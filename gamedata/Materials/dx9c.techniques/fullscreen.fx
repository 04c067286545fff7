// Draws tScreen over the whole target. The full-screen quad gives two floats
// of clip-space position per vertex; the texture coordinates follow from them,
// row 0 of the texture at the top of the target.
// VDADD(0, POSITION2)
texture tScreen;
// The texture's size in texels, set by the graphics API. GL's pixel centres
// already meet the texel centres, so no half-texel shift is made with it.
float2 textureSize = {1, 1};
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
            void main() { oColour = textureLod(tScreen, vUv, 0.0); }
        }
    }
}
