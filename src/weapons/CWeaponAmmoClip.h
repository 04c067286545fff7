#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "world/SCALED_ANI.h"
#include "world/WorldServices.h"

#include <cstdint>
#include <memory>

class CGameObject;
class CSceneObject;
class CWeaponObject;
struct AmmoStock;

// A magazine, belt, rack or tube load of one ammunition type: it counts its
// shots, refills from the owner's stock when it runs low, plays its reload
// and keeps the visible shells on the weapon's mesh in step with its count.
class CWeaponAmmoClip : public EdaxStruct {
public:
    enum State : uint32_t { kIdle = 0, kWaitParking = 1, kReloading = 2 };
    // Option bits of the profile's complexity word.
    static constexpr uint32_t kUnlimitedAmmo = 0x4;
    static constexpr uint32_t kRealisticWeapons = 0x8;
    static constexpr uint32_t kUnlimitedTorpedoes = 0x100;
    static constexpr float kParkingGuard = 10000.0f;

    explicit CWeaponAmmoClip(CWeaponObject* pWeapon);
    ~CWeaponAmmoClip() override;

    void Transfer(EdaxArchive& ar) override;
    // The description, the ammunition types loaded, the shell mesh of the type.
    void LoadXml(XmlDocument& doc) override;

    bool IsInstantReload() const;
    // Takes one shot; false without a weapon or when empty.
    bool ConsumeShot();
    void StartReload();
    void BeginReload(float fTime);
    // Fills from the stock; the new count, 0 when nothing happened.
    int32_t Refill();
    void RebuildShells();
    void RelinkShells();
    void RebuildLocators();
    bool WantsReload() const;
    void CancelReload();
    void Update(float fNow);

    bool HasShot() const noexcept { return ammo_count > 0; }
    bool IsIdle() const noexcept { return state == kIdle; }
    bool IsTracerDue() const noexcept { return bullets_before_tracer == 0; }
    // The option bits as they hold for this clip's weapon: an Enemy owner
    // never has unlimited ammunition and always realistic weapons.
    uint32_t GetComplexity() const;
    // The locator name for a shell number from 1; false when the pattern is refused.
    bool LocatorName(int n, StringA& sOut) const;
    uint32_t GetShellCount() const noexcept { return m_shells.GetSize(); }
    const LIST<uint32_t>& GetHiddenLocators() const noexcept { return hiden_locator; }
    CSceneObject* GetShellMesh() const noexcept { return m_pShellMesh; }
    CWeaponObject* GetWeapon() const noexcept { return m_pWeapon; }
    float GetReloadEnd() const noexcept { return m_fReloadEnd; }
    AmmoStock* FindStock() const;

    int32_t m_nShotCounter = 0;
    StringA name;
    StringA ammo_type;
    uint32_t capacity = 0;
    uint32_t reload_threshold = 0;
    int32_t need_parking = 0;
    SCALED_ANI reload_ani;
    StringA locator_sequence;
    uint32_t locator_count = 0;
    int32_t keep_shells_in_tail = 0;
    int32_t m_nIndex = 0;
    uint32_t tracer_frequency = 0;
    int32_t requesting_reload = 0;
    int32_t ammo_count = 0;
    int32_t bullets_before_tracer = 0;
    uint32_t state = kIdle;

private:
    void ReleaseShells();
    void AttachShell(CGameObject* pShell, int nLocator);
    int FindLocatorNode(int n) const;
    void HideLocatorsFrom(int32_t nFirst);

    CWeaponObject* m_pWeapon;
    float m_fReloadEnd = 0.0f;
    CSceneObject* m_pShellMesh = nullptr;
    LIST<CGameObject*> m_shells;
    LIST<uint32_t> hiden_locator;
    std::unique_ptr<IObjectSound> m_pReloadSound;
    // The locator pattern was checked once at load.
    bool m_bLocatorsValid = false;
};
