#pragma once
#include "config/CommonScript.h"
#include "config/ScriptHookGuard.h"

#include <cstdint>

// The script of a mission: run once when the mission is switched in, then
// called every frame through its think hook and for every input message
// through its processInput hook. Scripts without either hook get the
// defaults from the SCRIPTS folder (interactive.think, common.input). A hook
// that keeps failing, or that the watchdog had to interrupt, is dropped (see
// ScriptHookGuard) and the game goes on without it.
class CMissionScript : public CCommonScript {
public:
    // The folder of mission scripts under the game data.
    static constexpr const char* kScriptFolder = "Missions";

    CMissionScript();
    ~CMissionScript() override;

    bool Load(const StringA& sName);
    // Runs the file, binds the hooks and drops the source text.
    void Run() override;

    // Queued code, run after the next think; pieces are joined by an empty line.
    void AddPendingCode(const StringA& sText);
    const StringA& GetPendingCode() const noexcept { return m_sPendingCode; }

    // Binds the hooks again after code run in the namespace replaced them.
    void RebindHooks() { BindHooks(); }

    void Think();
    // A key message: processInput(command, value, 1 pressed / -1 released).
    void ProcessKey(uint32_t dwCommand, int32_t nValue);
    // An axis message: processInput(command, value, delta).
    void ProcessDeflection(uint32_t dwCommand, float fValue, float fDelta);

    bool HasThink() const noexcept { return static_cast<bool>(m_hookThink) && m_thinkGuard.IsActive(); }
    bool HasProcessInput() const noexcept {
        return static_cast<bool>(m_hookProcessInput) && m_processInputGuard.IsActive();
    }
    _object* GetThinkHook() const noexcept { return m_hookThink.Get(); }
    _object* GetProcessInputHook() const noexcept { return m_hookProcessInput.Get(); }

private:
    void BindHooks();
    // Says so when the script defines the hook as something else than a function.
    void WarnNotAFunction(const char* pszHook, const PythonRef& hook) const;
    void CallProcessInput(_object* pCommand, _object* pValue, _object* pDelta);

    StringA m_sPendingCode;
    PythonRef m_hookThink;
    PythonRef m_hookProcessInput;
    ScriptHookGuard m_thinkGuard{"think"};
    ScriptHookGuard m_processInputGuard{"processInput"};
};
