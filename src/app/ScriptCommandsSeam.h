#pragma once
// The script box's way to the running game: code goes to the current
// mission's pending code, run at its script's next step; the game's window
// comes to the front.
#include "editors/IScriptCommands.h"

class ScriptCommandsSeam final : public IScriptCommands {
public:
    void AddPendingCode(const StringA& sCode) override;
    void RaiseGameWindow() override;
};
