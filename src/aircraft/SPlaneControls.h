#pragma once
#include "core/StringA.h"
#include "weapons/CAmmoTypeManager.h"

#include <cstdint>

// How an aircraft is flown at the moment.
enum FLIGHT_STATE : int32_t {
    // Under the flight controller: the main part is kinematic and follows it.
    FS_CONTROLLED = 0,
    // A dynamic airframe resting or drifting on the water.
    FS_PHYSICAL = 1,
    // Out of control: a dynamic body, the AI no longer steps.
    FS_FALLING = 2,
};

// The control record one aircraft shares with its parts and its AI; every
// field 0 when made.
struct SPlaneControls {
    // The flaps toggle on its falling edge.
    int32_t m_nFlapSwitch = 0;
    int32_t m_bEngineStart = 0;
    // Surface positions in [0, 1], 0.5 neutral.
    float m_fAileron = 0.0f;
    float m_fElevator = 0.0f;
    float m_fRudder = 0.0f;
    // The forward guns fire at targets ahead up to this distance.
    float m_fCourseFireDistance = 0.0f;
    FLIGHT_STATE m_eFlightState = FS_CONTROLLED;
    // The controller's thrust as the engines turn from it.
    float m_fThrust = 0.0f;
    // Releases asked for: each torpedo or bomb socket that launches takes
    // one; the bomb count may name the weapon that is to drop.
    uint32_t m_nTorpedoRequest = 0;
    uint32_t m_nBombRequest = 0;
    // The weapon and launch record of the next bomb or torpedo release.
    StringA m_sBombWeapon;
    CAmmoTypeManager::AMMO_PARAMS m_LaunchParams;
    // 0 normal, 1 god, 2 player: how hits on the parts count.
    int32_t m_eHitMode = 0;
};
