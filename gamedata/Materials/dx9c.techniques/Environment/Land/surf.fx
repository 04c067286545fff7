// The surf along the shore, rising and falling with the sea: each vertex
// carries the wave terms of its point of the sea's height grid (texture sets
// 1 to 3: six cosine, then six sine terms) and "SS_HARMONICS" the matching
// terms of the cycle's phase, so their product is the sea's height there.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// VDADD(0, TEX4)
// VDADD(0, TEX4)
// VDADD(0, TEX4)
#include "../../include/common.fxh"

float fRenderPriority = 10;
float4 vcLandColour = {0.92, 0.95, 0.96, 1};
float afHarmonics[12] : SS_HARMONICS;
float fSurfAmp : SS_AMP = 1;
float2 vcSurfScale : SS_SCALE = {1, 1};

// Squared distance scale and offset of the land's fade: 1 near, 0 far.
float2 vcHideDist : SS_HIDEDISTSQ = {-0.001, 15};

glsl {
    vec4 SurfColour(vec3 world, vec3 normal) {
        float light = 0.45 + 0.55 * clamp(normalize(normal).y, 0.0, 1.0);
        vec3 d = world - vcCamPos;
        float fade = clamp(length(d) * vcHideDist.x + vcHideDist.y, 0.0, 1.0);
        return vec4(vcLandColour.rgb * light, vcLandColour.a * fade);
    }
    float SurfHeight(vec4 c0123, vec4 c45s12, vec4 s3456) {
        vec4 t0 = vec4(afHarmonics[0], afHarmonics[1], afHarmonics[2], afHarmonics[3]);
        vec4 t1 = vec4(afHarmonics[4], afHarmonics[5], afHarmonics[6], afHarmonics[7]);
        vec4 t2 = vec4(afHarmonics[8], afHarmonics[9], afHarmonics[10], afHarmonics[11]);
        return dot(c0123, t0) + dot(c45s12, t1) + dot(s3456, t2);
    }
}

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec3 POSITION;
            in vec3 NORMAL;
            in vec4 TEXCOORD1;
            in vec4 TEXCOORD2;
            in vec4 TEXCOORD3;
            out vec3 vWorld;
            out vec3 vNormal;
            void main() {
                vec3 p = POSITION;
                p.y += fSurfAmp * SurfHeight(TEXCOORD1, TEXCOORD2, TEXCOORD3);
                vWorld = ToWorld(p);
                vNormal = mat3(mxWorld) * NORMAL;
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            in vec3 vNormal;
            out vec4 oColour;
            void main() { oColour = SurfColour(vWorld, vNormal); }
        }
    }
}
