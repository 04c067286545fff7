/*
 * Holds the fixed Python texts of the network game and lists them. A text takes its values from
 * variables, which must be in the script's namespace before it runs, and the names written here
 * must match the constants in NetScripts. Creation leaves its vessel in __megaTempCreatedNaval,
 * from where it can be attached and the variable then deleted; the server's own, a bot's and a
 * controlled vessel go by suffixed names.
 */
#include "net/NetScript.h"

#include <array>

namespace Net {

const NetScriptText NetScripts::kSetEnvironment{"import _environment\n"
                                                "_environment.set(__netEnvironment)\n"};

// The star spreads the (x, y, z) tuple over the three arguments of float3. If creation yields
// nothing, the position and direction are not read at all.
const NetScriptText NetScripts::kCreateIsland{"import _common, _environment\n"
                                              "isl = _environment.createIsland(__netObjectName)\n"
                                              "if isl:\n"
                                              "    isl.setPosition(_common.float3(*__netPosition))\n"
                                              "    isl.setDirection(_common.float3(*__netDirection))\n"};

// Reads the same three variables as the island's text, so they must be set anew before each
// object.
const NetScriptText NetScripts::kCreateIceberg{"import _common, _environment\n"
                                               "ic = _environment.createIceberg(__netObjectName)\n"
                                               "if ic:\n"
                                               "    ic.setPosition(_common.float3(*__netPosition))\n"
                                               "    ic.setDirection(_common.float3(*__netDirection))\n"};

// The session names a vessel by its folder; the script binding reads the
// description under it.
const NetScriptText NetScripts::kCreateNaval{"import _naval\n"
                                             "from _interactive import RelationType\n"
                                             "__megaTempCreatedNaval = _naval.create(__netNavalType + '\\\\def.xml', "
                                             "RelationType.Friend)\n"};

// Python's del raises an error for a name that does not exist, so the variable must have been set
// before this runs.
const NetScriptText NetScripts::kDeleteCreatedNaval{"del __megaTempCreatedNaval\n"};

// Defines think and processInput in the namespace, replacing functions of those names already
// there. Two commands, SwitchTacticMode and ToggleMaximizeMap, are swallowed; the others pass on
// unchanged.
const NetScriptText NetScripts::kNetworkHud{"import common.input\n"
                                            "import interactive.think\n"
                                            "from _common import InputCmd\n"
                                            "def think():\n"
                                            "    interactive.think.think()\n"
                                            "def processInput(cmd, val, delta):\n"
                                            "    if not cmd in [InputCmd.SwitchTacticMode, InputCmd.ToggleMaximizeMap]:\n"
                                            "        common.input.processInput(cmd, val, delta)\n"};

const NetScriptText NetScripts::kAddLocalNaval{"import _common\n"
                                              "_common.getRoot().attach(__megaTempCreatedNavalwww)\n"};

const NetScriptText NetScripts::kAddPlayerNaval{"import _common\n"
                                               "_common.getRoot().attach(__megaTempCreatedNaval)\n"};

const NetScriptText NetScripts::kAddBotNaval{"import _common\n"
                                            "_common.getRoot().attach(__megaTempCreatedNavalbot)\n"};

// The player's vessel answers his helm, weapon and view keys from here on,
// and the HUD's panels show it.
const NetScriptText NetScripts::kFocusLocalNaval{"import common.input\n"
                                                "common.input.takeVessel(__megaTempCreatedNavalwww)\n"};

const NetScriptText NetScripts::kFocusControlledNaval{"import common.input\n"
                                                     "common.input.takeVessel(__megaTempCreatedNavalasdf)\n"};

// Without a vessel the HUD has nothing to show: no panels until the next.
const NetScriptText NetScripts::kLocalNavalLost{"import interactive, common.input\n"
                                               "interactive.__worldObjects = []\n"
                                               "common.input.takeVessel(None)\n"};

// The variable is deleted last because both lines before it use the vessel. An error in initNaval
// also skips enableSubFocusing, which is why InitCopy makes that call itself when the run reports
// failure.
const NetScriptText NetScripts::kInitCopyNaval{"import naval\n"
                                              "naval.initNaval(__createdNaval)\n"
                                              "__createdNaval.enableSubFocusing()\n"
                                              "del __createdNaval\n"};

// The span stays valid after the return because the array is static. A new text needs its entry
// and a higher count: too many entries do not compile, while too few leave null pointers at the
// end.
std::span<const NetScriptText* const> NetScripts::all() noexcept
{
    static const std::array<const NetScriptText*, 13> texts{
        &kSetEnvironment, &kCreateIsland,   &kCreateIceberg,   &kCreateNaval,     &kDeleteCreatedNaval,
        &kNetworkHud,     &kAddLocalNaval,  &kAddPlayerNaval,  &kAddBotNaval,     &kFocusLocalNaval,
        &kFocusControlledNaval, &kLocalNavalLost, &kInitCopyNaval};
    return texts;
}

} // namespace Net
