/*
 * Keeps a list of parts that hang in other objects' trees, and holds back physics reports until
 * its own update. After a data read each part's release signal is tied to ForgetComponent, so the
 * list drops a part as it goes. Reports pass from QueuePhysicsHit into a queue, and
 * ServePhysicsHits hands them to the virtual handlers before the base update runs.
 */
#include "world/CCompositeInteractiveObject.h"

#include "physics/ProjectileHitReport.h"

#include "config/FrameValues.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "world/CInteractiveObjectComponent.h"

#include <sigc++/adaptors/bind.h>
#include <sigc++/functors/mem_fun.h>

CCompositeInteractiveObject::CCompositeInteractiveObject() = default;

CCompositeInteractiveObject::~CCompositeInteractiveObject()
{
    ComponentList orphans;
    for (CInteractiveObjectComponent* pComponent : m_components) {
        if (!pComponent)
            continue;
        // Parts in a host's tree may outlive the owner: they forget it.
        pComponent->ForgetOwner();
        // A part without a parent is in no tree that would release it, so it is set aside to be
        // released here.
        if (!pComponent->GetParent())
            orphans.AddTail(pComponent);
    }
    // Emptied before the releases below: a release signal that comes back to ForgetComponent then
    // finds nothing to erase, and no loop is running over the list.
    m_components.Clear();
    for (CInteractiveObjectComponent* pComponent : orphans)
        pComponent->Release();
}

void CCompositeInteractiveObject::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, m_components, "component");
    if (ar.IsData() && ar.Has(EDAX_READ)) {
        // A class without a kind ends the list with an empty place: drop it.
        ForgetComponent(nullptr);
        // Connected only after a read, when the parts are in the list.
        WatchComponents();
    }
}

void CCompositeInteractiveObject::WatchComponents()
{
    // The part is bound into the slot because the signal itself does not say who was released.
    for (CInteractiveObjectComponent* pComponent : m_components) {
        if (pComponent)
            pComponent->signalRelease.connect(
                sigc::bind(sigc::mem_fun(*this, &CCompositeInteractiveObject::ForgetComponent), pComponent));
    }
}

void CCompositeInteractiveObject::ForgetComponent(CInteractiveObjectComponent* pComponent)
{
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (*it == pComponent) {
            // Erasing ends the search at once, since the iterator's node is gone. Only the first
            // match leaves the list; a null argument removes the first empty place.
            m_components.Erase(it.GetNode());
            return;
        }
    }
}

void CCompositeInteractiveObject::OnAttached(CAbstract3DObject* pParent)
{
    (void)pParent;
    float4x3 mOrigin = float4x3::Identity();
    // Positions are kept relative to the frame origin, so the world origin lies at its negative:
    // with an origin of (1000, 0, 2000) the parent matrix moves by (-1000, 0, -2000).
    mOrigin.SetTranslation(-CurrentFrame().vcOrigin);
    Update(mOrigin);
    for (CInteractiveObjectComponent* pComponent : m_components)
        if (pComponent)
            pComponent->OnOwnerEvent();
}

void CCompositeInteractiveObject::AttachComponents()
{
    for (CInteractiveObjectComponent* pComponent : m_components)
        if (pComponent)
            pComponent->AttachToOwner();
}

uint32_t CCompositeInteractiveObject::CountComponentsOfType(TypeId pTypeId) const
{
    uint32_t n = 0;
    for (CInteractiveObjectComponent* pComponent : m_components)
        if (pComponent && pComponent->GetTypeId() == pTypeId)
            ++n;
    return n;
}

CInteractiveObjectComponent* CCompositeInteractiveObject::GetComponentOfType(TypeId pTypeId, uint32_t n) const
{
    for (CInteractiveObjectComponent* pComponent : m_components) {
        if (!pComponent || pComponent->GetTypeId() != pTypeId)
            continue;
        if (n == 0)
            return pComponent;
        // Counts down on matching parts only: n = 1 passes over the first match and returns the
        // second.
        --n;
    }
    return nullptr;
}

bool CCompositeInteractiveObject::Update(const float4x3& mParentWorld)
{
    ServePhysicsHits();
    return CAbstractInteractiveObject::Update(mParentWorld);
}

void CCompositeInteractiveObject::QueuePhysicsHit(const ProjectileHitReport& report)
{
    // With other kinds dropped here, the else branch in ServePhysicsHits can only mean a contact.
    if (report.dwKind != kQueuedHitKind && report.dwKind != kQueuedContactKind)
        return;
    // Only interactive objects are queued, which is what makes the static_cast in ServePhysicsHits
    // valid.
    auto* pOther = dynamic_cast<CAbstractInteractiveObject*>(report.pProjectile);
    if (!pOther)
        return;
    m_queuedHits.push_back(QueuedHit{ObjectPtr(pOther), report.vcPoint, report.vcDirection, report.vcNormal,
                                     report.dwKind});
}

void CCompositeInteractiveObject::ServePhysicsHits()
{
    // Handlers may queue nothing new (no physics runs now), but take the
    // list first all the same.
    for (size_t i = 0; i < m_queuedHits.size(); ++i) {
        const QueuedHit& hit = m_queuedHits[i];
        auto* pOther = static_cast<CAbstractInteractiveObject*>(hit.other.Get());
        if (!pOther)
            continue;
        if (hit.dwKind == kQueuedHitKind)
            OnComponentDamaged(pOther, hit.vcPoint, hit.vcDirection, 0.0f);
        else
            OnComponentEvent(pOther, hit.vcPoint, hit.vcDirection, hit.vcNormal);
    }
    m_queuedHits.clear();
}
