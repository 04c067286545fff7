// The program's first load runs under the loading screen: the framework
// opens it, compiles the shaders once and builds its pages before the
// mission loads, and the mission's script, however long it takes, loads
// while the screen stands.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <string>

TEST(KorvaneProgram, TheFirstLoadCompilesTheShadersUnderTheLoadingScreenBeforeTheMission)
{
    // The script sleeps while it loads: the main thread is busy for seconds.
    const std::string script = "import time\nprint('slowload: sleeping', flush=True)\ntime.sleep(2)\n"
                               "print('slowload: awake', flush=True)\n\n\ndef think():\n    pass\n";
    programtest::ProgramCopy folder(programtest::StartIni("slowload"), {},
                                      {{"slowload.py", script}, {"slowload.xml", "<root/>\n"}});
    programtest::Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:5"), 0);
    const std::string log = player.Log();
    programtest::ExpectInOrder(log, {"Loading stage: Compiling shaders...", "Preloaded ",
                                     "Loading stage: Initializing GUI...", "Gui initialization complete",
                                     "Loading stage: Initializing Particle System...",
                                     "Loading menu or automission \"slowload\"", "slowload: sleeping",
                                     "slowload: awake", programtest::kDestroyedBanner});
    // Once a process.
    EXPECT_EQ(log.find("Compiling shaders...", log.find("Compiling shaders...") + 1), std::string::npos);
    // The loader thread ended in time: nothing was slow to stop.
    EXPECT_EQ(log.find("The loading screen's thread stopped after"), std::string::npos) << log;
}
