/*
 * Drives two animations on a vessel's antenna mesh: an endless turn, and a lowering and raising.
 * LoadXml builds the meshes, finds both animations and converts their durations into speeds.
 * Update then passes the frame's game time to Animate, which advances two positions within 0..1
 * and poses the current mesh. mStop and mHide are requests; Animate answers them in mStopped and
 * mHidden once the motion concerned reaches its end.
 */
#include "naval/CNavalRadarAntenna.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

const char CNavalRadarAntenna::TYPEID[] = "CNavalRadarAntenna::TYPEID";

namespace navalantenna {

EdaxStruct* CreateForVessel(CNavalObject& owner)
{
    return new CNavalRadarAntenna(&owner);
}

// 1 / t for a duration that can be divided by; 0 (no motion) for a missing,
// zero, negative or broken one.
float SpeedForDuration(float fSeconds) noexcept
{
    // NaN fails the comparison and infinity fails isfinite, so both give 0. A duration of 4 s
    // gives 0.25, which covers the range 0..1 in four seconds.
    return fSeconds > CNavalRadarAntenna::kMinRotationTime && std::isfinite(fSeconds) ? 1.0f / fSeconds : 0.0f;
}

} // namespace navalantenna

void CNavalRadarAntenna::RegisterKind()
{
    CNavalObject::RegisterItem("radar_antenna", &navalantenna::CreateForVessel);
}

CNavalRadarAntenna::CNavalRadarAntenna(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CNavalRadarAntenna::~CNavalRadarAntenna()
{
    // Meshes a Release did not let go of (an antenna deleted outright).
    m_meshes.ReleaseLoose(*this);
}

void CNavalRadarAntenna::Release()
{
    m_meshes.Release(*this);
    CNavalInteractiveComponent::Release();
}

void CNavalRadarAntenna::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sLoPolyMesh, "lopoly_mesh");
    RecordField(ar, m_sHiPolyMesh, "hipoly_mesh");
    RecordField(ar, m_sRotationAni, "rotation_ani");
    RecordField(ar, m_sHideAni, "hide_ani");
    RecordField(ar, m_fRotationTime, "rotation_time");
}

bool CNavalRadarAntenna::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    pState->TransferBool("mStop", &mStop);
    pState->TransferBool("mStopped", &mStopped);
    pState->TransferBool("mHide", &mHide);
    pState->TransferBool("mHidden", &mHidden);
    pState->TransferFloat("mRotationSpeed", &mRotationSpeed);
    pState->TransferFloat("mHideSpeed", &mHideSpeed);
    pState->TransferFloat("mRotationAniWeight", &mRotationAniWeight);
    // A broken save must not carry a NaN into the poses.
    if (!std::isfinite(mRotationSpeed))
        mRotationSpeed = 0.0f;
    if (!std::isfinite(mHideSpeed))
        mHideSpeed = 0.0f;
    // A position outside the animation is pulled back as well: 1.7 becomes 1.0, which wraps on the
    // next step that moves.
    mRotationAniWeight = std::isfinite(mRotationAniWeight) ? std::clamp(mRotationAniWeight, 0.0f, 1.0f) : 0.0f;
    return true;
}

void CNavalRadarAntenna::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // Meshes of an earlier load go before new ones are built. A level must be in use before
    // Current() is read below, because the animation indices are looked up in that mesh and then
    // serve whichever level is shown.
    m_meshes.Release(*this);
    m_meshes.Build(m_sHiPolyMesh, m_sLoPolyMesh);
    m_meshes.Use(*this, false);
    // An empty name keeps index 0: the mesh's first animation stands in.
    const CGameObject* pMesh = m_meshes.Current();
    const CSceneObject* pScene = pMesh ? pMesh->GetMesh() : nullptr;
    m_nRotationAni = 0;
    m_nHideAni = 0;
    if (pScene && !m_sRotationAni.IsEmpty())
        m_nRotationAni = pScene->FindAnimation(m_sRotationAni);
    if (pScene && !m_sHideAni.IsEmpty())
        m_nHideAni = pScene->FindAnimation(m_sHideAni);
    mRotationSpeed = navalantenna::SpeedForDuration(m_fRotationTime);
    mHideSpeed = navalantenna::SpeedForDuration(m_fHideTime);
}

bool CNavalRadarAntenna::Update(const float4x3& mParentWorld)
{
    const bool bResult = CNavalInteractiveComponent::Update(mParentWorld);
    const FrameValues& frame = CurrentFrame();
    Animate(frame.fGameTime - frame.fPrevGameTime);
    return bResult;
}

void CNavalRadarAntenna::Pose(int nAnimation, float fPosition)
{
    if (CGameObject* pMesh = m_meshes.Current())
        pMesh->SetAnimationPosition(fPosition, nullptr, nAnimation);
}

void CNavalRadarAntenna::Animate(float dt)
{
    if (!std::isfinite(dt))
        dt = 0.0f;
    if (!mStopped) {
        mRotationAniWeight += mRotationSpeed * dt;
        // The wrap drops the overshoot: at speed 0.25 and dt 0.1 a weight of 0.99 becomes 1.015,
        // then 0. A stop request is looked at only here, so with speed 0 it stays pending.
        if (mRotationAniWeight > 1.0f) {
            mRotationAniWeight = 0.0f;
            if (mStop)
                mStopped = true;
        }
        Pose(m_nRotationAni, mRotationAniWeight);
    }
    // Equal flags mean no hide motion is due, and the second animation is left unposed.
    if (mHidden == mHide)
        return;
    if (mHidden) {
        // Raising runs from 1 down to 0: speed 0.5 and dt 0.1 take 0.05 a step. mHidden drops only
        // once the position has passed 0.
        m_fHidePosition -= mHideSpeed * dt;
        if (m_fHidePosition < 0.0f) {
            m_fHidePosition = 0.0f;
            mHidden = false;
        }
    } else {
        m_fHidePosition += mHideSpeed * dt;
        if (m_fHidePosition > 1.0f) {
            m_fHidePosition = 1.0f;
            mHidden = true;
        }
    }
    Pose(m_nHideAni, m_fHidePosition);
}
