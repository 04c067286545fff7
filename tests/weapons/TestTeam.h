/*
 * Takes the place of a weapon's gun team with no real crew behind it. What the weapon sets or
 * reports is kept in public fields and counters for a test to read, while slot count, slot state
 * and device readiness are answered from fields a test can change beforehand. The other readiness
 * questions answer yes, and trigger, reload and aiming calls are dropped.
 */
#pragma once
// A gun team that notes what the weapon tells it and whose slots a test sets.
#include "weapons/CWeaponTeam.h"

#include <string>

namespace weaponstest {

class TestTeam : public CWeaponTeam {
public:
    void SetOwnerCrew(CAbstract3DObject* pNewCrew) override { pCrew = pNewCrew; }
    void SetTeamName(const StringA& sName) override { sTeamName = sName.c_str(); }
    void BindMesh(CGameObject* pNewMesh) override { pMesh = pNewMesh; }
    void RegisterWithCrew() override { ++nRegistered; }
    uint32_t GetSlotCount() const override { return dwSlots; }
    int32_t GetSlotState(uint32_t) const override { return nSlotState; }
    void OnFocusChanged(bool bFocus) override { nFocus = bFocus ? 1 : 0; }
    void ResetWord() override { ++nWordResets; }
    bool AreDeviceSlotsReady(int32_t, int32_t) const override { return bDeviceSlotsReady; }
    bool AreClipSlotsReady(int32_t) const override { return true; }
    bool CanRefillClip(int32_t) const override { return true; }
    void OnTriggerPulled(int32_t, float, float) override {}
    void OnTriggerReleased(int32_t, float, float) override {}
    void OnClipReload(int32_t, float, float) override {}
    bool IsTurnReady(int32_t) const override { return true; }
    bool IsRaiseReady(int32_t) const override { return true; }
    void SetYawInput(float, int32_t) override {}
    void SetRaiseInput(float, int32_t) override {}

    CAbstract3DObject* pCrew = nullptr;
    std::string sTeamName;
    CGameObject* pMesh = nullptr;
    int nRegistered = 0;
    uint32_t dwSlots = 1;
    int32_t nSlotState = 0;
    // Stays -1 until the weapon first reports focus, so a test can tell lost focus from no report.
    int nFocus = -1;
    int nWordResets = 0;
    bool bDeviceSlotsReady = true;
};

} // namespace weaponstest
