#pragma once
#include "core/Vector.h"

// What the script functions need of the in-game screens (the HUD's game
// speed step, the film reels and the GUI cursor). The screens register
// their implementation when they start; until then there is no HUD, reels
// do nothing and there is no cursor to pick under.
class ScriptScreens {
public:
    virtual ~ScriptScreens() = default;

    // Whether the in-game screen exists and has its HUD.
    virtual bool HasHud() const { return false; }
    // The HUD's time-scale step on the current root: halves a fast clock,
    // or pauses a slow one as the profile and the mission allow.
    virtual void ApplyTimeScaleStep() {}
    virtual void BeginReel() {}
    virtual void EndReel() {}
    // The cursor's point in percent of the screen; false without a cursor.
    virtual bool GetCursorPoint(float2& vcPercent) const { (void)vcPercent; return false; }

    static ScriptScreens& Get() noexcept;
    // Null goes back to the defaults. Registration does not pass ownership.
    static void Set(ScriptScreens* pScreens) noexcept;
};
