#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CWeaponObject;

// What weapons need of the libraries above them: the camera and the in-game
// screen (the weapon in the player's hands). Registered at start-up; until
// then nothing happens.
class WeaponServices {
public:
    enum NetworkMode : int32_t { kSinglePlay = 0, kClient = 1, kServer = 2 };

    virtual ~WeaponServices() = default;

    // The network game's mode; single play until the network system answers.
    virtual int32_t GetNetworkMode() const { return kSinglePlay; }
    // A server decides launchers' shots only once it has started.
    virtual bool IsServerStarted() const { return false; }

    // The current camera looks along the direction.
    virtual void TurnCameraTo(const float3& vcDirection) { (void)vcDirection; }
    // The client's flag that the player's weapon lost its focus.
    virtual void SetWeaponOutOfFocus(bool bOut) { (void)bOut; }
    virtual void SetFocusedWeapon(CWeaponObject* pWeapon) { (void)pWeapon; }
    // Clears the camera's focused weapon when it is this one.
    virtual void ClearFocusedWeapon(CWeaponObject* pWeapon) { (void)pWeapon; }
    // A weapon is going: nothing may keep it.
    virtual void OnWeaponDestroyed(CWeaponObject& weapon) { (void)weapon; }
    // The in-game screen's active weapon selection: false without one, else
    // whether the selected weapon is this one.
    virtual bool GetSelectedWeapon(bool& bIsThis, const CWeaponObject* pWeapon) const
    {
        (void)bIsThis;
        (void)pWeapon;
        return false;
    }
    // The player's weapon steers the current camera (radians).
    virtual void SteerCamera(float fYaw, float fPitch)
    {
        (void)fYaw;
        (void)fPitch;
    }
    // The in-game screen's rocket-range marker: shown when hidden, placed,
    // and labelled.
    virtual void ShowRocketRange(float fX, float fY, const StringA& sLabel)
    {
        (void)fX;
        (void)fY;
        (void)sLabel;
    }

    static WeaponServices& Get() noexcept;
    // Null goes back to the defaults; registration does not pass ownership.
    static void Set(WeaponServices* pServices) noexcept;
};
