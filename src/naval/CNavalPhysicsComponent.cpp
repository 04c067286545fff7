/*
 * Moves a vessel's fitting between two modes: carried rigidly with a kinematic body, or hanging on
 * ropes with a dynamic one. m_bAttached selects the mode, and with it whether the scene graph
 * drives the body or the body drives the scene graph. Loading builds the mesh and starts rigid;
 * Hang fastens the ropes and lets go. A forced move of the vessel goes through Reattach and leaves
 * m_bRehang set, and the next rigid update hangs the component again once its body stands at the
 * new place.
 */
#include "naval/CNavalPhysicsComponent.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalFittingMesh.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/ProjectileHitReport.h"
#include "springs/CPhysRope.h"
#include "world/CGameObject.h"
#include "world/HitSources.h"

#include <cmath>

const char CNavalPhysicsComponent::TYPEID[] = "CNavalPhysicsComponent::TYPEID";

namespace navalphyscomponent {

constexpr const char* kLog = "OBJECTS\\NAVAL\\NavalPhysicsComponent";

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalPhysicsComponent(&owner);
}

float3 LocatorPosition(const CGameObject& mesh, const StringA& sLocator)
{
    return mesh.GetLocatorMatrixShifted(sLocator).Translation();
}

} // namespace navalphyscomponent

// The disabled mark is not among the fields: it belongs to the running object and is set by
// SetOwner.
void CNavalPhysicsComponent::ROPE_CONNECTOR::Transfer(EdaxArchive& ar)
{
    RecordField(ar, component_locator, "component_locator");
    RecordField(ar, naval_locator, "naval_locator");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, naval_phys_actor, "naval_phys_actor");
    RecordField(ar, segments, "segments");
    RecordField(ar, radius, "radius");
    RecordField(ar, mass, "mass");
}

void CNavalPhysicsComponent::JOINT_CONNECTOR::Transfer(EdaxArchive& ar)
{
    RecordField(ar, component_locator, "component_locator");
    RecordField(ar, naval_locator, "naval_locator");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, naval_phys_actor, "naval_phys_actor");
    RecordField(ar, max_force, "max_force");
    RecordField(ar, max_torque, "max_torque");
}

void CNavalPhysicsComponent::RegisterKind()
{
    CNavalObject::RegisterItem("phys_component", &navalphyscomponent::Create);
}

CNavalPhysicsComponent::CNavalPhysicsComponent(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
    // Covers actors the model already has at this point; LoadXml sets the group again for those
    // that the description adds.
    if (m_physModel)
        m_physModel->SetCollisionGroup(kCollisionGroup);
}

CNavalPhysicsComponent::~CNavalPhysicsComponent()
{
    // Repeats what Release does, for an object destroyed without it: the actor's signal must not
    // keep a slot into a dead component. Disconnecting twice does no harm.
    m_connBulletHit.disconnect();
}

void CNavalPhysicsComponent::Release()
{
    m_connBulletHit.disconnect();
    // The ropes go before the base class releases the rest, while the mesh they hang under has not
    // yet been released by this call.
    ReleaseRopes();
    CNavalInteractiveComponent::Release();
}

void CNavalPhysicsComponent::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_ropeConnectors, "rope_connector");
    RecordField(ar, m_jointConnectors, "joint_connector");
    RecordField(ar, m_sWaterSplashEmitter, "water_splash_emitter");
}

void CNavalPhysicsComponent::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    m_fExplosionModifier = kExplosionModifier;
    // The mesh from an earlier load is handed in together with the name, so m_pMesh has to be
    // replaced by whatever comes back.
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
    if (m_physModel) {
        // Actors read from the description take the component's group too.
        m_physModel->SetCollisionGroup(kCollisionGroup);
        // The component starts in the rigid mode, where Update sets the body's pose. The kinematic
        // body and m_bAttached have to change together.
        m_physModel->MakeKinematic();
    }
    m_bAttached = true;
    // A second load would otherwise leave two connections, and each bullet would play its effects
    // twice.
    m_connBulletHit.disconnect();
    if (CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr)
        m_connBulletHit =
            pActor->m_sigBulletHit.connect(sigc::mem_fun(*this, &CNavalPhysicsComponent::OnBulletHit));
}

void CNavalPhysicsComponent::OnBulletHit(const ProjectileHitReport& report)
{
    // Other kinds of projectile get no impact effects from here. The normal is reversed before it
    // is passed on.
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    // Whatever it is made of, a boat sounds and splinters like wood.
    if (auto* pShell = dynamic_cast<IShellHit*>(report.pProjectile))
        pShell->PlayImpactEffects(report.vcPoint, "Wood", report.vcNormal * -1.0f);
}

// Before the first Hang there are no slots, so each index gives null. A slot also gives null when
// its rope has ended, so callers have to test the result even for a valid index.
CPhysRope* CNavalPhysicsComponent::GetRope(uint32_t dwConnector) const
{
    return dwConnector < m_ropes.size() ? static_cast<CPhysRope*>(m_ropes[dwConnector].Get()) : nullptr;
}

void CNavalPhysicsComponent::ReleaseRopes()
{
    // A rope that the mesh has already ended reads as null and is skipped. The slots are emptied
    // but not removed, so indices still match the connectors.
    for (ObjectPtr& rope : m_ropes) {
        if (CAbstract3DObject* pRope = rope.Get())
            pRope->Release();
        rope.Reset(nullptr);
    }
}

bool CNavalPhysicsComponent::Update(const float4x3& mParentWorld)
{
    if (!m_bAttached)
        return UpdateHanging();
    // The base update comes first because it settles the world matrix that the body is then given.
    const bool bResult = CNavalInteractiveComponent::Update(mParentWorld);
    if (CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr)
        pActor->SetGlobalPose(GetWorldMatrix());
    // Hanging waits until the body has been sent to the new place; ropes fastened earlier would
    // join it where it was before the move.
    if (m_bRehang)
        Hang();
    return bResult;
}

// The simulation leads here, so the parent's matrix is not used. The body's pose is absolute while
// m_mxWorld is relative to the frame's origin: a body at x = 5000 with an origin at 4900 gives
// 100.
bool CNavalPhysicsComponent::UpdateHanging()
{
    if (CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr) {
        m_mxWorld = pActor->GetGlobalPose();
        m_mxWorld.SetTranslation(m_mxWorld.Translation() - CurrentFrame().vcOrigin);
    }
    UpdateMotion();
    UpdateChildren();
    return true;
}

void CNavalPhysicsComponent::OnOwnerMovedByForce()
{
    if (!m_bAttached)
        Reattach();
    // Set even if the component was already rigid, so that a component not yet hung is hung by the
    // next update as well.
    m_bRehang = true;
}

void CNavalPhysicsComponent::Reattach()
{
    m_bAttached = true;
    if (m_physModel && !m_physModel->IsKinematic())
        m_physModel->MakeKinematic();
    // The rope objects stay in their slots. Only their segments and fastenings go, and HangRope
    // restores both later.
    for (uint32_t i = 0; i < m_ropes.size(); ++i) {
        CPhysRope* pRope = GetRope(i);
        if (pRope && pRope->HasSegments())
            pRope->RemoveSegments();
        // Nothing may tie the rigid boat to the hull while the vessel jumps:
        // a stretched rope would fling the hull at the next step.
        if (pRope)
            pRope->Disconnect();
    }
}

// Calling this while already hanging only clears the pending flag, since m_bAttached is then
// false. The flag is also cleared when the mesh or the owner is absent, so the request is not
// tried again on each update.
void CNavalPhysicsComponent::Hang()
{
    m_bRehang = false;
    if (!m_pMesh || !m_pOwner || !m_bAttached)
        return;
    if (m_physModel)
        m_physModel->MakeDynamic();
    // Sized on the first hanging only; later ones find the old ropes in their slots and reuse
    // them.
    if (m_ropes.empty())
        m_ropes.resize(m_ropeConnectors.GetSize());
    bool bBuilt = false;
    for (uint32_t i = 0; i < m_ropeConnectors.GetSize() && i < m_ropes.size(); ++i)
        if (!m_ropeConnectors[i].disabled)
            bBuilt = HangRope(i) || bBuilt;
    // New ropes have just become children of the mesh, and this update carries the present matrix
    // down to them.
    if (bBuilt)
        m_pMesh->Update(m_mxWorld);
    // From here the simulation owns the pose, even if no rope could be made.
    m_bAttached = false;
}

bool CNavalPhysicsComponent::HangRope(uint32_t i)
{
    ROPE_CONNECTOR& connector = m_ropeConnectors[i];
    auto* pPart = dynamic_cast<CGameObject*>(m_pOwner->GetHullPartObject(m_dwHullPart));
    CPhysModel* pVesselModel = m_pOwner->GetPhysModel();
    CPhysActor* pVesselActor = pVesselModel ? pVesselModel->GetActor(connector.naval_phys_actor) : nullptr;
    CPhysActor* pOwnActor = m_physModel ? m_physModel->GetActor(0) : nullptr;
    // Checked before anything is built or changed, so a failed call leaves the slot and the
    // connector as they were.
    if (!pPart || !pVesselActor || !pOwnActor)
        return false;
    const float3 vcVessel = navalphyscomponent::LocatorPosition(*pPart, connector.naval_locator);
    const float3 vcOwn = navalphyscomponent::LocatorPosition(*m_pMesh, connector.component_locator);
    // The rope is set up with the straight distance between the locators at the moment it is
    // built: an offset of (0, 3, 4) gives a length of 5. A reused rope is not set up again.
    const float fLength = std::sqrt(LengthSq(vcVessel - vcOwn));
    bool bBuilt = false;
    auto* pRope = GetRope(i);
    if (!pRope) {
        // The count is brought into the range 1 to kMaxRopeSegments and written back to the
        // connector: 0 becomes 1, and 200 becomes 64 with a warning.
        if (connector.segments == 0)
            connector.segments = 1;
        if (connector.segments > kMaxRopeSegments) {
            Logger::Instance().Log(Logger::Warning, navalphyscomponent::kLog, __LINE__,
                                   "'%s': a rope of %u segments is built with %u", m_sComponentName.c_str(),
                                   connector.segments, kMaxRopeSegments);
            connector.segments = kMaxRopeSegments;
        }
        pRope = new CPhysRope();
        pRope->Setup(kRopeDensity, float2{-20.0f, 20.0f}, fLength, kRopeRadius, float(connector.segments));
        m_pMesh->AttachChildToLocator(pRope, connector.component_locator);
        m_ropes[i].Reset(pRope);
        bBuilt = true;
    }
    // A rope stripped by Reattach is given its segments again from the values it keeps itself.
    if (!pRope->HasSegments())
        pRope->CreateSegments(pRope->m_segments, pRope->m_radius, pRope->m_density);
    // The rope takes each anchor in its body's own frame: the vessel's body
    // lies in the vessel's frame and the component's in its own, as the
    // scene graph has them now (a body moved by force has not caught up).
    pRope->Connect(pVesselActor, TransformPoint(vcVessel, Inverse(m_pOwner->GetWorldMatrix())), pOwnActor,
                   TransformPoint(vcOwn, Inverse(GetWorldMatrix())), kRopeSpring);
    return bBuilt;
}

// Without a body on both sides the call changes nothing: owner, hull part and ropes stay as they
// are, also for a null owner.
void CNavalPhysicsComponent::SetOwner(CNavalObject* pOwner, uint32_t dwHullPart)
{
    CPhysModel* pNewModel = pOwner ? pOwner->GetPhysModel() : nullptr;
    if (!pNewModel || pNewModel->GetActorCount() == 0 || !m_physModel || m_physModel->GetActorCount() == 0)
        return;
    // The marks have to be set before ReleaseRopes empties the slots, as a live rope is what
    // identifies the connector. A connector that had no rope stays enabled and can still be hung
    // from the new owner.
    for (uint32_t i = 0; i < m_ropes.size() && i < m_ropeConnectors.GetSize(); ++i)
        if (m_ropes[i].Get())
            m_ropeConnectors[i].disabled = true;
    ReleaseRopes();
    CNavalInteractiveComponent::SetOwner(pOwner, dwHullPart);
}
