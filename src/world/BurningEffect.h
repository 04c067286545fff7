#pragma once
#include "core/StringA.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;
class CGameObject;

// The fire of a component: it grows toward its maximum, eats the burning
// object's hit points as it burns and shows a particle effect at a locator
// of its host while it is alight.
class BurningEffect {
public:
    static constexpr float kThreshold = 0.001f;
    static constexpr float kGrowth = 0.5f;          // intensity per second
    static constexpr float kDamageFactor = 0.0001f; // hit-point share per intensity and second
    static constexpr float kWaterPlaneOffset = -3.0f;

    explicit BurningEffect(CAbstractInteractiveObject* pTarget) : m_pTarget(pTarget) {}
    ~BurningEffect();
    BurningEffect(const BurningEffect&) = delete;
    BurningEffect& operator=(const BurningEffect&) = delete;

    // Creates the fire's emitter (not started) and hangs it at the locator
    // of the host.
    void Init(CGameObject* pHost, const StringA& sLocator, const StringA& sEffectName);
    // Grows the fire and hands its damage to the target; a fire that has
    // died down puts its emitter out.
    void Update(float fStep);
    // A value above the threshold lights the emitter; every call tells the
    // target that its fire changed.
    void SetIntensity(float fValue);
    void Reduce(float fAmount);
    void Stop();

    float GetIntensity() const noexcept { return m_fIntensity; }
    float GetMaxIntensity() const noexcept { return m_fMaxIntensity; }
    CGameObject* GetHost() const noexcept { return m_pHost; }
    CAbstract3DObject* GetEmitter() const noexcept { return m_pEmitter.Get(); }
    const StringA& GetEffectName() const noexcept { return m_sEffectName; }

private:
    void StopEmitter();

    CAbstractInteractiveObject* m_pTarget;
    CGameObject* m_pHost = nullptr;
    int32_t m_nWord = -1;
    float m_fIntensity = 0.0f;
    float m_fMaxIntensity = 100.0f;
    // The emitter lives in the host's tree, which may release it first.
    ObjectPtr m_pEmitter;
    StringA m_sEffectName;
};
