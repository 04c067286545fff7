/*
 * Keeps an aircraft part and the parts below it working as one tree: most operations act on the
 * part's own body and then recurse into its child list. Binding to an aircraft fills in controls,
 * health, mount matrices and physics callbacks, and leaves the tree inactive until it is
 * activated. While kinematic, the tree is placed by composing mount matrices from the root down.
 * Turning dynamic creates the joints and hands the stored velocities to the bodies. Detaching a
 * part moves it to the scene root and refreshes the masses of the tree it left.
 */
#include "aircraft/CAirPlanePart.h"

#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysJoint.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

const char CAirPlane::CPart::TYPEID[] = "CAirPlane::CPart::TYPEID";

// The attached, idle and at-max values are overwritten, not or-ed, so the last state merged
// decides them and the order of merging matters. The rest accumulates: 2 bombs ready merged with 3
// gives 5, and health 0.8 merged with 0.5 gives 0.5.
void CAirPlane::CPart::SPartState::Merge(const SPartState& s) noexcept
{
    m_bAttached = s.m_bAttached;
    m_bAileronsOk |= s.m_bAileronsOk;
    m_bElevatorsOk |= s.m_bElevatorsOk;
    m_nUnused |= s.m_nUnused;
    m_bRuddersOk |= s.m_bRuddersOk;
    m_bEngineRunning |= s.m_bEngineRunning;
    m_bGunsLoaded |= s.m_bGunsLoaded;
    m_bEngineIdle = s.m_bEngineIdle;
    m_bEngineAtMax = s.m_bEngineAtMax;
    m_nBombsReady += s.m_nBombsReady;
    m_nTorpedoesReady += s.m_nTorpedoesReady;
    m_nBombBaysOpen += s.m_nBombBaysOpen;
    m_nTorpedoBaysOpen += s.m_nTorpedoBaysOpen;
    m_fHealth = std::min(m_fHealth, s.m_fHealth);
}

void CAirPlane::CPart::SPartState::ClearCounters() noexcept
{
    m_nBombsReady = 0;
    m_nTorpedoesReady = 0;
    m_nBombBaysOpen = 0;
    m_nTorpedoBaysOpen = 0;
}

// Linear drag on an axis uses the cut area of that axis; angular drag uses the mean area of the
// other two. With areas (2, 4, 6) and an angular coefficient of 1 on x, the x factor is 0.5 * (4 +
// 6) = 5. The results depend on the read fields alone, so calling this again is harmless.
void CAirPlane::CPart::SPhysParams::DeriveDragFactors() noexcept
{
    const float3& a = m_vcAreaOfCut;
    m_vcLinearDrag = {a.x * m_vcLinearDragCoeff.x, a.y * m_vcLinearDragCoeff.y, a.z * m_vcLinearDragCoeff.z};
    m_vcAngularDrag = {m_vcAngularDragCoeff.x * 0.5f * (a.y + a.z), m_vcAngularDragCoeff.y * 0.5f * (a.x + a.z),
                       m_vcAngularDragCoeff.z * 0.5f * (a.x + a.y)};
}

CAirPlane::CPart::CPart()
{
    m_pTypeId = TYPEID;
}

// The callbacks go first, so that no physics signal reaches a part whose components are already
// destroyed.
CAirPlane::CPart::~CPart()
{
    DisconnectActor();
    DestroyComponents();
}

// Leaves an empty list, so the second call, from the destructor after Release, finds nothing to
// destroy.
void CAirPlane::CPart::DestroyComponents()
{
    for (CComponent*& pComponent : m_vecComponent) {
        if (pComponent)
            pComponent->Destroy();
        pComponent = nullptr;
    }
    m_vecComponent.SetSize(0);
}

void CAirPlane::CPart::AddComponent(CComponent* pComponent)
{
    if (pComponent)
        m_vecComponent.Add(pComponent);
}

// Searches from the end, so of several components with one name the latest added is found.
CAirPlaneComponent* CAirPlane::CPart::FindComponent(const StringA& sName) const
{
    for (uint32_t i = m_vecComponent.GetSize(); i-- > 0;)
        if (m_vecComponent[i] && m_vecComponent[i]->GetName() == sName)
            return m_vecComponent[i];
    return nullptr;
}

// Appends without clearing the output, so the caller passes an empty array if it wants this tree
// alone.
void CAirPlane::CPart::CollectComponents(ARRAY<CComponent*>& out) const
{
    for (CComponent* pComponent : m_vecComponent)
        out.Add(pComponent);
    for (const CPart* pChild : m_vecPeople)
        pChild->CollectComponents(out);
}

void CAirPlane::CPart::Release()
{
    DisconnectActor();
    m_pControls = nullptr;
    DestroyComponents();
    m_pJoint.reset();
    CAbstractInteractiveObject::Release();
}

// Null also when the scene parent is not a part; other methods use that to recognise the root of
// the part tree.
CAirPlane::CPart* CAirPlane::CPart::GetParentPart() const
{
    return dynamic_cast<CPart*>(GetParent());
}

// A part without a physics model has no body, so callers must test the result.
CPhysActor* CAirPlane::CPart::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

// On false the output is left untouched.
bool CAirPlane::CPart::GetActorVelocity(float3& vcOut) const
{
    const CPhysActor* pActor = GetActor();
    if (!pActor)
        return false;
    vcOut = pActor->GetLinearVelocity();
    return true;
}

// Old connections are dropped first; otherwise binding twice would run each handler twice per
// signal.
void CAirPlane::CPart::ConnectActor(CPhysActor& actor)
{
    DisconnectActor();
    m_connections[0] = actor.m_sigPreStep.connect(sigc::mem_fun(*this, &CPart::OnPhysicsStep));
    m_connections[1] = actor.m_sigJointBreak.connect(sigc::mem_fun(*this, &CPart::OnJointBroken));
    m_connections[2] = actor.m_sigContact.connect(sigc::mem_fun(*this, &CPart::OnContact));
    m_connections[3] = actor.m_sigBulletHit.connect(sigc::mem_fun(*this, &CPart::OnObjectEvent));
}

void CAirPlane::CPart::DisconnectActor()
{
    for (sigc::connection& c : m_connections)
        c.disconnect();
}

// Children bind before the rest of this part, and the root asks for the mass totals last, when
// every part below has set its own body's mass. Only the root does this and puts the tree to rest,
// so ActivateTree must follow before the parts collide or receive callbacks.
void CAirPlane::CPart::BindToAircraft(CAirPlane& airPlane)
{
    m_pAirPlane = &airPlane;
    m_pControls = airPlane.GetControls();
    CaptureFlyPitch();
    for (CPart* pChild : m_vecPeople)
        pChild->BindToAircraft(airPlane);
    for (uint32_t i = m_vecComponent.GetSize(); i-- > 0;)
        m_vecComponent[i]->AttachToPart(*this);
    // 30 of 120 hit points gives 0.25. A part with practically no initial hit points counts as
    // whole, which also avoids dividing by zero.
    m_own.m_fHealth = m_fInitialHP > 1e-6f ? m_fHP / m_fInitialHP : 1.0f;
    // The mount comes from the parent's mesh, not the part's own. With an empty locator the node
    // is -1, and MeshNodeFrame returns that mesh's own matrix.
    if (const CPart* pParent = GetParentPart(); pParent && pParent->m_pMesh) {
        const int nNode = m_sJointLocator.IsEmpty() ? -1 : pParent->m_pMesh->FindNode(m_sJointLocator);
        m_mxMount = MeshNodeFrame(*pParent->m_pMesh, nNode);
    }
    if (CPhysActor* pActor = GetActor()) {
        // The engine reports contacts by the groups of its bodies: the
        // body itself joins the air group, not only its record.
        pActor->SetCollisionGroup(PhysicsAPI::GROUP_AIR);
        if (rigid::Actor* pBody = pActor->GetSDKActor())
            pBody->setGroup(PhysicsAPI::GROUP_AIR);
        // Without a positive mass in the description the body keeps the mass it has.
        if (m_PhysParams.m_fMass > 0.0f)
            pActor->SetMass(m_PhysParams.m_fMass, false);
        ConnectActor(*pActor);
    }
    if (!GetParentPart()) {
        ComputeMassProperties();
        BroadcastMass(m_PhysParams.m_fTreeMass, m_PhysParams.m_vcTreeCenter);
        DeactivateTree();
    }
}

void CAirPlane::CPart::ActivateTree()
{
    m_bTreeActive = true;
    m_bSuspended = false;
    // The connections were only blocked while the tree rested, so they resume without connecting
    // again.
    for (sigc::connection& c : m_connections)
        c.unblock();
    if (CPhysActor* pActor = GetActor()) {
        pActor->SetCollision(true);
        pActor->WakeUp();
    }
    for (CPart* pChild : m_vecPeople)
        pChild->ActivateTree();
}

void CAirPlane::CPart::DeactivateTree()
{
    m_bTreeActive = false;
    m_bSuspended = true;
    for (sigc::connection& c : m_connections)
        c.block();
    if (CPhysActor* pActor = GetActor()) {
        pActor->SetCollision(false);
        pActor->PutToSleep();
    }
    for (CPart* pChild : m_vecPeople)
        pChild->DeactivateTree();
}

// The mount is applied first, then the parent's pose: a mount offset of (0, 0, 2) under an
// unrotated parent at (100, 50, 0) puts the part at (100, 50, 2). Children receive this part's
// composed pose, not the root's.
void CAirPlane::CPart::SetTreePose(const float4x3& mx)
{
    const float4x3 mxLocal = m_mxMount * mx;
    SetLocalMatrix(mxLocal);
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(mxLocal);
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;)
        m_vecPeople[i]->SetTreePose(mxLocal);
}

// A kinematic part ends the descent, so nothing below it is given the velocity either.
void CAirPlane::CPart::SetTreeLinearVelocity(const float3& v)
{
    if (m_bKinematic)
        return;
    if (CPhysActor* pActor = GetActor())
        pActor->SetLinearVelocity(v);
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;)
        m_vecPeople[i]->SetTreeLinearVelocity(v);
}

void CAirPlane::CPart::SetTreeAngularVelocity(const float3& w)
{
    if (m_bKinematic)
        return;
    if (CPhysActor* pActor = GetActor())
        pActor->SetAngularVelocity(w);
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;)
        m_vecPeople[i]->SetTreeAngularVelocity(w);
}

// Each body moves along row 2 of its own pose, so parts turned differently get different
// directions at the same speed.
void CAirPlane::CPart::SetTreeForwardVelocity(float fSpeed)
{
    if (m_bKinematic)
        return;
    if (CPhysActor* pActor = GetActor(); pActor && !pActor->IsKinematic())
        pActor->SetLinearVelocity(pActor->GetGlobalPose().Row(2) * fSpeed);
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;)
        m_vecPeople[i]->SetTreeForwardVelocity(fSpeed);
}

// Also cancels a pending switch request. The joints wait until the recursion has made the whole
// tree dynamic, because CreateJoints passes over kinematic parts; the velocities come last, so the
// fall continues the last motion.
void CAirPlane::CPart::SetKinematic(bool bKinematic)
{
    m_bKinematic = bKinematic;
    m_bSwitchRequested = false;
    if (CPhysActor* pActor = GetActor())
        pActor->SetKinematic(bKinematic);
    for (CPart* pChild : m_vecPeople)
        pChild->SetKinematic(bKinematic);
    if (!bKinematic && !GetParentPart()) {
        CreateJoints();
        SetTreeLinearVelocity(m_vcVelocity);
        SetTreeAngularVelocity(m_vcAngularVelocity);
    }
}

// Each child owns the joint to its parent, placed at the child's position and with the child's own
// break limits. A child that is kinematic or has no body is skipped together with everything below
// it.
void CAirPlane::CPart::CreateJoints()
{
    CPhysActor* pActor = GetActor();
    if (!pActor || m_bKinematic)
        return;
    for (CPart* pChild : m_vecPeople) {
        CPhysActor* pChildActor = pChild->GetActor();
        if (!pChildActor || pChild->m_bKinematic)
            continue;
        // The old joint goes before the new one is made, so two never hold the same pair.
        pChild->m_pJoint.reset();
        const SPhysParams& p = pChild->m_PhysParams;
        rigid::Joint* pJoint = PhysicsAPI::Instance().CreateBreakableFixedJoint(
            pChildActor->GetGlobalPoseSDK().Translation(), pActor, pChildActor, {p.m_fBreakForce, p.m_fBreakTorque});
        if (pJoint)
            pChild->m_pJoint = std::make_unique<CPhysJoint>(pJoint);
        pChild->CreateJoints();
    }
}

// With children A and B, where A holds A1 and B holds B1 and B2, the output is A, B, B2, B1, A1:
// each child's own result is added backwards.
void CAirPlane::CPart::CollectParts(ARRAY<CPart*>& out) const
{
    for (CPart* pChild : m_vecPeople)
        out.Add(pChild);
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;) {
        ARRAY<CPart*> below;
        m_vecPeople[i]->CollectParts(below);
        for (uint32_t j = below.GetSize(); j-- > 0;)
            out.Add(below[j]);
    }
}

void CAirPlane::CPart::SetRelation(int32_t nRelation)
{
    CAbstractInteractiveObject::SetRelation(nRelation);
    for (CPart* pChild : m_vecPeople)
        pChild->SetRelation(nRelation);
}

// Despite the name, a higher value means healthier. Children at 50 of 100 and 30 of 40 give (0.5 +
// 0.75) / 2 = 0.625; a child without initial hit points is left out of both sum and count.
float CAirPlane::CPart::GetDamage() const
{
    float fSum = 0.0f;
    int nCount = 0;
    for (const CPart* pChild : m_vecPeople) {
        const float fInitial = pChild->GetInitialHP();
        if (std::fabs(fInitial) < 1e-6f)
            continue;
        fSum += pChild->GetHP() / fInitial;
        ++nCount;
    }
    return nCount > 0 ? fSum / static_cast<float>(nCount) : 0.0f;
}

// Hangs the child in the scene only. Its mount matrix, controls and callbacks are set by
// BindToAircraft.
void CAirPlane::CPart::AttachPart(CPart* pChild, const StringA& sLocator)
{
    if (!pChild)
        return;
    m_vecPeople.Add(pChild);
    pChild->m_sJointLocator = sLocator;
    AttachChild(pChild);
    if (m_pMesh && pChild->m_pMesh)
        m_pMesh->AttachChildToLocator(pChild->m_pMesh, sLocator);
}

void CAirPlane::CPart::DetachPart(CPart* pChild)
{
    // Only direct children are found; for a deeper part or a stranger nothing happens.
    const auto found = std::find(m_vecPeople.begin(), m_vecPeople.end(), pChild);
    if (found == m_vecPeople.end())
        return;
    // Without a scene the child has nowhere to fall: it stays.
    CAbstract3DObject* pRoot = GetRoot();
    if (!pRoot || pRoot == this)
        return;
    m_bChildBrokeOff = true;
    m_vecPeople.RemoveAt(static_cast<uint32_t>(found - m_vecPeople.begin()));
    pRoot->AttachChild(pChild);
    // The mesh was hanging at a locator of the parent's mesh; it must return to the child, or it
    // would stay behind on the aircraft.
    if (pChild->m_pMesh)
        pChild->AttachChild(pChild->m_pMesh);
    pChild->m_pJoint.reset();
    // The child has left the list by now, so the totals are taken without it.
    ComputeMassProperties();
    BroadcastMass(m_PhysParams.m_fTreeMass, m_PhysParams.m_vcTreeCenter);
}
