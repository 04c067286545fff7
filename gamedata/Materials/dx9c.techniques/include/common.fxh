// Values every effect of the game shares. The view-projection matrix lives
// in the effect pool: the camera sets it once for all effects.
shared float4x4 mxViewProj : VIEWPROJECTION;
float4x3 mxWorld : WORLD;
float4 vMaterialColor : MATERIALCOLOR = {1, 1, 1, 1};
texture TEX_0;
bool bUseTexture = false;
// Set once a frame by the client for every effect: game time, real time and
// real frame time in seconds, and the offset of the world's origin.
shared float fTime;
shared float fSysTime;
shared float fSysTimeDiff;
shared float3 vcPivot;
// The drawing camera's view, set by the camera before it draws: eye and
// direction, view, projection and their inverses (origin-relative), whether
// the frame's camera is under water, and the fog (start, end, colour, ...).
shared float3 vcCamPos;
shared float3 vcCamDir;
shared float4x3 mxView;
shared float4x4 mxProj;
shared float4x3 mxInvView;
shared float4x4 mxInvProj;
// The width in pixels of the camera's target (0 when no camera set it).
shared float fTargetWidth;
shared int isUnderWater;
shared float UnifiedFog[9];

glsl {
    // A row vector times a row-major matrix, as the engine's matrices are.
    vec3 ToWorld(vec3 position) { return mxWorld * vec4(position, 1.0); }
    vec4 ToClip(vec3 world) { return mxViewProj * vec4(world, 1.0); }
}
