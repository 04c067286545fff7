// Which of a person's bodies and parts show, by the size he takes on screen;
// whether he counts as seen; his part in the camera's collection, lights and
// passes; and noticing the camera looking him in the eye.
#include "crew/CHumanObject.h"

#include "crew/CCameraTarget.h"
#include "crew/CHumanMesh.h"
#include "crew/CTeam.h"
#include "crew/CTeamSlot.h"
#include "crew/IHumanCrew.h"
#include "crew/LookTargetQueue.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"

#include <cmath>

namespace {

// Decides for each camera how much of a person is shown. AddToRenderCycle first lets UpdateLod
// measure him against the view; a new level or a change of visibility goes to SetDetailLevel,
// which switches body parts and companions. It then checks whether the camera looks him in the
// eye, and NoticeCamera turns that into a look target, which ApplyLights later has the head
// follow.
constexpr const char* kSkinPart = "Skin";
constexpr const char* kPalmsPart = "Palms";
constexpr const char* kHeadPart = "Head";
constexpr const char* kLowSkinPart = "LowSkin";
// The four scene passes of the main cameras.
constexpr uint32_t kScenePasses = 0xF;

// The full parts and the low skin exclude each other, so the two versions of the body are not
// shown together.
void ShowFullBody(CHumanMesh& mesh, bool bFull)
{
    for (const char* pszPart : {kSkinPart, kPalmsPart, kHeadPart})
        mesh.SetPartActive(pszPart, bFull);
    mesh.SetPartActive(kLowSkinPart, !bFull);
}

} // namespace

// One signal shared by all people, created at the first call.
CHumanObject::CameraWatchSignal& CHumanObject::SignalCameraWatch()
{
    static CameraWatchSignal s_signal;
    return s_signal;
}

// A hidden person or one without a bounding radius keeps the values last measured.
void CHumanObject::UpdateLod(ICamera& camera)
{
    if (m_fBoundingRadius == 0.0f || m_bHidden)
        return;
    float3 vcCentre = m_mxWorld.Translation();
    vcCentre.y += kLodCentreHeight;
    // The camera's answer of 0 counts as in view here. The centre is relative to the frame's
    // origin, which is why the origin is added for the projected size below.
    const int32_t bInFrustum = camera.IsSphereVisibleRelative(vcCentre, m_fBoundingRadius) == 0 ? 1 : 0;
    if (bInFrustum != m_bInFrustrum) {
        m_bInFrustrum = bInFrustum;
        OnVisibilityChanged();
    }
    const bool bThresholds = m_lodTreshold.GetSize() > 0;
    m_fProjectedSize = bThresholds
                           ? camera.GetProjectedSize(vcCentre + CurrentFrame().vcOrigin, m_fBoundingRadius)
                           : kUnmeasuredSize;
    if (!m_bInFrustrum || !bThresholds)
        return;
    // The first threshold exceeded gives the level, so the list has to run from large to small.
    // With 200 and 50, a size of 300 gives level 0, 100 gives 1, and 20 gives 2, as does exactly
    // 50.
    uint32_t dwLevel = m_lodTreshold.GetSize();
    for (uint32_t i = 0; i < m_lodTreshold.GetSize(); ++i)
        if (m_fProjectedSize > m_lodTreshold[i]) {
            dwLevel = i;
            break;
        }
    if (dwLevel != m_curLodLevel) {
        const uint32_t dwOld = m_curLodLevel;
        m_curLodLevel = dwLevel;
        OnLodChanged(dwOld, dwLevel);
    }
}

void CHumanObject::OnLodChanged(uint32_t dwOld, uint32_t dwNew)
{
    (void)dwOld;
    // Stored because OnVisibilityChanged applies the same level again from this member.
    m_nDetailLevel = int32_t(dwNew);
    SetDetailLevel(m_nDetailLevel);
}

void CHumanObject::OnVisibilityChanged()
{
    SetDetailLevel(m_nDetailLevel);
}

// Level 0 shows the full body with face and head active, level 1 the low skin with only the head,
// and level 2 stops both. It switches parts but does not change the attached body. A dismembered
// body is left as it is.
void CHumanObject::SetDetailLevel(int32_t nLevel)
{
    if (!m_pActiveMesh || m_pActiveMesh->IsDismembered())
        return;
    switch (nLevel) {
    case 0:
    case 1:
        EnableCompanions(nLevel == 0, true);
        if (m_pMesh)
            ShowFullBody(*m_pMesh, nLevel == 0);
        else if (m_pLowMesh)
            m_pLowMesh->SetPartActive(kLowSkinPart, true);
        break;
    case 2:
        EnableCompanions(false, false);
        if (m_pLowMesh)
            m_pLowMesh->SetPartActive(kLowSkinPart, true);
        break;
    default: break;
    }
}

// Only the main and first-person kinds are accepted; any other kind, or a body that was not built,
// leaves the active one in place.
void CHumanObject::SetMeshKind(int32_t nKind)
{
    CHumanMesh* pWanted = nKind == CHumanMesh::kMainBody ? m_pMesh : nKind == CHumanMesh::kFirstPerson ? m_pFpMesh : nullptr;
    if (!pWanted || pWanted == m_pActiveMesh)
        return;
    if (m_pActiveMesh) {
        // The body put away finishes the animation it plays.
        m_pActiveMesh->m_bForceAnimation = 1;
        DetachChild(m_pActiveMesh);
    }
    AttachChild(pWanted);
    m_pActiveMesh = pWanted;
    RebindMeshUsers();
}

int32_t CHumanObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    // Other passes are turned away before UpdateLod, so that they cannot change the person's
    // detail level.
    if (!m_bRenderEnabled || !(camera.GetPassFlags() & kScenePasses))
        return 0;
    UpdateLod(camera);
    const float3 vcEye = camera.GetEyePosition();
    m_fCameraDistance = Length(GetPosition() - vcEye);
    float3 vcEyePoint;
    if (m_fCameraDistance < kEyeContactDistance && IsHeadEnabled() && m_pLookTargets && GetEyePosition(vcEyePoint)) {
        const float3 vcToEyes = vcEyePoint - vcEye;
        const float fLength = Length(vcToEyes);
        // The length test avoids a division by zero when the camera sits exactly at the eyes. The
        // closer the dot product is to 1, the more directly the camera looks at them.
        if (fLength > 0.0f && Dot(vcToEyes * (1.0f / fLength), camera.GetLookVector()) > kEyeContactDot)
            NoticeCamera(camera);
    }
    if (!IsVisible())
        return 0;
    // The person's own m_nMeshLod is passed on in place of the level the caller gave.
    return CAbstract3DObject::AddToRenderCycle(camera, nVisibility, m_nMeshLod);
}

// Expects m_pLookTargets to be set, which the caller has tested. If he already looks at a camera
// target, its time is only extended from now, and no signal is sent.
void CHumanObject::NoticeCamera(ICamera& camera)
{
    CLookTarget* pLast = m_pLookTargets->GetCurrent();
    if (pLast && pLast->IsCameraTarget()) {
        pLast->SetExpiry(pLast->GetDuration() + CurrentFrame().fGameTime);
        return;
    }
    m_pLookTargets->PushBack(new CCameraTarget(kCameraTargetSeconds));
    CNavalObject* pVessel = GetCarrierVessel();
    if (!pVessel)
        return;
    // Listeners get the camera itself for a person without a team slot, and the team's owner for
    // one who has a slot. Without an owner no signal goes out.
    void* pSubject = &camera;
    if (m_pTeamSlot) {
        const auto* pSlot = dynamic_cast<const CTeamSlot*>(m_pTeamSlot);
        CTeam* pTeam = pSlot ? pSlot->GetTeam() : nullptr;
        pSubject = pTeam ? pTeam->GetOwner() : nullptr;
    }
    if (pSubject)
        SignalCameraWatch().emit(this, pVessel, pSubject);
}

void CHumanObject::ApplyLights(const LightList& lights)
{
    if (!IsVisible())
        return;
    CAbstractInteractiveObject::ApplyLights(lights);
    // The head turns only for a person who is visible, as the method has returned by now for the
    // others.
    TurnHeadToTarget();
}

void CHumanObject::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    if (IsVisible())
        CAbstract3DObject::Render(camera, nVisibility, nLod, bCollect);
}
