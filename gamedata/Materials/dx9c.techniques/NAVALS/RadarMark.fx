// A mark on a cockpit's radar screen: a quad laid in the screen's x, z
// plane at the mark's place (range over the radar's range, times the
// screen's radius), turned by the mark's angle and sized by its scale.
// VDADD(0, POSITION3)
// VDADD(0, TEX2)
#include "../include/common.fxh"

float2 vObjectPosition : SS_OBJECT_POSITION;
float4x3 mxRadarLocator : SS_RADAR_LOCATOR;
float fScreenRadius : SS_SCREEN_RADIUS;
float fRadarDistance : SS_RADAR_DISTANCE;
float fObjectRadius : SS_OBJECT_RADIUS;
float fRotateAngle : SS_OBJECT_ROTATE_ANGLE;
float fRadarPeriod : SS_RADAR_PERIOD;
float2 vScale : SS_SCALE;

// Over the screen's own face.
float fRenderPriority = 310;

technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            out vec2 vUv;
            void main() {
                float k = fScreenRadius / max(fRadarDistance, 1e-6);
                float c = cos(fRotateAngle);
                float s = sin(fRotateAngle);
                // A land mark is as large as its land; the others their scale.
                vec2 size = vScale + vec2(2.0 * fObjectRadius * k);
                vec2 corner = vec2(POSITION.x * size.x, POSITION.z * size.y);
                vec2 turned = vec2(c * corner.x + s * corner.y, -s * corner.x + c * corner.y);
                vec2 onScreen = vObjectPosition * k + turned;
                vec3 world = mxRadarLocator * vec4(onScreen.x, 0.002, onScreen.y, 1.0);
                gl_Position = ToClip(world);
                vUv = TEXCOORD0;
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = texture(TEX_0, vUv); }
        }
    }
}
