#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "world/AmmoSourceMap.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/ItemFactoryTable.h"
#include "world/ObjectPtr.h"

class CArmedObjectWeaponSocket;

// A composite that carries guns, searchlights and a crew: a shore battery
// or a fortified base. Its description lists weapon and searchlight sockets,
// one crew and ammunition stocks by type; it routes projectile hits to the
// weapon they pass through and answers the scripts on ammunition and damage.
class CArmedInteractiveObject : public CCompositeInteractiveObject {
public:
    static constexpr float kMinHitReach = 200.0f;
    static constexpr float kWeaponHitDistance = 4.0f;
    static constexpr float kWeaponFire = 100.0f;

    // One stock as the description gives it.
    struct AmmoSource : EdaxStruct {
        StringA type;
        uint32_t count = 0;
        void Transfer(EdaxArchive& ar) override;
        bool TransferState(SaveLoadSystem::State* pState) override;
    };

    // The element classes of the description: "weapon_socket" and
    // "searchlight_socket" are built in; the crews register "basic_crew".
    static ItemFactoryTable& Items();

    CArmedInteractiveObject();
    ~CArmedInteractiveObject() override;

    // The crew leaves first and goes last, after the other children.
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // The crew joins as a child in its first state; the stocks are filled.
    void LoadXml(XmlDocument& doc) override;
    // The children under this object, the crew under the parent; the crew's
    // answer ends the object.
    bool Update(const float4x3& mParentWorld) override;
    void SetSubfocusedObject(CAbstractInteractiveObject* pObject) override;
    void OnComponentDamaged(CAbstractInteractiveObject* pHit, const float3& vcPoint, const float3& vcDirection,
                            float fValue) override;

    virtual uint32_t GetWeaponCount() const { return m_weapons.GetSize(); }
    virtual float GetDamageProc() const { return GetDamage(); }

    CAbstract3DObject* GetCrew() const { return m_pCrew.Get(); }
    AmmoSourceMap& GetAmmoSources() noexcept { return m_stocks; }
    const LIST<AmmoSource>& GetAmmoSourceRecords() const noexcept { return m_ammoSources; }
    // The weapon of the n-th listed socket; null beyond the list or for an empty socket.
    CAbstractInteractiveObject* GetWeapon(uint32_t n) const;
    CArmedObjectWeaponSocket* GetWeaponSocket(uint32_t n) const
    {
        return n < m_weapons.GetSize() ? m_weapons[n] : nullptr;
    }
    int32_t GetAmmoCount(const StringA& sType) const { return m_stocks.GetCount(sType); }
    int32_t GetTotalAmmoCount() const { return m_stocks.GetTotal(); }
    // The share of dead weapons (heavy guns and launchers only, on request).
    float GetDamageWeaponsProc(bool bHeavyOnly) const;
    // Destroys the listed weapons from the first while i / count < x.
    void SetDamagedWeaponProc(float x);
    void ReleaseWeapon(CAbstractInteractiveObject* pWeapon);
    // The weapon whose box a projectile's line enters nearest the hit takes it.
    void RouteHitToWeapons(CAbstractInteractiveObject* pProjectile, const float3& vcPoint, const float3& vcDirection);

protected:
    void CollectWeaponSockets();
    void ForgetComponent(CInteractiveObjectComponent* pComponent) override;

    LIST<AmmoSource> m_ammoSources;
    AmmoSourceMap m_stocks;
    ObjectPtr m_pCrew;
    bool m_bWeaponListBuilt = false;
    ARRAY<CArmedObjectWeaponSocket*> m_weapons;
};
