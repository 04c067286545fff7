#pragma once
#include "core/Vector.h"

#include <cstdint>

class CAbstract3DObject;

// What the damage formulas read of an explosion (the weapons implement it).
class IExplosionHit {
public:
    virtual int32_t GetKind() const = 0;
    // The owner that set it off; may be gone, the caller checks it is alive.
    virtual CAbstract3DObject* GetOwner() const = 0;
    virtual bool IsCounted() const = 0;
    virtual void SetCounted() = 0;
    // Counts the hit in the explosion's own statistics record.
    virtual void CountHit() = 0;
    virtual void SetArmorFactor(float fFactor) = 0;
    virtual float GetDirectHitDamage() const = 0;
    virtual float GetDamageAt(const float3& vcPoint) const = 0;

protected:
    ~IExplosionHit() = default;
};

// What the damage formulas read of a bullet.
class IBulletHit {
public:
    virtual CAbstract3DObject* GetShooter() const = 0;
    // The mass of its ammunition type.
    virtual float GetAmmoMass() const = 0;
    virtual float3 GetVelocity() const = 0;
    virtual void SetArmorFactor(float fFactor) = 0;
    virtual float GetArmorFactor() const = 0;

protected:
    ~IBulletHit() = default;
};

// What the damage formulas read of a moving weapon object that collides.
class IWeaponHit {
public:
    virtual CAbstract3DObject* GetOwner() const = 0;
    virtual float GetMass() const = 0;
    virtual float3 GetVelocity() const = 0;
    virtual void SetArmorFactor(float fFactor) = 0;
    virtual float GetArmorFactor() const = 0;
    // The projectile's size: the box in which it hits a weapon of an armed
    // object grows with it.
    virtual float GetSizeValue() const { return 0.0f; }

protected:
    ~IWeaponHit() = default;
};
