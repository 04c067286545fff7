/*
 * Shows a crew member on an aircraft part and lets him bail out once the part has come loose.
 * LoadXml builds the body and glass meshes, and AttachToPart hangs them on the part's mesh or, for
 * a gunner, the body on the gun of a weapon socket. Update then idles until the part is no longer
 * attached, waits out a partly random delay and calls Jump, which swaps the meshes for a
 * parachutist. m_pBody doubles as the sign that he is still aboard: once it is null, Update does
 * nothing more.
 */
#include "aircraft/CCrewUnit.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirWeaponSocket.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "crew/CCrewManager.h"
#include "crew/CHumanAIController.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_MOVER.h"
#include "edax/MemberKey.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponObject.h"
#include "world/CGameObject.h"

#include <cmath>

namespace {

constexpr char kCrewLog[] = "aircraft\\crew unit";

// Null has two meanings here: no file was named, which is normal and silent, or the file gave no
// game object, which is logged.
CGameObject* BuildMesh(const StringA& sFile, const StringA& sUnit)
{
    if (sFile.IsEmpty())
        return nullptr;
    auto* pMesh = dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(sFile));
    if (!pMesh)
        Logger::Instance().Log(Logger::Error, kCrewLog, __LINE__, "Crew unit '%s': mesh '%s' could not be read",
                               sUnit.c_str(), sFile.c_str());
    return pMesh;
}

// Under a mesh at a node of it, or as a plain child without one.
void Place(CGameObject& parent, CGameObject& child, const StringA& sNode)
{
    // A repeated attach may find the child still hanging elsewhere, so it leaves its old parent
    // first.
    if (child.GetParent())
        child.DetachFromParent();
    const int nNode = sNode.IsEmpty() ? -1 : parent.FindNode(sNode);
    if (nNode >= 0)
        parent.AttachChildToLocatorId(&child, nNode);
    else
        parent.AttachChild(&child);
}

} // namespace

CCrewUnit::CCrewUnit() = default;

// Meshes with a parent are left to that parent. A gunner's glass, for one, is never placed and so
// goes here.
CCrewUnit::~CCrewUnit()
{
    // Meshes never placed are still ours.
    if (m_pBody && !m_pBody->GetParent())
        m_pBody->Release();
    if (m_pGlass && !m_pGlass->GetParent())
        m_pGlass->Release();
}

void CCrewUnit::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_dwUnitType, "m_dwUnitType");
    MemberField(ar, m_sBodyMesh, "m_sBodyMesh");
    MemberField(ar, m_sGlassMesh, "m_sGlassMesh");
    MemberField(ar, m_sWeaponSocket, "m_sWeaponSocket");
    MemberField(ar, m_sGlassLocator, "m_sGlassLocator");
    MemberField(ar, m_fJumpDelay, "m_fJumpDelay");
    MemberField(ar, m_fJumpRandomDelay, "m_fJumpRandomDelay");
    MemberField(ar, m_vcJumpLocalPosition, "m_vcJumpLocalPosition");
}

void CCrewUnit::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    // Not above 0 (or no number): a second.
    if (!(m_fJumpDelay > 0.0f) || !std::isfinite(m_fJumpDelay))
        m_fJumpDelay = 1.0f;
    // Written as a negated test so that NaN fails it too. An infinite delay would mean he never
    // jumps. A random part of 0 also becomes 1, so the delay cannot be made fixed this way.
    if (!(m_fJumpRandomDelay > 0.0f) || !std::isfinite(m_fJumpRandomDelay))
        m_fJumpRandomDelay = 1.0f;
    // A second load would otherwise lose the meshes of the first.
    ReleaseMeshes();
    m_pBody = BuildMesh(m_sBodyMesh, m_sName);
    m_pGlass = BuildMesh(m_sGlassMesh, m_sName);
    // 0 stands for a jump clock that has not started; Update relies on it.
    m_fJumpStart = 0.0f;
    m_fJumpWait = 0.0f;
}

void CCrewUnit::ReleaseMeshes()
{
    if (m_pBody)
        m_pBody->Release();
    if (m_pGlass)
        m_pGlass->Release();
    m_pBody = nullptr;
    m_pGlass = nullptr;
}

// A unit type other than these two places no mesh.
void CCrewUnit::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    if (m_dwUnitType == kSeated)
        AttachSeated(part);
    else if (m_dwUnitType == kGunner)
        AttachGunner(part);
}

void CCrewUnit::AttachSeated(CAirPlane::CPart& part)
{
    CGameObject* pMesh = part.GetMesh();
    if (!pMesh)
        return;
    if (m_pBody)
        Place(*pMesh, *m_pBody, m_sJointLocator);
    if (m_pGlass)
        Place(*pMesh, *m_pGlass, m_sGlassLocator);
}

void CCrewUnit::AttachGunner(CAirPlane::CPart& part)
{
    if (m_sWeaponSocket.IsEmpty()) {
        Logger::Instance().Log(Logger::Error, kCrewLog, __LINE__, "Gunner '%s' names no weapon socket: he stays inert",
                               m_sName.c_str());
        return;
    }
    auto* pSocket = dynamic_cast<CAirWeaponSocket*>(part.FindComponent(m_sWeaponSocket));
    if (!pSocket) {
        Logger::Instance().Log(Logger::Error, kCrewLog, __LINE__,
                               "Gunner '%s': part '%s' has no weapon socket '%s': he stays inert", m_sName.c_str(),
                               part.GetName().c_str(), m_sWeaponSocket.c_str());
        return;
    }
    // The gunner hangs on the socket's weapon, so the socket has to be attached to this part
    // first, whichever of the two components comes first.
    if (!pSocket->IsAttached() || pSocket->GetPart() != &part)
        pSocket->AttachToPart(part);
    CWeaponObject* pWeapon = pSocket->GetWeapon();
    CGameObject* pGun = pWeapon ? pWeapon->GetCurrentMesh() : nullptr;
    // If there is no gun mesh the body stays unplaced and remains ours to release.
    if (pGun && m_pBody)
        Place(*pGun, *m_pBody, m_sJointLocator);
}

bool CCrewUnit::Update(const float4x3& mxPartWorld)
{
    (void)mxPartWorld;
    if (!m_pBody || !m_pPart || m_pPart->OwnState().m_bAttached)
        return true;
    const float fNow = CurrentFrame().fGameTime;
    if (m_fJumpStart == 0.0f) {
        m_fJumpStart = fNow;
        // Drawn once, when the clock starts, so the wait does not change between frames. A delay
        // of 2, a random part of 1 and a draw of half the maximum give 2.5.
        m_fJumpWait = m_fJumpDelay + m_fJumpRandomDelay * float(os::Random::Next()) / float(os::Random::kMax);
        // A start at time 0 would read as none.
        if (m_fJumpStart == 0.0f)
            m_fJumpStart = 1e-6f;
    }
    // Too low a part only holds him back: the height is tested again on each update after the wait
    // has run out.
    if (fNow - m_fJumpStart > m_fJumpWait && m_pPart->GetHeight() > kMinJumpHeight)
        Jump();
    return true;
}

void CCrewUnit::Jump()
{
    // Clearing m_pBody before anything can fail makes this a single attempt; if no parachutist can
    // be created, Update does not try again.
    ReleaseMeshes();
    float4x3 mxJump = m_mxLocator;
    // The offset is added along the part's axes, not turned by the locator: a locator at (0, 1, 2)
    // and an offset of (0, 0.5, 0) give (0, 1.5, 2), which the part's matrix then carries along.
    mxJump.SetTranslation(m_mxLocator.Translation() + m_vcJumpLocalPosition);
    const float4x3 mxWorld = mxJump * m_pPart->GetLocalMatrix();
    CHumanObject* pHuman = CCrewManager::CreateParachutist(StringA(kParachutist));
    if (!pHuman)
        return;
    m_pJumper = pHuman;
    // He leaves with the part's averaged velocity; both the mover and the air controller start
    // from the same matrix and speed.
    const float3 vcVelocity = m_pPart->GetAvgVelocity();
    pHuman->SetLocalMatrix(mxWorld);
    if (HUMAN_MOVER* pMover = pHuman->GetMover()) {
        pMover->m_vcPos = mxWorld.Translation();
        pMover->FreeFlight(vcVelocity);
    }
    // His air controller, when his type has one, flies him down from here.
    if (CHumanAIController* pAir = pHuman->GetAirController())
        pAir->TakeOver(mxWorld, vcVelocity);
}
