#pragma once
#include "net/NetScript.h"

#include <functional>

class CCommonScript;

namespace Net {

// Runs the network game's texts in the namespace of the script that the
// given function names (the current mission's); does nothing without one.
class MissionScriptRunner final : public NetScriptRunner {
public:
    using ScriptOf = std::function<CCommonScript*()>;
    using Rebind = std::function<void()>;
    explicit MissionScriptRunner(ScriptOf scriptOf, Rebind rebind = {})
        : m_scriptOf(std::move(scriptOf)), m_rebind(std::move(rebind))
    {
    }

    void setText(const char* pszVariable, const StringA& sValue) override;
    void setVector(const char* pszVariable, const float3& vcValue) override;
    bool run(const NetScriptText& text) override;
    void setNaval(const char* pszVariable, CNavalObject* pNaval) override;
    CNavalObject* naval(const char* pszVariable) override;
    void rebindHooks() override;

private:
    ScriptOf m_scriptOf;
    Rebind m_rebind;
};

} // namespace Net
