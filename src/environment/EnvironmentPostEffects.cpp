// The environment's list of full-screen post effects, played on the camera
// of its root through the camera's post-effect queue.
#include "environment/EnvironmentObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/DeviceLockGuard.h"
#include "edax/RecordField.h"
#include "environment/EnvironmentServices.h"
#include "render/CAPID3D.h"
#include "view/CCamera.h"
#include "view/PostEffect.h"
#include "view/PostEffectQueue.h"

namespace {

// The queue is switched under the device lock: switching it off drops the
// running effects that a drawing thread may be reading.
void SwitchQueue(CCamera& camera, bool bOn)
{
    if (!g_pAPI3D) {
        camera.EnablePostEffects(bOn);
        return;
    }
    DeviceLockGuard guard(g_pAPI3D->GetLock());
    camera.EnablePostEffects(bOn);
}

PostEffectQueue* QueueOf(const CCamera* pCamera)
{
    return pCamera ? dynamic_cast<PostEffectQueue*>(pCamera->GetPostEffects()) : nullptr;
}

} // namespace

void CEnvironmentObject::PP::PPEffect::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name", EDAX_F_KEEP);
    RecordField(ar, enabled, "enabled", EDAX_F_KEEP);
    RecordField(ar, intensity, "intensity", EDAX_F_KEEP);
}

void CEnvironmentObject::PP::PPEffect::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    PostEffectQueue* pQueue = QueueOf(pEnvironment ? pEnvironment->GetCurrentCamera() : nullptr);
    if (!pQueue || !pQueue->IsEnabled())
        return;
    if (dwFieldId == FieldKey("enabled").Id()) {
        if (enabled && !pQueue->HasEffect(name))
            pQueue->AddEffect(name, intensity);
        else if (!enabled)
            pQueue->RemoveEffect(name);
    } else if (dwFieldId == FieldKey("intensity").Id()) {
        if (PostProcessing::PostEffect* pEffect = pQueue->FindEffect(name))
            pEffect->m_fIntensity = intensity;
    }
}

void CEnvironmentObject::PP::Transfer(EdaxArchive& ar)
{
    RecordField(ar, post_effect, "post_effect");
}

void CEnvironmentObject::PP::Start(CCamera* pCamera)
{
    Run(pCamera, nullptr, true);
}

void CEnvironmentObject::PP::StartWith(CCamera* pCamera, const StringA& sForced, bool bOthers)
{
    Run(pCamera, &sForced, bOthers);
}

void CEnvironmentObject::PP::Stop(CCamera* pCamera)
{
    if (pCamera)
        SwitchQueue(*pCamera, false);
    m_bStarted = false;
    m_pStartedOn = nullptr;
}

bool CEnvironmentObject::PP::Asks(const PPEffect& entry, const StringA* pForced, bool bOthers)
{
    return (pForced && entry.name == *pForced) || (entry.enabled && bOthers);
}

void CEnvironmentObject::PP::Run(CCamera* pCamera, const StringA* pForced, bool bOthers)
{
    Stop(pCamera);
    if (pCamera)
        SwitchQueue(*pCamera, true);
    PostEffectQueue* pQueue = QueueOf(pCamera);
    if (pQueue) {
        // A description keeps its switch from its last run: every entry
        // starts off, so that only what this start asks for plays. An
        // unknown name adds nothing.
        for (const PPEffect& entry : post_effect)
            if (PostProcessing::PostEffect* pEffect = pQueue->AddEffect(entry.name, entry.intensity))
                pEffect->SetEnabled(false);
        for (const PPEffect& entry : post_effect) {
            PostProcessing::PostEffect* pEffect = pQueue->FindEffect(entry.name);
            if (pEffect && Asks(entry, pForced, bOthers))
                pEffect->SetEnabled(true);
        }
    }
    m_bStarted = true;
    m_pStartedOn = pCamera;
}

// ---- the environment's side -------------------------------------------------

CCamera* CEnvironmentObject::GetCurrentCamera() const
{
    const FrameValues& frame = CurrentFrame();
    if (m_pRootObject && frame.pRoot != static_cast<ISceneRoot*>(m_pRootObject))
        return nullptr;
    return dynamic_cast<CCamera*>(frame.pCamera);
}

void CEnvironmentObject::FollowPostEffectCamera(ICamera& camera)
{
    // An environment is often built before its root has the camera that
    // will show it: the list started then goes to that camera when it first
    // draws the environment.
    if (!(m_eBehaviour & PostProcessing) || !m_postEffects.IsStarted() || (camera.GetPassFlags() & 0xFu) == 0)
        return;
    CCamera* pCamera = GetCurrentCamera();
    if (pCamera == &camera && m_postEffects.StartedOn() != pCamera)
        m_postEffects.Start(pCamera);
}

void CEnvironmentObject::PlayOldTvEffect()
{
    m_postEffects.StartWith(GetCurrentCamera(), StringA(PostEffectQueue::kOldTv), (m_eBehaviour & PostProcessing) != 0);
}

void CEnvironmentObject::RestorePostEffects()
{
    m_postEffects.Stop(GetCurrentCamera());
    if (m_eBehaviour & PostProcessing)
        m_postEffects.Start(GetCurrentCamera());
    EnvironmentServices::Get().SetPostEffectState(EnvironmentServices::kPostEffectsRestored);
}
