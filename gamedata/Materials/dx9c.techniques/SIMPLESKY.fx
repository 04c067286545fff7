// The sky sphere around the world. The sky object's translation carries
// the camera's far distance in its height: the sphere itself stands on the
// sea level, centred on the absolute origin, and is drawn just in front of
// the far plane so nothing is ever clipped away or hidden behind it.
// The texture runs from the zenith (top) to the horizon (bottom) all around.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
#include "include/sky.fxh"

float fRenderPriority = 1;
// The decompression of the compressed sky: rgb x pow(x, -y x alpha).
float2 vcHDRCoeffs = {1.028, -20.0};

glsl {
    vec2 SkyUv(vec3 d) {
        d = normalize(d);
        float u = atan(d.z, d.x) * 0.15915494 + 0.5;
        float v = 1.0 - clamp(asin(clamp(d.y, -1.0, 1.0)) * 0.63661977, 0.0, 1.0);
        return vec2(u, v);
    }
}

technique simpleSky < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            out vec3 vDir;
            void main() {
                vDir = POSITION;
                gl_Position = SkyClip(POSITION);
            }
        }
        fragment {
            in vec3 vDir;
            out vec4 oColour;
            void main() {
                oColour = vec4(texture(TEX_0, SkyUv(vDir)).rgb, 1.0);
            }
        }
    }
}

technique compressedHDRSky < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            out vec3 vDir;
            void main() {
                vDir = POSITION;
                gl_Position = SkyClip(POSITION);
            }
        }
        fragment {
            in vec3 vDir;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, SkyUv(vDir));
                oColour = vec4(texel.rgb * pow(vcHDRCoeffs.x, -vcHDRCoeffs.y * texel.a), 1.0);
            }
        }
    }
}
