// Post effect "old_tv": the picture as an old television shows it, grey,
// with dark scan lines and darkened corners; its tube never shows black, so
// the dark parts of the picture flicker with snow, a new grain each frame
// (random0to1PP). intensityPP mixes it in.
// VDADD(0, POSITION2)
texture sourceTexture;
float2 sourceTextureSize = {1, 1};
float intensityPP = 1;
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
                vec4 c = textureLod(sourceTexture, vUv, 0.0);
                float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
                vec2 texel = floor(vUv * sourceTextureSize);
                float snow = fract(sin(dot(texel + random0to1PP * 97.0, vec2(12.9898, 78.233))) * 43758.5453);
                grey = max(grey, 0.08 + 0.1 * snow);
                float line = mod(floor(vUv.y * sourceTextureSize.y), 2.0) < 1.0 ? 1.0 : 0.75;
                vec2 d = vUv - vec2(0.5);
                float corners = clamp(1.0 - dot(d, d) * 1.2, 0.0, 1.0);
                vec3 tv = vec3(grey) * line * corners;
                oColour = vec4(mix(c.rgb, tv, clamp(intensityPP, 0.0, 1.0)), c.a);
            }
        }
    }
}
