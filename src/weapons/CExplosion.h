#pragma once
#include "config/GameSettings.h"
#include "core/Array.h"
#include "core/Vector.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"
#include "world/ObjectPtr.h"

#include <atomic>
#include <cstdint>

class CMissionNavalStats;
class CPhysActor;
class CPointLight;
class CRootObject;
struct API3DPOINTLIGHT;
struct PhysContactInfo;

// A charge going off: a short-lived object whose sphere actor grows from
// the centre on every physics step. It hurts nobody itself: the objects the
// sphere touches work out their own damage from its queries, and the bodies
// it touches get a push. It flashes a light and tells the cameras.
class CExplosion : public CAbstractInteractiveObject, public IExplosionHit {
public:
    static const char TYPEID[];

    // The kinds, by who set it off.
    enum Kind : int32_t {
        kGeneric = 0,
        kAirBomb = 2,
        kTorpedo = 3,
        kDepthCharge = 4,
        kRocket = 5,
        kBullet = 6,
    };

    static constexpr float kStrengthPerPower = 14.323944f;
    static constexpr float kGrowthSpeed = 200.0f;
    static constexpr float kStartRadius = 0.01f;
    static constexpr float kReach = 120.0f;
    static constexpr float kDirectHitReach = 20.0f;
    static constexpr float kMaxLever = 50.0f;
    // The token power and strength of the fixed-damage form.
    static constexpr float kFixedFormPower = 0.123f;

    // The power form: strength and radius follow from the power.
    CExplosion(const float3& vcCentre, float fPower, int32_t nKind, uint32_t dwPlayerShot = 0,
               CAbstractInteractiveObject* pTarget = nullptr);
    // The fixed-damage form: full damage within the inner radius, falling
    // linearly to 0 at the outer one.
    CExplosion(const float3& vcCentre, float fInnerRadius, float fOuterRadius, float fFixedDamage, int32_t nKind,
               uint32_t dwPlayerShot = 0, CAbstractInteractiveObject* pTarget = nullptr);
    ~CExplosion() override;

    // A power-form explosion in the root (the current root's child unless it
    // is that root): the scene's explosion maker.
    static CAbstractInteractiveObject* MakeInRoot(CRootObject& root, const float3& vcCentre, float fPower,
                                                  int32_t nKind);

    // The first call builds the sphere and announces the explosion; false
    // once the sphere reached its greatest radius.
    bool Update(const float4x3& mParentWorld) override;

    // Physics-step slots.
    void Expand(float fStep);
    void OnContact(const PhysContactInfo& info);

    float GetIntensityAt(const float3& vcPoint) const;
    // The size of the push a body of the owner gets at that intensity.
    float GetPushMagnitude(const CAbstractInteractiveObject& owner, const CPhysActor& other, float fIntensity) const;

    // IExplosionHit
    int32_t GetKind() const override { return m_nKind; }
    CAbstractInteractiveObject* GetAttacker() override;
    CAbstractInteractiveObject* GetTarget() override;
    int32_t GetRelation() const override { return m_relation; }
    bool IsUnderwater() const override { return m_bUnderwater; }
    bool IsPlayerShot() const override { return m_dwPlayerShot != 0; }
    float3 GetCentre() const override { return m_vcCentre; }
    float GetPower() const override { return m_fPower; }
    float GetMaxRadius() const override { return m_fMaxRadius; }
    bool WasObjectHit(const CAbstractInteractiveObject* pObject) const override;
    void AddHitObject(CAbstractInteractiveObject* pObject) override;
    bool IsCounted() const override { return m_bHitCounted; }
    void SetCounted() override { m_bHitCounted = true; }
    void CountHit() override;
    void SetArmorFactor(float fFactor) override { m_fDamageFactor = fFactor; }
    float GetDirectHitDamage(const float3& vcPoint) const override;
    float GetDamageAt(const float3& vcPoint) const override;

    void SetAttacker(CAbstractInteractiveObject* pAttacker);
    void SetTarget(CAbstractInteractiveObject* pTarget) { m_pTarget.Reset(pTarget); }
    void SetStatsRecord(CMissionNavalStats* pRecord) noexcept { m_pStats = pRecord; }
    CMissionNavalStats* GetStatsRecord() const noexcept { return m_pStats; }
    void SetDamageFactor(float fFactor) noexcept { m_fDamageFactor = fFactor; }
    float GetDamageFactor() const noexcept { return m_fDamageFactor; }
    void SetUnderwater(bool bUnderwater) noexcept { m_bUnderwater = bUnderwater; }
    float GetStrength() const noexcept { return m_fStrength; }
    float GetRadius() const noexcept { return m_fRadius; }
    bool IsFinished() const noexcept { return m_nFinished.load(std::memory_order_acquire) != 0; }
    bool IsFixedDamageForm() const noexcept { return m_nFixedForm != 0; }
    CPointLight* GetLight() const;
    float GetLightDuration() const noexcept { return m_fLightDuration; }
    CPhysActor* GetActor() const;

    // The game settings the pushes read (the client's, registered at
    // start-up); without them the pushes are 0.
    static void SetGameSettings(const GameSettings::sGame* pSettings) noexcept;

private:
    void Construct(const float3& vcCentre);
    void BuildSphere();
    void FadeLight();
    void SetLightColour(API3DPOINTLIGHT& record, float f) const;
    bool HasLight() const noexcept;

    bool m_bHitCounted = false;
    float m_fStrength = 0.0f;
    float m_fPower = 0.0f;
    float m_fGrowthSpeed = kGrowthSpeed;
    float m_fRadius = kStartRadius;
    float3 m_vcCentre;
    std::atomic<int32_t> m_nFinished{0};
    int32_t m_nFirstUpdate = 1;
    uint32_t m_dwPlayerShot = 0;
    ObjectPtr m_pTarget;
    float m_fDamageFactor = 1.0f;
    float m_fFixedDamage = 0.0f;
    float m_fInnerRadius = 0.0f;
    float m_fMaxRadius = 0.0f;
    bool m_bUnderwater = false;
    ARRAY<CAbstractInteractiveObject*> m_hitObjects;
    int32_t m_nKind = kGeneric;
    int32_t m_nFixedForm = 0;
    ObjectPtr m_pAttacker;
    CMissionNavalStats* m_pStats = nullptr;
    ObjectPtr m_pLight;
    float4 m_vcLightColor{1.0f, 0.863f, 0.392f, 3.0f};
    float m_fLightEndTime = 0.0f;
    float m_fLightDuration = 0.0f;
};
