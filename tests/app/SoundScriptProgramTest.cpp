// The running game's mission scripts reach "_sound": the module is imported
// in the real start-up, its calls reach the program's sound engine (the
// scene's listener answers a registration) and play in the mission's scene.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::Player;
using programtest::StartIni;

TEST(SoundScriptProgram, AMissionScriptPlaysThroughTheSoundModule) {
    const std::string script = "import _sound\nimport _common\n"
                               "frames = 0\n\n\ndef think():\n"
                               "    global frames\n    frames += 1\n    if frames == 2:\n"
                               "        _sound.playMenuButtonSample(_sound.SoundSample.ClickDown)\n"
                               "        _sound.play3DSound('Sounds/Menu/Button_Click_01.wav', _common.float3(0, 0, 5))\n"
                               "        loop = _sound.play2DLoop('Sounds/Menu/Button_Click_02.wav', -300)\n"
                               "        slot = _sound.registerListener()\n"
                               "        _sound.removeListener(slot)\n"
                               "        print('sound module reached', type(loop).__name__, slot > 0, flush=True)\n";
    programtest::ProgramCopy folder(StartIni("soundcheck"), {}, {{"soundcheck.py", script}, {"soundcheck.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:6"), 0);
    ExpectInOrder(player.Log(), {"Loading menu or automission \"soundcheck\"", "sound module reached SoundObject True",
                                 "Client destroyed"});
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
    EXPECT_EQ(player.Log().find("no scene root is bound"), std::string::npos) << player.Log();
}

} // namespace
