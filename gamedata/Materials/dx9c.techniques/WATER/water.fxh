// The first water surface. Its vertices carry grid coordinates, not
// positions: ring, row and column (bytes), the height (4096 units per the
// sea's amplitude) and the two slopes. "WATER_DATA" turns them into a
// surface around the grid origin (the world matrix).
#include "../include/common.fxh"

float fRenderPriority = 20;
// 44 values, see the surface's constant block.
float4 vWaterData[11] : WATER_DATA;
// Bump frame, sky cube (with the live reflections), foam.
textureCUBE TEX_1;
texture TEX_2;
// Towards the sun; the environment sets it once it exists.
shared float3 vSunDirection = {0.3, 0.45, 0.84};

glsl {
    float WaterValue(int i) { return vWaterData[i / 4][i % 4]; }
    // The eye of the current view-projection: the point that projects to
    // x = y = w = 0 (row vectors, so the matrix's columns are the planes).
    vec3 ViewEye() {
        vec4 px = vec4(mxViewProj[0][0], mxViewProj[1][0], mxViewProj[2][0], mxViewProj[3][0]);
        vec4 py = vec4(mxViewProj[0][1], mxViewProj[1][1], mxViewProj[2][1], mxViewProj[3][1]);
        vec4 pw = vec4(mxViewProj[0][3], mxViewProj[1][3], mxViewProj[2][3], mxViewProj[3][3]);
        mat3 planes = transpose(mat3(px.xyz, py.xyz, pw.xyz));
        return inverse(planes) * -vec3(px.w, py.w, pw.w);
    }
    // The cube's side faces carry the sky by height. Its -z and +z faces are
    // the targets of the reflection and flare cameras, cleared to an alpha of
    // 0: what those cameras drew shows, elsewhere the sky of that height.
    vec3 ReflectedSky(vec3 r) {
        vec4 hit = texture(TEX_1, r);
        vec3 sky = texture(TEX_1, vec3(length(r.xz), r.y, 0.0)).rgb;
        return mix(sky, hit.rgb, hit.a);
    }
}

technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec4 BLENDWEIGHT;
            in vec2 POSITION;
            in vec2 TEXCOORD0;
            out vec3 vWorld;
            out vec3 vLocal;
            out vec3 vNormal;
            out vec3 vEye;
            void main() {
                vec4 b = floor(BLENDWEIGHT * 255.0 + 0.5);
                float row = b.y > 127.0 ? b.y - 256.0 : b.y;
                float column = b.z > 127.0 ? b.z - 256.0 : b.z;
                float cell = WaterValue(0) * exp2(b.x);
                vLocal = vec3(column * cell, POSITION.x * WaterValue(1), row * cell);
                vec2 slope = TEXCOORD0 * WaterValue(1) * WaterValue(2);
                vNormal = normalize(vec3(-slope.x, 1.0, -slope.y));
                vWorld = ToWorld(vLocal);
                vEye = ViewEye();
                gl_Position = ToClip(vWorld);
            }
        }
        fragment {
            in vec3 vWorld;
            in vec3 vLocal;
            in vec3 vNormal;
            in vec3 vEye;
            out vec4 oColour;
            void main() {
                vec3 toEye = vEye - vWorld;
                float dist = length(toEye);
                vec3 view = toEye / max(dist, 1e-4);
                // Near bump fades out between the bump bands.
                vec2 place = vLocal.xz + vec2(WaterValue(36), WaterValue(37));
                float nearBand = clamp(WaterValue(4) + dist * WaterValue(8), 0.0, 1.0);
                vec3 nearBump = texture(TEX_0, place * WaterValue(13)).rbg * 2.0 - 1.0;
                vec3 farBump = texture(TEX_0, place * WaterValue(15)).rbg * 2.0 - 1.0;
                vec3 bump = mix(farBump * WaterValue(16), nearBump * WaterValue(14), nearBand);
                vec3 n = normalize(vNormal + vec3(bump.x, 0.0, bump.z));
                float cosine = clamp(dot(n, view), 0.0, 1.0);
                float fresnel = clamp(WaterValue(31) + (1.0 - WaterValue(31)) * pow(1.0 - cosine, 5.0) * WaterValue(30),
                                      0.0, 1.0);
                vec3 sky = ReflectedSky(reflect(-view, n)) * vec3(WaterValue(24), WaterValue(25), WaterValue(26));
                vec3 water = vec3(WaterValue(21), WaterValue(22), WaterValue(23)) *
                             vec3(WaterValue(27), WaterValue(28), WaterValue(29));
                vec3 colour = mix(water, sky, fresnel);
#ifdef WATER_FOAM
                float foamFade = clamp(WaterValue(6) + dist * WaterValue(10), 0.0, 1.0);
                vec4 foam = texture(TEX_2, place * vec2(WaterValue(38), WaterValue(38)) +
                                               vec2(WaterValue(42), WaterValue(43)));
                colour = mix(colour, foam.rgb, clamp(foam.a * WaterValue(40), 0.0, 1.0) * foamFade);
#endif
#ifdef WATER_FLARE
                vec3 halfway = normalize(normalize(vSunDirection) + view);
                vec3 glintNormal = normalize(vNormal + vec3(nearBump.x, 0.0, nearBump.z) * WaterValue(18));
                colour += vec3(pow(clamp(dot(glintNormal, halfway), 0.0, 1.0), 200.0));
#endif
                oColour = vec4(colour, 1.0);
            }
        }
    }
}
