#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <span>

class CNavalObject;

namespace Net {

// One of the fixed texts the network game runs in the mission's script.
// Only NetScripts makes them: no text that runs is ever built from a value,
// least of all from one a peer sent; values go in as variables first.
class NetScriptText {
public:
    const char* text() const noexcept { return m_pszText; }

private:
    friend struct NetScripts;
    constexpr explicit NetScriptText(const char* pszText) noexcept : m_pszText(pszText) {}
    const char* m_pszText;
};

// The texts and the variables they read.
struct NetScripts {
    static constexpr const char* kEnvironmentVariable = "__netEnvironment";
    static constexpr const char* kObjectNameVariable = "__netObjectName";
    static constexpr const char* kPositionVariable = "__netPosition";
    static constexpr const char* kDirectionVariable = "__netDirection";
    static constexpr const char* kNavalTypeVariable = "__netNavalType";
    static constexpr const char* kCreatedNavalVariable = "__megaTempCreatedNaval";
    // The vessels handed to the spawn texts: the server's own, a remote
    // player's, a bot's, and the one a client takes control of.
    static constexpr const char* kLocalNavalVariable = "__megaTempCreatedNavalwww";
    static constexpr const char* kPlayerNavalVariable = "__megaTempCreatedNaval";
    static constexpr const char* kBotNavalVariable = "__megaTempCreatedNavalbot";
    static constexpr const char* kControlledNavalVariable = "__megaTempCreatedNavalasdf";
    // A copy the client has built from its server's construction.
    static constexpr const char* kCopyNavalVariable = "__createdNaval";

    // Loads the environment file named by the environment variable.
    static const NetScriptText kSetEnvironment;
    // An island or iceberg of the object-name file, placed and turned by the
    // position and direction variables.
    static const NetScriptText kCreateIsland;
    static const NetScriptText kCreateIceberg;
    // A friendly vessel of the vessel-type variable into the created-vessel
    // variable, and the removal of that variable.
    static const NetScriptText kCreateNaval;
    static const NetScriptText kDeleteCreatedNaval;
    // The network game's think and input hooks.
    static const NetScriptText kNetworkHud;
    // Spawns: each puts its vessel variable into the current scene; the own
    // vessel and the one a client takes over also get the camera.
    static const NetScriptText kAddLocalNaval;
    static const NetScriptText kAddPlayerNaval;
    static const NetScriptText kAddBotNaval;
    static const NetScriptText kFocusLocalNaval;
    static const NetScriptText kFocusControlledNaval;
    // The local vessel is lost: the scene's lists forget it.
    static const NetScriptText kLocalNavalLost;
    // A copy's script set-up, its guns and lights taking the focus one by
    // one, and the removal of its variable.
    static const NetScriptText kInitCopyNaval;

    static std::span<const NetScriptText* const> all() noexcept;
};

// Runs the network game's texts in the current mission's script namespace.
class NetScriptRunner {
public:
    virtual ~NetScriptRunner() = default;
    // namespace[variable] = the text as a string object.
    virtual void setText(const char* pszVariable, const StringA& sValue) = 0;
    // namespace[variable] = (x, y, z).
    virtual void setVector(const char* pszVariable, const float3& vcValue) = 0;
    // False when there is no mission script or the text failed (logged).
    virtual bool run(const NetScriptText& text) = 0;
    // namespace[variable] = the vessel (None for null).
    virtual void setNaval(const char* pszVariable, CNavalObject* pNaval)
    {
        (void)pszVariable;
        (void)pNaval;
    }
    // The engine vessel the variable holds; null when it holds none.
    virtual CNavalObject* naval(const char* pszVariable) = 0;
    // Binds the mission's think and input hooks again.
    virtual void rebindHooks() {}
};

} // namespace Net
