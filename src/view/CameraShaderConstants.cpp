// The camera's view as the shaders see it: written into the shared effect,
// whose pool hands the values to every material effect.
#include "view/CCamera.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "view/CameraShadowMap.h"
#include "view/ViewMatrix.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t kFogColourState = 15;
constexpr uint32_t kFogStartState = 16;
constexpr uint32_t kFogEndState = 17;
constexpr int32_t kCameraConstantsDx10Level = 9;

uint32_t FogChannelByte(float f) { return uint32_t(std::clamp(f, 0.0f, 1.0f) * 255.0f); }

} // namespace

uint32_t CCamera::PackFogColour(float fRed, float fGreen, float fBlue)
{
    return (FogChannelByte(fRed) << 16) | (FogChannelByte(fGreen) << 8) | FogChannelByte(fBlue);
}

void CCamera::SetShaderConstants()
{
    if (!g_pAPI3D)
        return;
    const RefPtr<API3DEffect> pShared = g_pAPI3D->GetSharedEffect();
    if (!pShared)
        return;
    API3DEffect& effect = *pShared;
    effect.SetValueByName("vcCamPos", &m_vcRelEye, 3);
    effect.SetValueByName("vcCamDir", &m_vcDirection, 3);
    effect.SetValueByName("mxView", m_mxRelView.Data(), 12);
    effect.SetValueByName("mxProj", &m_mxProj.m[0][0], 16);
    effect.SetValueByName("mxViewProj", &m_mxRelViewProj.m[0][0], 16);
    const float4x3 invView = InverseAdjugate(m_mxRelView);
    effect.SetValueByName("mxInvView", invView.Data(), 12);
    const float4x4 invProj = InverseCofactor(m_mxProj);
    effect.SetValueByName("mxInvProj", &invProj.m[0][0], 16);
    // The width in pixels of what the camera draws into: lines that must
    // stay visible (tracers) keep a width of their own on screen.
    const float fTargetWidth = GetTargetWidth();
    effect.SetValueByName("fTargetWidth", &fTargetWidth, 1);
    if (m_pShadow) {
        const API3DHANDLE hTransform = effect.GetParameterByName("mxShadowMapTransform", API3DHANDLE::None());
        if (hTransform.IsValid())
            effect.SetMatrix(hTransform, m_pShadow->GetShadowMapTransform());
        const API3DHANDLE hBuffer = effect.GetParameterByName("shadowBuffer", API3DHANDLE::None());
        if (hBuffer.IsValid())
            effect.SetTextureParameter(hBuffer, m_pShadow->GetCurrentTexture());
        const float fFadeStart = m_pShadow->GetFadeStart(), fFadeEnd = m_pShadow->GetFadeEnd();
        effect.SetValueByName("shadowFadeStart", &fFadeStart, 1);
        effect.SetValueByName("shadowFadeEnd", &fFadeEnd, 1);
    }
    // The frame's camera decides: a reflection drawn while the main camera
    // is under water shows the under-water picture.
    const ICamera* pCurrent = CurrentFrame().pCamera;
    const int32_t nUnderWater = pCurrent && pCurrent->IsUnderWater() ? 1 : 0;
    effect.SetValueByName("isUnderWater", &nUnderWater, 1);
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    float fog[9];
    if (!pEnvironment || !pEnvironment->GetFog(m_bUnderWater, fog))
        return;
    const float unified[9] = {fog[0], fog[1], fog[3], fog[4], fog[5], fog[6], fog[7], fog[8], fog[2]};
    effect.SetValueByName("UnifiedFog", unified, 9);
    if (g_pAPI3D->m_nShaderLevel >= kCameraConstantsDx10Level)
        return;
    g_pAPI3D->SetRenderState(kFogStartState, std::bit_cast<uint32_t>(fog[0]));
    g_pAPI3D->SetRenderState(kFogEndState, std::bit_cast<uint32_t>(fog[1]));
    g_pAPI3D->SetRenderState(kFogColourState, PackFogColour(fog[3], fog[4], fog[5]));
}
