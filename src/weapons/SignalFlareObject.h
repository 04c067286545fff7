#pragma once
#include "naval/SignalFlareRecord.h"
#include "world/CAbstractInteractiveObject.h"

class CPointLight;

// A signal flare fired from a cabin: it climbs to its height above the
// launch point keeping (and slowly losing) the vessel's horizontal speed,
// then lights a flickering light and sinks with the wind until the sea
// takes it. A trail follows it, one while it climbs and one while it falls.
// No body: nothing hits it and it hits nothing.
class SignalFlareObject : public CAbstractInteractiveObject {
public:
    using SIGNAL_FLARE = SignalFlareRecord;
    enum Phase : int32_t { kIdle = 0, kRising = 1, kFalling = 2 };

    // A flare whose fall speed is missing or not positive sinks this fast,
    // so that every flare comes down.
    static constexpr float kDefaultFallingVelocity = 2.0f;

    // The cabins' flare launch: a new flare from the description, fired.
    static void RegisterLaunch();
    // A flare made and fired under the current scene root; null when there
    // is no root to fly in.
    static SignalFlareObject* Fire(const SIGNAL_FLARE& flare, const float3& vcPosition, const float3& vcVelocity);

    explicit SignalFlareObject(const SIGNAL_FLARE& flare);
    ~SignalFlareObject() override;

    // Once only: from the point with the velocity, plus the climb's speed.
    void Launch(const float3& vcPosition, const float3& vcVelocity);
    // False once the sea surface is above the flare.
    bool Update(const float4x3& mParentWorld) override;
    void Release() override;

    Phase GetPhase() const noexcept { return m_ePhase; }
    const float3& GetFlightVelocity() const noexcept { return m_vcVelocity; }
    float3 GetFlightPosition() const { return m_mxLocal.Translation(); }
    CPointLight* GetLight() const noexcept { return m_pLight; }
    CAbstract3DObject* GetTrail() const noexcept { return m_pEmitter; }
    const SIGNAL_FLARE& GetDescription() const noexcept { return m_flare; }

private:
    void StartTrail(const StringA& sEffect);
    void DropTrail();
    void Rise(float dt);
    void Fall(float dt, float fTime);
    void Drag(float dt, float fFactor);
    void BeginFall();

    float3 m_vcVelocity{};
    Phase m_ePhase = kIdle;
    SIGNAL_FLARE m_flare;
    CPointLight* m_pLight = nullptr;
    CAbstract3DObject* m_pEmitter = nullptr;
};
