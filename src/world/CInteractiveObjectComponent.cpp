/*
 * Places a part of a composite object in the scene tree and runs its fire. Owner and host index
 * together pick the host, and the locator then decides between a mesh attachment and a plain
 * child. The fire is bound from Update rather than at load, because the host may not be there yet.
 */
#include "world/CInteractiveObjectComponent.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "world/BurningEffect.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/CGameObject.h"

CInteractiveObjectComponent::CInteractiveObjectComponent(CCompositeInteractiveObject* pOwner)
    : m_pOwner(pOwner), m_pBurning(std::make_unique<BurningEffect>(this))
{
}

CInteractiveObjectComponent::~CInteractiveObjectComponent() = default;

void CInteractiveObjectComponent::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, m_sComponentName, "name");
    RecordField(ar, m_sLocator, "locator");
}

bool CInteractiveObjectComponent::Update(const float4x3& mParentWorld)
{
    if (m_pBurning) {
        // Tried again on each update until the fire has a host; an empty effect name leaves the
        // part without one.
        if (!m_pBurning->GetHost() && !m_sBurningEffectName.IsEmpty())
            AttachBurningEffect();
        if (m_pBurning->GetHost())
            m_pBurning->Update(CurrentFrame().fStep);
    }
    // The result is kept and returned last, so motion and signalUpdate still run on the update
    // that reports the object as finished.
    const bool bAlive = CAbstract3DObject::Update(mParentWorld);
    UpdateMotion();
    signalUpdate.Emit();
    m_bUpdated = true;
    return bAlive;
}

void CInteractiveObjectComponent::AttachToOwner()
{
    CAbstract3DObject* pHost = m_pOwner ? m_pOwner->GetComponentHost(m_nHostIndex) : nullptr;
    if (!pHost)
        return;
    auto* pMeshHost = dynamic_cast<CGameObject*>(pHost);
    if (pMeshHost && !m_sLocator.IsEmpty())
        pMeshHost->AttachChildToLocator(this, m_sLocator);
    else
        pHost->AttachChild(this);
}

void CInteractiveObjectComponent::AttachBurningEffect()
{
    // Only hosts with a mesh carry a fire (island bases give them).
    auto* pHost = m_pOwner ? dynamic_cast<CGameObject*>(m_pOwner->GetComponentHost(m_nHostIndex)) : nullptr;
    if (pHost && !m_sLocator.IsEmpty())
        m_pBurning->Init(pHost, m_sLocator, m_sBurningEffectName);
}

void CInteractiveObjectComponent::Ignite()
{
    if (m_pBurning)
        m_pBurning->SetIntensity(100.0f);
}
