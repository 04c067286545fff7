#pragma once
#include "script/ScriptScreens.h"

namespace Gui {

// The scripts' film reels and cursor through the in-game screen and the
// GUI's cursor. There is no HUD to take the game-speed step yet, so the
// time-scale calls keep their plain form.
class IngameScriptScreens : public ScriptScreens {
public:
    bool HasHud() const override { return false; }
    void BeginReel() override;
    void EndReel() override;
    bool GetCursorPoint(float2& vcPercent) const override;
};

} // namespace Gui
