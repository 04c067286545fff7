// Particle material "Mesh". Small meshes: the mesh vertex scaled by the particle size and the angle (POSITION), the
// orientation axis (NORMAL), colour and shadow colour, the drawn position (TEXCOORD0).
// Every layer is expanded into its mesh's vertices by the particle manager.
// NUM_PARTICLE_VERTICES and NUM_PARTICLE_INDICES give the layers' common mesh
// size when every layer of the kind has the same one (-1 otherwise).
// Techniques: the default for the main cameras (pass P1 draws the layers of
// the secondary pass, added to the target), "hard" for the other cameras and
// "distorter" for distortion layers over a copy of the back buffer.
// VDADD(0, POSITION4)
// VDADD(0, NORMAL4)
// VDADD(0, DIFFUSE)
// VDADD(0, SPECULAR)
// VDADD(0, TEX4)
#include "../include/common.fxh"
#include "../include/particles.fxh"

float fRenderPriority = 200;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec4 POSITION;
            in vec4 NORMAL;
            in vec4 COLOR0;
            in vec4 TEXCOORD0;
            out vec4 vColour;
            out vec2 vUv;
            void main() {
                vec3 k = dot(NORMAL.xyz, NORMAL.xyz) > 1e-8 ? normalize(NORMAL.xyz) : vec3(0.0, 1.0, 0.0);
                float a = POSITION.w * 6.2831853;
                vec3 p = POSITION.xyz;
                vec3 turned = p * cos(a) + cross(k, p) * sin(a) + k * dot(k, p) * (1.0 - cos(a));
                vec3 world = TEXCOORD0.xyz + turned;
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(1.0), 1.0) * ParticleAmbient();
                gl_Position = ToClip(world);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vColour * ParticleTexel(vUv); }
        }
    }
    pass P1 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        vertex {
            in vec4 POSITION;
            in vec4 NORMAL;
            in vec4 COLOR0;
            in vec4 TEXCOORD0;
            out vec4 vColour;
            out vec2 vUv;
            void main() {
                vec3 k = dot(NORMAL.xyz, NORMAL.xyz) > 1e-8 ? normalize(NORMAL.xyz) : vec3(0.0, 1.0, 0.0);
                float a = POSITION.w * 6.2831853;
                vec3 p = POSITION.xyz;
                vec3 turned = p * cos(a) + cross(k, p) * sin(a) + k * dot(k, p) * (1.0 - cos(a));
                vec3 world = TEXCOORD0.xyz + turned;
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(1.0), 1.0) * ParticleAmbient();
                gl_Position = ToClip(world);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vColour * ParticleTexel(vUv); }
        }
    }
}

technique hard < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            in vec4 POSITION;
            in vec4 NORMAL;
            in vec4 COLOR0;
            in vec4 TEXCOORD0;
            out vec4 vColour;
            out vec2 vUv;
            void main() {
                vec3 k = dot(NORMAL.xyz, NORMAL.xyz) > 1e-8 ? normalize(NORMAL.xyz) : vec3(0.0, 1.0, 0.0);
                float a = POSITION.w * 6.2831853;
                vec3 p = POSITION.xyz;
                vec3 turned = p * cos(a) + cross(k, p) * sin(a) + k * dot(k, p) * (1.0 - cos(a));
                vec3 world = TEXCOORD0.xyz + turned;
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(1.0), 1.0) * ParticleAmbient();
                gl_Position = ToClip(world);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = vColour * ParticleTexel(vUv); }
        }
    }
}

technique distorter < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = Zero;
        vertex {
            in vec4 POSITION;
            in vec4 NORMAL;
            in vec4 COLOR0;
            in vec4 TEXCOORD0;
            out vec4 vColour;
            out vec2 vUv;
            void main() {
                vec3 k = dot(NORMAL.xyz, NORMAL.xyz) > 1e-8 ? normalize(NORMAL.xyz) : vec3(0.0, 1.0, 0.0);
                float a = POSITION.w * 6.2831853;
                vec3 p = POSITION.xyz;
                vec3 turned = p * cos(a) + cross(k, p) * sin(a) + k * dot(k, p) * (1.0 - cos(a));
                vec3 world = TEXCOORD0.xyz + turned;
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(1.0), 1.0) * ParticleAmbient();
                gl_Position = ToClip(world);
            }
        }
        fragment {
            in vec4 vColour;
            in vec2 vUv;
            out vec4 oColour;
            void main() {
                // The texel's alpha bends the view through the sprite.
                vec2 screen = gl_FragCoord.xy / vec2(textureSize(BACK_BUFFER, 0));
                vec2 bend = (vUv - 0.5) * ParticleTexel(vUv).a * vColour.a * 0.05;
                oColour = vec4(texture(BACK_BUFFER, screen + bend).rgb, 1.0);
            }
        }
    }
}
