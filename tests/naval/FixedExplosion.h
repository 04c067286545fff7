/*
 * Lets a test hand damage code an explosion whose answers are set through plain public fields
 * before the call. Both damage queries ignore the point they are given, so distance plays no part
 * in the result, and the armour factor is dropped. AddHitObject and WasObjectHit work on the same
 * hit list, so a test can fill it beforehand or read afterwards which objects were recorded.
 */
#pragma once
// An explosion whose damage queries answer one fixed value, with a hit list.
#include "world/HitSources.h"

#include <algorithm>
#include <vector>

namespace navaltest {

struct FixedExplosion : IExplosionHit {
    int32_t GetKind() const override { return nKind; }
    CAbstractInteractiveObject* GetAttacker() override { return nullptr; }
    CAbstractInteractiveObject* GetTarget() override { return pTarget; }
    int32_t GetRelation() const override { return nRelation; }
    bool IsUnderwater() const override { return bUnderwater; }
    bool IsPlayerShot() const override { return false; }
    float3 GetCentre() const override { return vcCentre; }
    float GetPower() const override { return 300.0f; }
    float GetMaxRadius() const override { return 16.0f; }
    bool WasObjectHit(const CAbstractInteractiveObject* p) const override
    {
        return std::find(hit.begin(), hit.end(), p) != hit.end();
    }
    // Duplicates are kept, so the list's size is the number of calls.
    void AddHitObject(CAbstractInteractiveObject* p) override { hit.push_back(p); }
    bool IsCounted() const override { return true; }
    void SetCounted() override {}
    void CountHit() override {}
    void SetArmorFactor(float) override {}
    float GetDirectHitDamage(const float3&) const override { return fDamage; }
    float GetDamageAt(const float3&) const override { return fDamage; }

    int32_t nKind = 3;
    int32_t nRelation = 1;
    bool bUnderwater = false;
    float fDamage = 0.0f;
    float3 vcCentre{};
    CAbstractInteractiveObject* pTarget = nullptr;
    std::vector<const CAbstractInteractiveObject*> hit;
};

} // namespace navaltest
