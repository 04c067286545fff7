// Particle material "Floating". Sprites lying on the water surface: as billboards, the corner laid in the horizontal
// plane at the drawn position on the water.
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
                vec2 c = ParticleTurn(POSITION.xy, POSITION.w);
                vec3 world = NORMAL.xyz + vec3(c.x, 0.0, c.y);
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(NORMAL.w), 1.0) * ParticleAmbient();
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
                vec2 c = ParticleTurn(POSITION.xy, POSITION.w);
                vec3 world = NORMAL.xyz + vec3(c.x, 0.0, c.y);
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(NORMAL.w), 1.0) * ParticleAmbient();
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
                vec2 c = ParticleTurn(POSITION.xy, POSITION.w);
                vec3 world = NORMAL.xyz + vec3(c.x, 0.0, c.y);
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(NORMAL.w), 1.0) * ParticleAmbient();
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
                vec2 c = ParticleTurn(POSITION.xy, POSITION.w);
                vec3 world = NORMAL.xyz + vec3(c.x, 0.0, c.y);
                vUv = step(vec2(0.0), POSITION.xy);
                vColour = COLOR0 * vec4(vec3(NORMAL.w), 1.0) * ParticleAmbient();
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
