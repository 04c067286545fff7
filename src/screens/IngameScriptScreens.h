#pragma once
#include "script/ScriptScreens.h"

namespace Gui {

// The scripts' film reels and cursor through the in-game screen and the
// GUI's cursor; their game-speed step through the third-person HUD's static
// panel while the in-game screen has one.
class IngameScriptScreens : public ScriptScreens {
public:
    bool HasHud() const override;
    void ApplyTimeScaleStep() override;
    void BeginReel() override;
    void EndReel() override;
    bool GetCursorPoint(float2& vcPercent) const override;
};

} // namespace Gui
