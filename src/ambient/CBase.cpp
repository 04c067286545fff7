/*
 * Loads a shore base from its description, ties its meshes and parts together and drives its guns
 * frame by frame. Loading creates the meshes before the parts are attached, because the parts'
 * host lookup returns those meshes. The centre starts as the mean of the parts' locators in the
 * base's own frame, becomes a game-space point once an island takes the base, and is replaced by
 * the mean weapon position when the weapons have come to rest. Position, radius and frame tracking
 * all depend on whether the centre is fixed yet.
 */
#include "ambient/CBase.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ambient/CBaseFormalComponent.h"
#include "ambient/CBaseMesh.h"
#include "ambient/CCustomBaseObject.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "environment/CIslandObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/ProjectileHitReport.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "world/CGameObject.h"
#include "world/CInteractiveObjectComponent.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

const char kTypeId[] = "CBase::TYPEID";
constexpr float kSettleTolerance = 0.001f;

// Matches the prefix "ln_" in either case, so "LN_gun" passes and "ln" is too short. The casts
// matter because tolower is undefined for a negative char.
bool IsLocatorName(const StringA& sName)
{
    return sName.GetLength() >= 3 && std::tolower(static_cast<unsigned char>(sName[0])) == 'l' &&
           std::tolower(static_cast<unsigned char>(sName[1])) == 'n' && sName[2] == '_';
}

} // namespace

void CBase::ParticleEffect::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, locator, "locator");
    RecordField(ar, emitter, "emitter");
}

void CBase::RegisterKind()
{
    CIslandObject::BaseItems().Register(kClassName, [](EdaxStruct&) -> EdaxStruct* { return new CBase(); });
}

// The attack control is given a plain pointer to the filter, so the filter has to exist first and
// outlive it.
CBase::CBase()
    : m_pFilter(std::make_unique<NAI::CFilter>(this)),
      m_pAttackControl(std::make_unique<NAI::CAttackControl>(this))
{
    m_pTypeId = kTypeId;
    m_pAttackControl->SetFilter(m_pFilter.get());
    if (m_physModel)
        m_physModel->SetCollisionGroup(kCollisionGroup);
    WorldObjectRegistry::Register(WorldObjectRegistry::kBases, this);
}

CBase::~CBase()
{
    // The hit signal is cut first so that no hit arrives in a half-destroyed base; the attack
    // control then goes before the filter it points to.
    m_hitConnection.disconnect();
    ClearCandidates();
    m_pAttackControl.reset();
    m_pFilter.reset();
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kBases, this);
}

void CBase::Transfer(EdaxArchive& ar)
{
    CArmedInteractiveObject::Transfer(ar);
    RecordField(ar, m_sMainMesh, "main_mesh");
    RecordField(ar, m_sDecorMesh, "decor_mesh");
    RecordField(ar, m_sLocationsMesh, "locations_mesh");
    RecordField(ar, m_decorParticles, "decor_particle");
}

// Names are matched in lower case, and the base class also gets the lowered name for the kinds not
// handled here.
EdaxStruct* CBase::CreateItem(const StringA& sClassId)
{
    StringA sLower = sClassId;
    sLower.MakeLower();
    if (sLower == StringA("formal_component")) {
        auto* pComponent = new CBaseFormalComponent(this);
        pComponent->SetFormal(true);
        return pComponent;
    }
    if (sLower == StringA("building") || sLower == StringA("mesh"))
        return new CBaseMesh(this);
    if (sLower == StringA("custom_object"))
        return new CCustomBaseObject(this);
    return CArmedInteractiveObject::CreateItem(sLower);
}

// Returns null for an empty name, silently, and for an unknown mesh, with a logged error. The base
// then loads without that mesh, so users of the three mesh pointers must test them.
CGameObject* CBase::MakeMesh(const StringA& sFile)
{
    if (sFile.IsEmpty())
        return nullptr;
    CSceneObject* pMesh = GetSceneObject(sFile.c_str());
    if (!pMesh) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "no mesh \"%s\" for a shore base",
                               sFile.c_str());
        return nullptr;
    }
    auto* pObject = new CGameObject(pMesh);
    AttachChild(pObject);
    return pObject;
}

void CBase::LoadXml(XmlDocument& doc)
{
    CArmedInteractiveObject::LoadXml(doc);
    m_pMainMesh = MakeMesh(m_sMainMesh);
    m_pDecorMesh = MakeMesh(m_sDecorMesh);
    StartDecorParticles();
    m_pLocationsMesh = MakeMesh(m_sLocationsMesh);
    if (m_physModel) {
        m_physModel->SetCollisionGroup(kCollisionGroup);
        if (CPhysActor* pActor = m_physModel->GetActor(0)) {
            // Dropping the old connection keeps a second load from delivering each hit twice.
            m_hitConnection.disconnect();
            m_hitConnection = pActor->m_sigBulletHit.connect(sigc::mem_fun(*this, &CBase::OnPhysicsHit));
        }
    }
    AttachComponents();
    SetObjectType(kObjectTypeIslandBase);
    // This centre is in the base's own frame and serves until an island fixes it in game space.
    m_vcCentre = CentreFromLocators(false);
    Logger::Instance().Log(Logger::Notice, kLogSource, __LINE__, "Shore base \"%s\": %u parts, %u weapons",
                           GetName().c_str(), m_components.GetSize(), GetWeaponCount());
}

void CBase::StartDecorParticles()
{
    if (!m_pDecorMesh)
        return;
    ParticleServices& particles = ParticleServices::Get();
    auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
    for (const ParticleEffect& effect : m_decorParticles) {
        const ParticleEffectDesc* pEffect = effect.emitter.IsEmpty() ? nullptr : particles.FindEffect(effect.emitter);
        CParticleEmitter* pEmitter = pEffect ? particles.CreateEmitter(pRoot, pEffect, 0) : nullptr;
        // An entry with no emitter name, an unknown effect or a failed emitter is skipped and the
        // rest still start.
        if (!pEmitter)
            continue;
        m_pDecorMesh->AttachChildToLocator(pEmitter, effect.locator);
        pEmitter->Start(-1.0f, -1, false);
    }
}

void CBase::OnPhysicsHit(const ProjectileHitReport& report)
{
    QueuePhysicsHit(report);
}

// ---- centre and bounds -------------------------------------------------------

bool CBase::FindLocatorNode(const CInteractiveObjectComponent& component, CGameObject*& pHost, int& nNode)
{
    if (!component.IsActive() || component.GetLocator().IsEmpty() || !IsLocatorName(component.GetLocator()))
        return false;
    // The host can be null, since a base may lack any of its meshes; the part then counts as
    // having no node.
    pHost = dynamic_cast<CGameObject*>(GetComponentHost(component.GetHostIndex()));
    nNode = pHost ? pHost->FindNode(component.GetLocator()) : -1;
    return nNode >= 0;
}

// Averages the locator positions of the active parts: nodes at x = 10 and x = 30 give a centre at
// x = 20. Without a usable locator the result is the zero vector.
float3 CBase::CentreFromLocators(bool bWorld)
{
    // In the base's own frame until the centre is fixed, then in game space.
    float4x3 mToLocal = float4x3::Identity();
    if (!bWorld && !Inverse(m_mxWorld, mToLocal))
        mToLocal = float4x3::Identity();
    float3 vcSum{};
    float fCount = 0.0f;
    for (auto* pNode = m_components.GetTail(); pNode; pNode = pNode->pPrev) {
        CGameObject* pHost = nullptr;
        int nNode = -1;
        if (!pNode->value || !FindLocatorNode(*pNode->value, pHost, nNode))
            continue;
        const float3 vcNode = bWorld ? pHost->GetNodeMatrixShifted(nNode).Translation()
                                     : TransformPoint(pHost->GetNodeMatrix(nNode).Translation(), mToLocal);
        vcSum = vcSum + vcNode;
        fCount += 1.0f;
    }
    return fCount > 0.0f ? vcSum * (1.0f / fCount) : float3{};
}

void CBase::OnAttached(CAbstract3DObject* pParent)
{
    CArmedInteractiveObject::OnAttached(pParent);
    // An island attaches the base it carries right after loading it.
    if (!m_bCentreFixed && dynamic_cast<CIslandObject*>(pParent))
        FixCentreFromLocators();
}

void CBase::FixCentreFromLocators()
{
    // The frame is stored together with the centre because FollowFrame measures later movement
    // against it.
    m_bCentreFixed = true;
    m_vcCentre = CentreFromLocators(true);
    m_mxCentreFrame = GameSpaceFrame();
}

// Adding the frame's origin to the translation turns a world x of 100 with an origin at 5000 into
// 5100, the same space GetPosition answers in.
float4x3 CBase::GameSpaceFrame() const
{
    float4x3 m = m_mxWorld;
    m.SetTranslation(m.Translation() + CurrentFrame().vcOrigin);
    return m;
}

void CBase::FollowFrame()
{
    if (!m_bCentreFixed)
        return;
    const float4x3 mNow = GameSpaceFrame();
    if (mNow == m_mxCentreFrame)
        return;
    float4x3 mToOld;
    // Each point goes back into the old frame and out through the new one, so an island shift of 3
    // m shifts both by 3 m. The previous weapon mean must move too, or SettleWeapons would take
    // the island's motion for the weapons' own. If the old frame has no inverse, the points stay
    // where they are.
    if (Inverse(m_mxCentreFrame, mToOld)) {
        m_vcCentre = TransformPoint(TransformPoint(m_vcCentre, mToOld), mNow);
        m_vcPrevWeaponCentre = TransformPoint(TransformPoint(m_vcPrevWeaponCentre, mToOld), mNow);
    }
    m_mxCentreFrame = mNow;
}

// Runs each frame until the mean weapon position differs by no more than 0.001 from that of the
// frame before. Without weapons there is nothing to wait for, and the centre found from the
// locators stays.
void CBase::SettleWeapons()
{
    const uint32_t n = GetWeaponCount();
    if (n == 0) {
        m_bWeaponsSettled = true;
        return;
    }
    float3 vcSum{};
    uint32_t nFound = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (CAbstractInteractiveObject* pWeapon = GetWeapon(i)) {
            vcSum = vcSum + pWeapon->GetPosition();
            ++nFound;
        }
    const float3 vcMean = nFound ? vcSum * (1.0f / float(nFound)) : float3{};
    // A mean at the zero point is read as weapons not yet placed, so the test is repeated next
    // frame.
    if (Length(vcMean) < kSettleTolerance)
        return;
    const bool bSettled = Length(vcMean - m_vcPrevWeaponCentre) <= kSettleTolerance;
    m_vcPrevWeaponCentre = vcMean;
    if (!bSettled)
        return;
    m_bWeaponsSettled = true;
    if (m_bCentreFixed) {
        // Measured in the frame of the last step, as the weapons were.
        m_vcCentre = vcMean;
        m_mxCentreFrame = GameSpaceFrame();
    }
    // The radius reaches from the mean to the farthest weapon: guns at x = 0 and x = 40 give a
    // mean of 20 and a radius of 20.
    float fRadius = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        if (CAbstractInteractiveObject* pWeapon = GetWeapon(i))
            fRadius = std::max(fRadius, Length(pWeapon->GetPosition() - vcMean));
    m_fBaseRadius = fRadius;
}

float3 CBase::GetPosition() const
{
    // A fixed centre is already in game space; applying the matrix and origin to it again would
    // displace it.
    return m_bCentreFixed ? m_vcCentre : TransformPoint(m_vcCentre, m_mxWorld) + CurrentFrame().vcOrigin;
}

AABB CBase::GetPhysicsBounds() const
{
    AABB box{};
    if (m_pMainMesh)
        m_pMainMesh->GetLocalBounds(box);
    else
        box = AABB{float3{}, float3{}};
    if (m_pDecorMesh) {
        AABB decor;
        m_pDecorMesh->GetLocalBounds(decor);
        box.Union(decor);
    }
    return box;
}

float CBase::GetBoundingRadius() const
{
    const AABB box = GetPhysicsBounds();
    // Half the box diagonal: a box of 60 x 20 x 90 has a diagonal of 110 and a radius of 55.
    return 0.5f * Length(box.m_vcMax - box.m_vcMin);
}

float CBase::GetBaseRadius() const
{
    // For a fixed base this is the weapon spread, which stays 0 until the weapons settle.
    return m_bCentreFixed ? m_fBaseRadius : GetBoundingRadius();
}

CAbstract3DObject* CBase::GetComponentHost(int32_t nHostIndex)
{
    if (nHostIndex == 1)
        return m_pLocationsMesh;
    if (nHostIndex == 2)
        return m_pDecorMesh;
    // Index 0 and any unlisted index fall back to the main mesh.
    return m_pMainMesh;
}

// Returns the share of active parts still alive, not the damage: 2 dead of 8 give 0.75. The number
// of active parts is counted when the field is still negative and then reused, while the dead are
// counted on each call. A base with no active parts reports 0.
float CBase::GetDamageProc() const
{
    if (m_nActiveComponents < 0) {
        m_nActiveComponents = 0;
        for (const CInteractiveObjectComponent* pComponent : m_components)
            if (pComponent && pComponent->IsActive())
                ++m_nActiveComponents;
    }
    if (m_nActiveComponents == 0)
        return 0.0f;
    int32_t nDead = 0;
    for (const CInteractiveObjectComponent* pComponent : m_components)
        if (pComponent && pComponent->IsActive() && pComponent->IsDead())
            ++nDead;
    return 1.0f - float(nDead) / float(m_nActiveComponents);
}

// ---- the frame -------------------------------------------------------------------

bool CBase::Update(const float4x3& mParentWorld)
{
    const float fStep = CurrentFrame().fStep;
    if (!m_bWeaponsSettled)
        SettleWeapons();
    if (m_eBehavior == BehaviorNone && m_pAttackControl)
        StopAttack();
    // The timer also runs while the behavior is none, so a base switched to another behavior after
    // 3 seconds or more chooses targets on its next update.
    m_fRetargetTimer += fStep;
    if (m_fRetargetTimer >= kRetargetSeconds && m_eBehavior != BehaviorNone) {
        ChooseTargets();
        m_fRetargetTimer = 0.0f;
    }
    // The filter is updated ahead of the attack control that uses it, and after any new choice of
    // targets.
    if (m_pFilter)
        m_pFilter->Update(fStep);
    if (m_pAttackControl)
        m_pAttackControl->Update(fStep);
    const bool bResult = CArmedInteractiveObject::Update(mParentWorld);
    // Has to follow the base class update, so that the centre is carried along with this frame's
    // matrix and not the last one's.
    FollowFrame();
    return bResult;
}
