#pragma once
#include "core/List.h"
#include "core/Vector.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <vector>

class CInteractiveObjectComponent;
struct ProjectileHitReport;

// An interactive object made of named parts that are interactive objects
// themselves. The parts live in the trees of the hosts the owner chooses for
// them; the list only refers to them, and a part released there leaves it.
class CCompositeInteractiveObject : public CAbstractInteractiveObject {
public:
    using ComponentList = LIST<CInteractiveObjectComponent*>;

    CCompositeInteractiveObject();
    // Parts that never found a host belong to no tree: they end here.
    ~CCompositeInteractiveObject() override;

    void Transfer(EdaxArchive& ar) override;
    // Valid at once: one update under the world origin, then the parts hear of it.
    void OnAttached(CAbstract3DObject* pParent) override;
    void OnDetached(CAbstract3DObject* pParent) override { (void)pParent; }
    // Serves the kept physics hits first.
    bool Update(const float4x3& mParentWorld) override;

    virtual void AttachComponents();
    virtual void OnComponentDamaged(CAbstractInteractiveObject* pHit, const float3& vcPoint, const float3& vcDirection,
                                    float fValue)
    {
        (void)pHit;
        (void)vcPoint;
        (void)vcDirection;
        (void)fValue;
    }
    virtual void OnComponentEvent(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        (void)a;
        (void)b;
        (void)c;
        (void)d;
    }
    // A contact event on the ground the object stands on (an island under a
    // shore base): the other object, the point, its direction and normal.
    virtual void OnComponentEvent(CAbstractInteractiveObject* pOther, const float3& vcPoint,
                                  const float3& vcDirection, const float3& vcNormal)
    {
        (void)pOther;
        (void)vcPoint;
        (void)vcDirection;
        (void)vcNormal;
    }
    // The object a part rides on; none here (island bases answer).
    virtual CAbstract3DObject* GetComponentHost(int32_t nHostIndex)
    {
        (void)nHostIndex;
        return nullptr;
    }

    // A projectile's report from the physics step, on the object's own
    // bodies or on the ground it stands on (kind 1 a hit, 8 a contact
    // event). The step runs beside the particle and camera tasks, so the
    // report is kept and reaches OnComponentDamaged or OnComponentEvent when
    // ServePhysicsHits runs in the object's update on the main thread; a
    // projectile released before then counts for nothing.
    void QueuePhysicsHit(const ProjectileHitReport& report);
    void ServePhysicsHits();
    static constexpr uint32_t kQueuedHitKind = 1;
    static constexpr uint32_t kQueuedContactKind = 8;

    const ComponentList& GetComponents() const noexcept { return m_components; }
    uint32_t CountComponentsOfType(TypeId pTypeId) const;
    // The n-th part of the kind from 0 in list order; null when fewer.
    CInteractiveObjectComponent* GetComponentOfType(TypeId pTypeId, uint32_t n) const;

protected:
    // Takes a part off the list (it was released or is being released).
    virtual void ForgetComponent(CInteractiveObjectComponent* pComponent);
    // Follows every listed part, so that one released elsewhere leaves the list.
    void WatchComponents();

    ComponentList m_components;

private:
    struct QueuedHit {
        ObjectPtr other;
        float3 vcPoint;
        float3 vcDirection;
        float3 vcNormal;
        uint32_t dwKind = 0;
    };
    std::vector<QueuedHit> m_queuedHits;
};
