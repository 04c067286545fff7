/*
 * Turns armour strength into a factor written into each hit before damage is worked out. Bullets
 * and collisions share one rule based on mass and the bullet class, while explosions use the
 * explosion class and may treat a direct hit differently.
 */
#include "world/CArmor.h"

#include "edax/RecordField.h"
#include "world/HitSources.h"

#include <cmath>

void ArmorClass::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, min_k, "min_k");
    RecordField(ar, max_k, "max_k");
    RecordField(ar, min_alpha, "min_alpha");
    RecordField(ar, max_alpha, "max_alpha");
}

void CArmor::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, static_cast<EdaxStruct&>(bullet_ac), "bullet_ac");
    RecordField(ar, static_cast<EdaxStruct&>(explosion_ac), "explosion_ac");
}

float CArmor::FactorOf(float fStrength) noexcept
{
    // A strength of 4 gives 0.25; one within 0.001 of zero gives 1, which avoids dividing by
    // almost nothing.
    return std::fabs(fStrength) < 0.001f ? 1.0f : 1.0f / fStrength;
}

float CArmor::MassFactor(float fMass) const noexcept
{
    // With min_k 10 and max_k 2 the limit is 10.1: a mass of 10 gets 0.005, a mass of 11 gets 0.5.
    const float fFactor = FactorOf(bullet_ac.max_k);
    // Rounds lighter than the armour's threshold do a hundredth.
    return fMass <= bullet_ac.min_k * 1.01f ? fFactor * 0.01f : fFactor;
}

void CArmor::ApplyToExplosion(IExplosionHit* pExplosion) const
{
    if (!pExplosion)
        return;
    const float k = explosion_ac.max_k;
    float fFactor = FactorOf(k);
    // Halving the strength doubles the factor: k = 4 gives 0.5 instead of 0.25. A strength near
    // zero keeps the 1 from FactorOf.
    if (std::fabs(k) >= 0.001f && pExplosion->GetKind() == kDirectHit && m_bHalveDirectHit)
        fFactor = 1.0f / (k * 0.5f);
    pExplosion->SetArmorFactor(fFactor);
}

void CArmor::ApplyToBullet(IBulletHit* pBullet) const
{
    if (pBullet)
        pBullet->SetArmorFactor(MassFactor(pBullet->GetAmmoMass()));
}

void CArmor::ApplyToCollision(IWeaponHit* pWeapon) const
{
    if (pWeapon)
        pWeapon->SetArmorFactor(MassFactor(pWeapon->GetMass()));
}

void CAngleRange::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, min_angle, "min_angle");
    RecordField(ar, max_angle, "max_angle");
}

StringA CAngleRange::GetEditorCaption() const
{
    return FormatString("%g..%g", static_cast<double>(min_angle), static_cast<double>(max_angle));
}
