#pragma once
#include "edax/EdaxStruct.h"

class IBulletHit;
class IExplosionHit;
class IWeaponHit;

// One armour class: its mass threshold (rounds at most min_k x 1.01 are
// light) and its strength (the factor is 1 / max_k).
class ArmorClass : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;

    float min_k = 0.0f;
    float max_k = 0.0f;
    float min_alpha = 0.0f;  // stored and edited only
    float max_alpha = 0.0f;
};

// An object's armour. It does not compute damage: before a hit is applied
// it writes an armour factor into the projectile, and the damage formulas
// multiply by it.
class CArmor : public EdaxStruct {
public:
    static constexpr int32_t kDirectHit = 3;

    void Transfer(EdaxArchive& ar) override;
    virtual void ApplyToExplosion(IExplosionHit* pExplosion) const;
    virtual void ApplyToBullet(IBulletHit* pBullet) const;
    virtual void ApplyToCollision(IWeaponHit* pWeapon) const;

    void SetHalveDirectHit(bool bHalve) noexcept { m_bHalveDirectHit = bHalve; }
    float GetBulletMaxK() const noexcept { return bullet_ac.max_k; }
    float GetBulletMinK() const noexcept { return bullet_ac.min_k; }
    // 1 / k, or 1 for a strength of about zero.
    static float FactorOf(float fStrength) noexcept;

    ArmorClass bullet_ac;
    ArmorClass explosion_ac;
    float m_fFactor = 1.0f;
    bool m_bHalveDirectHit = false;

private:
    float MassFactor(float fMass) const noexcept;
};

// A horizontal sector in degrees (0 along the forward axis, toward x, 0..360).
class CAngleRange : public EdaxStruct {
public:
    void Transfer(EdaxArchive& ar) override;
    StringA GetEditorCaption() const override;

    float min_angle = 0.0f;
    float max_angle = 0.0f;
};
