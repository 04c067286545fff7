// Post effect "water_trickle": water running down the lens after the camera
// surfaces. Streaks fall with the trickle's progress, bend the picture by its
// displacement and lighten it a little; both fade as the water runs off, and
// intensityPP fades the whole.
// VDADD(0, POSITION2)
texture sourceTexture;
float2 sourceTextureSize = {1, 1};
float intensityPP = 1;
float progressTricklePP = 1;
float displacementTricklePP = 0;
float speedTricklePP = 1;
float random0to1PP = 0;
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
                // Columns of water whose front falls as the trickle goes on.
                float column = fract(sin(floor(vUv.x * 48.0) * 12.9898) * 43758.5453);
                float front = progressTricklePP * speedTricklePP * (0.6 + 0.8 * column);
                float wet = (1.0 - progressTricklePP) * step(vUv.y, front) * intensityPP;
                // Each column of water is a little lens: it bends the picture
                // across itself, and its film catches a faint sheen of light.
                float across = fract(vUv.x * 48.0) - 0.5;
                vec2 bend = displacementTricklePP * wet * vec2(across, column - 0.5) * 4.0;
                vec4 picture = textureLod(sourceTexture, vUv + bend, 0.0);
                oColour = vec4(picture.rgb + wet * (0.04 + 0.06 * column), picture.a);
            }
        }
    }
}
