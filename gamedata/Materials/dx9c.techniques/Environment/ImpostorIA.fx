// The trees of one kind as impostors: one quad (stream 0: the corner at
// +-6, its normal and texture coordinate) per tree position (stream 1, per
// instance, island-local). The quad turns toward the camera about the
// vertical and stands with its foot on the tree's position; TEX_0 is the
// impostor texture, whose clear texels are cut away. USE_SPOT_LIGHTS adds
// the searchlights.
// VDADD(0, POSITION3)
// VDADD(0, NORMAL3)
// VDADD(0, TEX2)
// IDADD(1, TEX3)
#include "../include/common.fxh"
#include "../include/lit.fxh"

float fRenderPriority = 20;

glsl {
    vec3 TreeCorner(vec3 corner, vec3 tree) {
        vec3 root = ToWorld(tree);
        vec3 toEye = vcCamPos - root;
        vec3 side = normalize(vec3(toEye.z, 0.0, -toEye.x) + vec3(1e-5, 0.0, 0.0));
        return root + side * corner.x + vec3(0.0, corner.y + 6.0, 0.0);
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
            in vec2 TEXCOORD0;
            in vec3 TEXCOORD1;
            out vec3 vWorld;
            out vec2 vUv;
            void main() {
                vWorld = TreeCorner(POSITION, TEXCOORD1);
                vUv = TEXCOORD0;
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                if (texel.a < 0.5)
                    discard;
                oColour = vec4(texel.rgb * LitLight(vWorld, vec3(0.0, 1.0, 0.0)), 1.0);
            }
        }
    }
}
