#include "net/NetScript.h"

#include <array>

namespace Net {

const NetScriptText NetScripts::kSetEnvironment{"import _environment\n"
                                                "_environment.set(__netEnvironment)\n"};

const NetScriptText NetScripts::kCreateIsland{"import _common, _environment\n"
                                              "isl = _environment.createIsland(__netObjectName)\n"
                                              "if isl:\n"
                                              "    isl.setPosition(_common.float3(*__netPosition))\n"
                                              "    isl.setDirection(_common.float3(*__netDirection))\n"};

const NetScriptText NetScripts::kCreateIceberg{"import _common, _environment\n"
                                               "ic = _environment.createIceberg(__netObjectName)\n"
                                               "if ic:\n"
                                               "    ic.setPosition(_common.float3(*__netPosition))\n"
                                               "    ic.setDirection(_common.float3(*__netDirection))\n"};

const NetScriptText NetScripts::kCreateNaval{"import _naval\n"
                                             "from _interactive import RelationType\n"
                                             "__megaTempCreatedNaval = _naval.create(__netNavalType, "
                                             "RelationType.Friend)\n"};

const NetScriptText NetScripts::kDeleteCreatedNaval{"del __megaTempCreatedNaval\n"};

const NetScriptText NetScripts::kNetworkHud{"import common.input\n"
                                            "import interactive.think\n"
                                            "from _common import InputCmd\n"
                                            "def think():\n"
                                            "    interactive.think.think()\n"
                                            "def processInput(cmd, val, delta):\n"
                                            "    if not cmd in [InputCmd.SwitchTacticMode, InputCmd.ToggleMaximizeMap]:\n"
                                            "        common.input.processInput(cmd, val, delta)\n"};

std::span<const NetScriptText* const> NetScripts::all() noexcept
{
    static const std::array<const NetScriptText*, 6> texts{&kSetEnvironment, &kCreateIsland, &kCreateIceberg,
                                                           &kCreateNaval,    &kDeleteCreatedNaval, &kNetworkHud};
    return texts;
}

} // namespace Net
