#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "naval/NavalEffectRecords.h"

#include <sigc++/connection.h>

class CNavalObject;
class CWaterObject;
struct WATER_EFFECT;

// The foam a sinking hull (or one half of a broken one) lays on the sea over
// itself: a water effect that plays without end while the vessel drives its
// place, turn, size and progress every frame. It goes with its vessel.
struct NavalFoamSpot {
    using Description = NavalFoamSpotDescription;

    NavalFoamSpot() = default;
    NavalFoamSpot(const NavalFoamSpot&) = delete;
    NavalFoamSpot& operator=(const NavalFoamSpot&) = delete;
    ~NavalFoamSpot() { Stop(); }

    // The playing effect; null once it has ended, been removed, or its sea
    // has gone (the effect's frame connection ends with the effect).
    WATER_EFFECT* GetEffect() const noexcept { return m_connFrame.connected() ? m_pEffect : nullptr; }
    // Takes the playing effect and its sea; the caller connects the frame
    // callback and hands its connection over.
    void Follow(CWaterObject& water, WATER_EFFECT& effect, sigc::connection connFrame, sigc::connection connEnd);
    // The effect ended on its own: it is forgotten.
    void Forget() noexcept;
    // Removes the effect from its sea at once and forgets it.
    void Stop();

    Description desc;
    CNavalObject* pVessel = nullptr;
    // A turn of its own about the vertical axis (from "direction_offset").
    bool bOriented = false;
    float3x3 mOrientation = float3x3::Identity();
    // The hull body's centre of mass in the body's frame.
    float3 vcCentreOfMass{};
    // The size of the vessel's physics bounds per axis.
    float3 vcExtents{};

private:
    CWaterObject* m_pWater = nullptr;
    WATER_EFFECT* m_pEffect = nullptr;
    sigc::connection m_connFrame;
    sigc::connection m_connEnd;
};
