#pragma once
#include "core/TypedModifier.h"
#include "naval/CNavalSocket.h"
#include "naval/NavalServices.h"

#include <cstdint>

class CWeaponObject;

// The socket through which a vessel carries a gun or launcher. It creates
// the weapon its description names, hands the turret its turning range and
// pitch limits, ties the weapon to the vessel's stocks, crew and replica,
// and answers the vessel's queries with the weapon's kind, so the vessel
// finds its torpedo or depth-charge launchers by that kind.
class CNavalWeaponSocket : public CNavalSocket, public INavalChargeLauncher {
public:
    // The vessel's factory builds it for "weapon_socket".
    static void RegisterKind();

    explicit CNavalWeaponSocket(CNavalObject* pOwner);

    bool TransferState(SaveLoadSystem::State* pState) override;
    void Transfer(EdaxArchive& ar) override;
    // The weapon of a lower-cased kind name ("machine_gun" is a light gun);
    // null, logged, for any other name.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // The turret set up, the weapon tied to the vessel's stocks, its
    // reference yaw and, in a network game, its replica.
    void LoadXml(XmlDocument& doc) override;
    // The held weapon's kind; null when empty.
    TypeId GetTypeId() const override;
    float GetCameraTopConstraint() const override;
    float GetCameraBottomConstraint() const override;
    // Passed on to the weapon; the socket itself does not die.
    void SetDead(bool bDead) override;
    void AttachToOwner() override;
    void SetOwner(CNavalObject* pOwner, uint32_t dwHullPart) override;
    void OnOwnerSubfocused() override { SetHighDetail(true); }
    void OnOwnerSubfocusCleared() override { SetHighDetail(false); }
    virtual void SetHighDetail(bool bHigh);

    // ---- a depth-charge launcher for the vessel's dropCharge ----
    float3 GetLauncherPosition() const override;
    bool CanDropCharge() const override;
    void DropCharge() override;

    CWeaponObject* GetWeapon() const;
    uint32_t GetSpeechPerson() const noexcept { return m_dwSpeechPerson; }

    KeyCurve m_movementLimit;
    KeyCurve m_firingLimit;
    // Descriptions without a turning range give the full circle.
    float m_minYaw = 0.0f;
    float m_maxYaw = 0.0f;
    float m_fParkYaw = 0.0f;
    float m_fParkPitch = 0.0f;
    bool m_bNeedYawParking = false;
    bool m_bNeedPitchParking = false;
    // Which crew voice speaks from the weapon's team: 0 none, 1 bosun, 2 sailor.
    uint32_t m_dwSpeechPerson = 0;

private:
    // A saved curve is taken only when its key count fits the slots.
    void RestoreCurve(SaveLoadSystem::State& state, const char* pszKey, KeyCurve& curve);
};
