#pragma once
// Where the script box sends its code: the current mission's pending code
// (run at the mission script's next step) and the game's window, brought
// to the front afterwards. The program registers one at start-up; without it
// the box sends nothing.
#include "core/StringA.h"

class IScriptCommands {
public:
    virtual void AddPendingCode(const StringA& sCode) = 0;
    virtual void RaiseGameWindow() = 0;

    static void Register(IScriptCommands* pCommands) noexcept { s_pCurrent = pCommands; }
    static IScriptCommands* Get() noexcept { return s_pCurrent; }

protected:
    ~IScriptCommands() = default;

private:
    static inline IScriptCommands* s_pCurrent = nullptr;
};
