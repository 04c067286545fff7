// The person's frame: what the physics queued and a pending hit first, then
// commands, controllers, the body's placement, the meshes' channels, the
// look targets and companions, the children, the hips, the carry entry and,
// once the body's time is up, the hand-over to the crew for removal.
#include "crew/CHumanObject.h"

#include "crew/CHumanAIController.h"
#include "crew/CHumanMesh.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanCrew.h"
#include "crew/IHumanStation.h"
#include "crew/LookTargetQueue.h"

#include "config/FrameValues.h"
#include "physics/RagDoll.h"
#include "view/CParticleEmitter.h"
#include "world/CRootObject.h"

namespace {

constexpr const char* kSplashEffect = "SplashHuman";
// The water line the splash plays at.
constexpr float kSplashHeight = 0.0f;

float HumanFrameNow()
{
    return CurrentFrame().fGameTime;
}

} // namespace

bool CHumanObject::Update(const float4x3& mParentWorld)
{
    const float fNow = HumanFrameNow();
    SenseCapsuleContacts();
    ApplyBodyEvents();
    if (m_bHitPending) {
        m_bHitPending = 0;
        JudgeHit(m_hit, m_nHitAttempts);
    }
    if (CanServeCommands())
        ServeCommands();
    for (CHumanAIController* pController :
         {m_pAirController.get(), m_pDriftController.get(),
          m_pTeamSlot ? &m_pTeamSlot->GetStationController() : nullptr, m_pGroundController.get()})
        if (pController && pController->IsActive())
            pController->Update();
    PlaceBody(mParentWorld);
    for (CHumanMesh* pMesh : {m_pFpMesh, m_pLowMesh, m_pMesh})
        if (pMesh)
            pMesh->MixChannels();
    const bool bVisible = IsVisible();
    if (bVisible && m_pLookTargets)
        m_pLookTargets->Update(fNow);
    StepCompanions(bVisible);
    UpdateOwnChildren();
    if (bVisible)
        CopyHips();
    RefreshCarryEntry();
    IgnoreOwnHull();
    if (m_fRemoveTime != -1.0f && m_fRemoveTime < fNow && m_pCrew)
        m_pCrew->RemoveHuman(*this);
    UpdateMotion();
    signalUpdate.Emit();
    m_bUpdated = true;
    return true;
}

void CHumanObject::PlaceBody(const float4x3& mParentWorld)
{
    if (!m_pRagDoll) {
        if (m_pMover)
            m_pMover->UpdateMover(mParentWorld, m_mxLocal, m_mxWorld);
        else
            m_mxWorld = m_mxLocal * mParentWorld;
        return;
    }
    // The limp body leads: the person stands where its hips lie.
    if (m_pMesh)
        m_mxWorld = m_pMesh->GetWorldMatrixRelative();
    const float3 vcBody = m_mxWorld.Translation() + CurrentFrame().vcOrigin;
    if (m_pMover)
        m_pMover->m_vcPos = vcBody;
    if (vcBody.y < kSplashHeight)
        SplashOnce();
}

void CHumanObject::SplashOnce()
{
    if (m_bSplashed)
        return;
    m_bSplashed = 1;
    const float3 vcBody = m_mxWorld.Translation() + CurrentFrame().vcOrigin;
    if (CRootObject* pRoot = CRootObject::Current())
        StartObjectParticleEffect(pRoot, kSplashEffect, float3{1.0f, 1.0f, 1.0f},
                                  float3{vcBody.x, kSplashHeight, vcBody.z}, 1);
}

void CHumanObject::UpdateOwnChildren()
{
    uint32_t i = 0;
    while (i < m_children.GetSize()) {
        CAbstract3DObject* pChild = m_children[i];
        if (pChild->Update(m_mxWorld))
            ++i;
        else
            pChild->Release();  // the next child moves into this index
        // Seen through his eyes, the body he is not showing still follows him
        // (his items and shadow hang on it), at his post's locator.
        if (m_pMesh && m_pActiveMesh == m_pFpMesh && m_pFpMesh)
            m_pMesh->Update(HiddenBodyParent());
    }
}

float4x3 CHumanObject::HiddenBodyParent() const
{
    float4x3 mxLocator;
    if (m_pTeamSlot && m_pTeamSlot->GetLocatorWorld(mxLocator))
        return mxLocator;
    return m_mxWorld;
}

void CHumanObject::CopyHips()
{
    for (CHumanMesh* pMesh : {m_pMesh, m_pLowMesh}) {
        if (!pMesh || m_nHipsNode < 0 || uint32_t(m_nHipsNode) >= pMesh->GetNodeCount())
            continue;
        if (const float4x3* pNodes = pMesh->GetObjectNodeMatrices())
            m_mxHips = pNodes[m_nHipsNode];
    }
}
