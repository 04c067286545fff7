// Post effect "water_trickle": water running down the lens after the camera
// surfaces. Streaks fall with the trickle's progress and bend the picture by
// its displacement; intensityPP fades the whole.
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
                float bend = displacementTricklePP * wet * (column - 0.5) * 0.02;
                oColour = textureLod(sourceTexture, vUv + vec2(bend, 0.0), 0.0);
            }
        }
    }
}
