#pragma once
#include "world/CAbstractInteractiveObject.h"

#include <memory>

class BurningEffect;
class CCompositeInteractiveObject;
class CGameObject;

// A named part of a composite object that is an interactive object of its
// own: it rides on a locator of a host the owner chooses, can burn, and
// hears of its owner's focus.
class CInteractiveObjectComponent : public CAbstractInteractiveObject {
public:
    static constexpr const char* kDefaultBurningEffect = "Burning";

    explicit CInteractiveObjectComponent(CCompositeInteractiveObject* pOwner);
    ~CInteractiveObjectComponent() override;

    void Transfer(EdaxArchive& ar) override;
    // Every component class answers its own kind.
    TypeId GetTypeId() const override = 0;
    // The fire first (it waits for a host), then the object update.
    bool Update(const float4x3& mParentWorld) override;
    bool CanGrabFocus() const override { return true; }

    // Rides on the owner's host: at the locator, or as a plain child.
    virtual void AttachToOwner();
    virtual CCompositeInteractiveObject* GetOwner() const { return m_pOwner; }
    virtual const StringA& GetComponentName() const { return m_sComponentName; }
    virtual void OnOwnerEvent() {}
    virtual void OnOwnerSubfocused() {}
    virtual void OnOwnerSubfocusCleared() {}
    virtual bool IsActive() const { return false; }

    const StringA& GetLocator() const noexcept { return m_sLocator; }
    int32_t GetHostIndex() const noexcept { return m_nHostIndex; }
    void SetHostIndex(int32_t nIndex) noexcept { m_nHostIndex = nIndex; }
    const StringA& GetBurningEffectName() const noexcept { return m_sBurningEffectName; }
    BurningEffect* GetBurning() const noexcept { return m_pBurning.get(); }
    // The owner is going.
    void ForgetOwner() noexcept { m_pOwner = nullptr; }
    // A fire at full intensity.
    void Ignite();

protected:
    // The owner's host for the fire, once there is one with a locator.
    void AttachBurningEffect();

    CCompositeInteractiveObject* m_pOwner;
    StringA m_sComponentName;
    StringA m_sLocator;
    int32_t m_nHostIndex = 0;
    StringA m_sBurningEffectName{kDefaultBurningEffect};
    std::unique_ptr<BurningEffect> m_pBurning;
};
