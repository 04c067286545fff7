#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstract3DObject;
class CAbstractInteractiveObject;

// What the objects an explosion reaches read of it (the weapons implement
// it): its kind and form, where it is, how hard it is, who caused it, and
// the hit list that keeps one explosion from reaching an object twice.
class IExplosionHit {
public:
    virtual int32_t GetKind() const = 0;
    // The attacker while it is still a living registered object, else null
    // (a released attacker is forgotten).
    virtual CAbstractInteractiveObject* GetAttacker() = 0;
    // The target of the launch that made it while that is still alive, else
    // null (forgotten once it is gone).
    virtual CAbstractInteractiveObject* GetTarget() = 0;
    // The side it was set off for.
    virtual int32_t GetRelation() const = 0;
    virtual bool IsUnderwater() const = 0;
    // The shot came from the player's weapon.
    virtual bool IsPlayerShot() const = 0;
    virtual float3 GetCentre() const = 0;
    // The power it was created with (a fixed-damage explosion has a token one).
    virtual float GetPower() const = 0;
    virtual float GetMaxRadius() const = 0;
    virtual bool WasObjectHit(const CAbstractInteractiveObject* pObject) const = 0;
    virtual void AddHitObject(CAbstractInteractiveObject* pObject) = 0;
    virtual bool IsCounted() const = 0;
    virtual void SetCounted() = 0;
    // Counts the hit in the explosion's own statistics record.
    virtual void CountHit() = 0;
    virtual void SetArmorFactor(float fFactor) = 0;
    virtual float GetDirectHitDamage(const float3& vcPoint) const = 0;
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

// A shell that strikes a hull (the bullets implement it): the projectile
// damage of IWeaponHit and what the hull needs for its mark and effects.
class IShellHit : public IWeaponHit {
public:
    // Its ammunition type's calibre.
    virtual float GetCalibre() const = 0;
    // The hull mark it leaves: the scale and kind of its launch parameters.
    virtual float GetMarkScale() const = 0;
    virtual StringA GetMarkKind() const = 0;
    // Its impact effects where it struck, with the struck material and the
    // unit normal facing back towards the shooter.
    virtual void PlayImpactEffects(const float3& vcPoint, const StringA& sMaterial, const float3& vcNormal) = 0;
    // Its ammunition was fired from the player's weapon.
    virtual bool IsPlayerShot() const { return false; }

protected:
    ~IShellHit() = default;
};
