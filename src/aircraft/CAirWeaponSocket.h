#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CWeaponObject;
struct SPlaneControls;

// A gun, bomb rack or torpedo mount of an aircraft part: it carries one
// weapon on the part's mesh, limits its turret, opens and closes its bay
// with an animation of the part's mesh, reports its ammunition and bay
// into the part's state, and fires when the control record or the AI asks.
// Each bomb or torpedo request releases one weapon's worth: the firing
// stops as soon as the ammunition count drops. The kind comes from the
// class name the part's list gave it.
class CAirWeaponSocket : public CAirPlaneComponent {
public:
    static const char TYPEID[];
    enum Kind : int32_t { kGun = 0, kBomb = 1, kTorpedo = 2 };
    // The bay request the AI sets.
    enum BayRequest : int32_t { kBayNone = 0, kBayOpen = 1, kBayClose = 2 };

    // The list's class name of each kind; -1 for any other name.
    static int32_t KindOfClass(const StringA& sClassId);
    static const char* ClassOfKind(int32_t nKind);

    explicit CAirWeaponSocket(int32_t nKind);
    ~CAirWeaponSocket() override;

    void Transfer(EdaxArchive& ar) override;
    // The weapon of one of the six lower-cased reference classes; null,
    // logged, for any other.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    // Reads the description; a bay period that is not a positive number
    // opens at once.
    void LoadXml(XmlDocument& doc) override;
    // Mounts the weapon at the locator, sets up its turret and reports
    // what is loaded.
    void AttachToPart(CAirPlane::CPart& part) override;
    bool Update(const float4x3& mxPartWorld) override;
    void OnPartDamaged(float fAmount) override;
    void OnSeparated() override;
    CWeaponObject* GetBombWeapon() const override;

    CWeaponObject* GetWeapon() const;
    int32_t GetKind() const noexcept { return m_nKind; }
    bool IsAttached() const noexcept { return m_bAttached; }
    bool IsReady() const noexcept { return m_bReady; }
    float GetBayPosition() const noexcept { return m_fBayPosition; }
    float GetBayFraction() const noexcept { return m_fBayFraction; }
    int32_t GetBayRequest() const noexcept { return m_nBayRequest; }
    void SetBayRequest(int32_t nRequest) noexcept { m_nBayRequest = nRequest; }
    float GetFireTimer() const noexcept { return m_fFireTimer; }
    void SetFireTimer(float fSeconds) noexcept { m_fFireTimer = fSeconds; }
    // Whether a device of the weapon has a fire request standing.
    static bool IsFiring(const CWeaponObject& weapon);

    CWeaponObject* m_pWeaponObject = nullptr;
    StringA m_sPrepareAnimation;
    float m_fPrepareAnimationPeriod = 0.0f;
    KeyCurve m_movementLimit;
    KeyCurve m_firingLimit;
    float m_minYaw = 0.0f;
    float m_maxYaw = 0.0f;
    int32_t m_bNeedYawParking = 0;
    int32_t m_bNeedPitchParking = 0;
    float m_fParkYaw = 0.0f;
    float m_fParkPitch = 0.0f;

private:
    bool HasBay() const noexcept { return !m_sPrepareAnimation.IsEmpty() && m_fPrepareAnimationPeriod > 0.0f; }
    void ReportLoaded(CAirPlane::CPart& part, bool bAmmoReady) const;
    void StepBay(float fStep);
    void ServeTorpedo(SPlaneControls& controls, CWeaponObject& weapon, bool bAmmoReady);
    void ServeBomb(SPlaneControls& controls, CWeaponObject& weapon, bool bAmmoReady, float fStep);
    void ServeGun(CWeaponObject& weapon, float fStep);
    void Release(SPlaneControls& controls, CWeaponObject& weapon);

    int32_t m_nKind = kGun;
    // Reads null once the scene has let the weapon go.
    ObjectPtr m_weaponKept;
    bool m_bAttached = false;
    int32_t m_nLastAmmo = 0;
    float m_fBayPosition = 0.0f;
    float m_fBayFraction = 0.0f;
    bool m_bReady = false;
    int32_t m_nBayRequest = kBayNone;
    float m_fFireTimer = 0.0f;
};
