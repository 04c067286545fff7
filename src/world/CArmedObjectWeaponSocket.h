#pragma once
#include "core/TypedModifier.h"
#include "world/CInteractiveObjectSocket.h"
#include "world/ItemFactoryTable.h"

class CArmedInteractiveObject;
class IHeldWeapon;

// The socket of a gun or launcher on an armed object: it sets up the gun's
// turret with its limits and parking, and connects the gun to the owner's
// stocks, crew and team.
class CArmedObjectWeaponSocket : public CInteractiveObjectSocket {
public:
    // The weapons register "light_gun", "flak_gun", "heavy_gun" and "rocket_launcher".
    static ItemFactoryTable& Items();

    explicit CArmedObjectWeaponSocket(CArmedInteractiveObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    float GetCameraTopConstraint() const override;
    float GetCameraBottomConstraint() const override;
    void AttachToOwner() override;
    void OnOwnerSubfocused() override;
    void OnOwnerSubfocusCleared() override;

    IHeldWeapon* GetWeapon() const;
    CAbstractInteractiveObject* GetWeaponObject() const { return GetObject(); }
    CArmedInteractiveObject* GetArmedOwner() const;

    KeyCurve m_movementLimit;
    KeyCurve m_firingLimit;
    float m_fMinYaw = 0.0f;
    float m_fMaxYaw = 0.0f;
    float m_fParkYaw = 0.0f;
    float m_fParkPitch = 0.0f;
    bool m_bNeedYawParking = false;
    bool m_bNeedPitchParking = false;
};
