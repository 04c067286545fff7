#pragma once
#include "core/AABB.h"
#include "core/StringA.h"
#include "world/CAbstractInteractiveObject.h"

#include <cstdint>

class CNavalObject;

// A part of a vessel: an engine room, a tank, the steering gear, a screw, a
// rudder, a socket... Each is an interactive object of its own, hung into
// the vessel's scene graph, found by the vessel's queries through its type
// id and by other components through its name.
class CNavalComponent : public CAbstractInteractiveObject {
public:
    static constexpr float kMinScreenSize = 12.0f;

    explicit CNavalComponent(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    using CAbstractInteractiveObject::TakeDamageFraction;
    virtual void TakeDamageFraction(float fFraction);

    // Hangs the component into the vessel's scene graph; may run again at
    // any time (after loading, after a division).
    virtual void AttachToOwner();
    virtual CNavalObject* GetOwner() const { return m_pOwner; }
    virtual bool IsFormal() const = 0;
    virtual const StringA& GetComponentName() const { return m_sComponentName; }
    virtual void SetOwner(CNavalObject* pOwner, uint32_t dwHullPart);
    virtual void OnOwnerSubfocused() {}
    virtual void OnOwnerSubfocusCleared() {}
    virtual void OnOwnerAttached() {}
    // Another component of the vessel is about to be released (a saved game
    // without its state): a link to it is dropped.
    virtual void ForgetComponent(const CNavalComponent& gone) { (void)gone; }
    // The vessel was moved by force (placed, teleported).
    virtual void OnOwnerMovedByForce() {}
    virtual bool IsBurning() const { return false; }
    // The share of a fractional hit the component takes on itself.
    virtual float GetDamageFractionFactor() const { return 0.0f; }
    // Breaks off and is lost when its vessel divides (breakable gadgets and
    // range finders).
    virtual bool BreaksOffOnDivision() const { return false; }
    // A component on a hull part's "lb_" locator that a blast tears off
    // (life belts), while intact.
    virtual bool IsTornOffByBlast() const { return false; }
    // The projected size in pixels below which it is not drawn.
    virtual float GetMinScreenSize() const { return kMinScreenSize; }

    uint32_t GetHullPart() const noexcept { return m_dwHullPart; }
    const StringA& GetLocator() const noexcept { return m_sLocator; }
    void SetLocator(const StringA& sLocator) { m_sLocator = sLocator; }
    void SetHullPartIndex(uint32_t dwHullPart) noexcept { m_dwHullPart = dwHullPart; }
    void SetComponentName(const StringA& sName) { m_sComponentName = sName; }

protected:
    // Whether the camera sees the component large enough to draw it.
    bool IsLargeEnough(ICamera& camera) const;

    StringA m_sComponentName;
    CNavalObject* m_pOwner;
    StringA m_sLocator;
    uint32_t m_dwHullPart = 0;
    AABB m_cachedBounds{float3{}, float3{}};
};
