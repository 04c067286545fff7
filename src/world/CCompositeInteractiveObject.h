#pragma once
#include "core/List.h"
#include "world/CAbstractInteractiveObject.h"

class CInteractiveObjectComponent;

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
};
