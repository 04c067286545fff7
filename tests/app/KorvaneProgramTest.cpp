// Runs the built program as a player would start it: its picture, its exit
// codes, its log, the launcher's answer and a copy started twice.
#include "platform/os/SingleInstance.h"
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "SmallDisk.h"
#include "TempDir.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace programtest;

TEST(KorvaneProgram, StartsIntoTheMainMenuOverTheMainCamerasClearedFrameAndQuitsAfterFrames) {
    Player player;
    player.UseDefaults();
    ProgramCopy menu(StartIni(""), {});
    player.SetProgram(menu.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -quitafterframe:3", shot), 0);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    // The menu mission's scene is empty: its main camera's frame, cleared to
    // black, shows between the main menu's bands, and the menus' pointer
    // stands over it where it starts, at the middle of the screen.
    constexpr uint32_t kTopBand = 0x2A4A6A, kBottomBand = 0x6A4A2A, kBigButton = 0x204070;
    for (const auto& [x, y] : {std::pair{2, 2}, {40, 20}})
        EXPECT_EQ(image.PixelRgb(x, y), kTopBand) << x << "," << y;
    for (const auto& [x, y] : {std::pair{2, 237}, {317, 238}})
        EXPECT_EQ(image.PixelRgb(x, y), kBottomBand) << x << "," << y;
    for (const auto& [x, y] : {std::pair{100, 120}, {40, 180}, {200, 100}})
        EXPECT_EQ(image.PixelRgb(x, y), 0x000000u) << x << "," << y;
    int nPointer = 0;
    for (int y = 120; y < 140; ++y)
        for (int x = 160; x < 176; ++x)
            nPointer += image.PixelRgb(x, y) != 0x000000u;
    EXPECT_GT(nPointer, 50) << "the pointer is drawn";
    // The five big buttons down the right-hand side, one in each fifth.
    for (int i = 0; i < 5; ++i) {
        int nButton = 0;
        for (int y = 24 + 48 * i; y < 24 + 48 * i + 20; ++y)
            for (int x = 240; x < 320; ++x)
                nButton += image.PixelRgb(x, y) == kBigButton;
        EXPECT_GT(nButton, 10) << "button " << i;
    }
    EXPECT_NE(player.Log().find("Gui initialization complete"), std::string::npos);
}

TEST(KorvaneProgram, AMissionsBoatIsSeenThroughTheMainCamera) {
    // The main camera looks from (0, 1, -10) toward the origin; the hull
    // placed 30 ahead shows a little above the middle of the picture, and
    // the clear black around it above the third-person HUD's bottom bar.
    const std::string script = "import _common\nplaced = False\n\n\ndef think():\n"
                               "    global placed\n    if not placed:\n        placed = True\n"
                               "        _common.getRoot().attachMesh('NAVALS/Elco/hull.vq', _common.float3(0, 0, 30))\n";
    ProgramCopy folder(StartIni("boatview"), {}, {{"boatview.py", script}, {"boatview.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -quitafterframe:6", shot), 0);
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nHull = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 110; x < 210; ++x)
            nHull += image.PixelRgb(x, y) != 0x000000u;
    EXPECT_GT(nHull, 300) << "the hull covers the middle";
    // Below y 175 the bottom bar and the side panel's tabs stand over the view.
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {160, 170}, {0, 170}, {319, 170}})
        EXPECT_EQ(image.PixelRgb(x, y), 0x000000u) << x << "," << y;
}

TEST(KorvaneProgram, BothRenderersShowTheBoatAlike) {
    const std::string script = "import _common\nplaced = False\n\n\ndef think():\n"
                               "    global placed\n    if not placed:\n        placed = True\n"
                               "        _common.getRoot().attachMesh('NAVALS/Elco/hull.vq', _common.float3(0, 0, 30))\n";
    ProgramCopy folder(StartIni("boatview"), {}, {{"boatview.py", script}, {"boatview.xml", "<root/>\n"}});
    testsupport::TempDir dir;
    dxut::BmpImage shots[2];
    const char* const apis[2] = {"9", "10"};
    for (int i = 0; i < 2; ++i) {
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        const std::string shot = dir.str() + "/shot" + apis[i] + ".bmp";
        ASSERT_EQ(player.Run(std::string("-windowed -width:320 -height:240 -quitafterframe:6 -forceapi:") + apis[i],
                             shot),
                  0);
        ASSERT_TRUE(dxut::LoadBmp(shot, shots[i]));
        EXPECT_NE(player.Log().find(std::string("Renderer: Direct3D ") + apis[i]), std::string::npos);
    }
    ASSERT_EQ(shots[0].width, shots[1].width);
    ASSERT_EQ(shots[0].height, shots[1].height);
    int nHull = 0, nDiffering = 0;
    for (int y = 0; y < shots[0].height; ++y)
        for (int x = 0; x < shots[0].width; ++x) {
            const uint32_t a = shots[0].PixelRgb(x, y), b = shots[1].PixelRgb(x, y);
            nHull += b != 0x000000u;
            for (int shift : {0, 8, 16})
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 16) {
                    ++nDiffering;
                    break;
                }
        }
    EXPECT_GT(nHull, 300) << "Direct3D 10 drew the hull";
    EXPECT_LT(nDiffering, shots[0].width * shots[0].height / 50) << "the pictures agree";
}

TEST(KorvaneProgram, LauncherChoicesTheProgramCannotHonourFallBack) {
    const struct {
        const char* settings;
        const char* logged;
    } cases[] = {
        // The launcher's Direct3D 10 renderer is honoured.
        {"\t<use_dx10 val=\"1\" />\n\t<resolutionModeIndex val=\"99999\" />\n", "Renderer: Direct3D 10"},
        // A display mode the display does not have: start.ini's size stays.
        {"\t<resolutionModeIndex val=\"99999\" />\n", "GameClient created"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Player player;
        player.UseDefaults(c.settings);
        ProgramCopy menu(StartIni(""), {});
        player.SetProgram(menu.Program().string());
        testsupport::TempDir dir;
        const std::string shot = dir.str() + "/shot.bmp";
        ASSERT_EQ(player.Run("-windowed -quitafterframe:2", shot), 0);
        dxut::BmpImage image;
        ASSERT_TRUE(dxut::LoadBmp(shot, image));
        EXPECT_EQ(image.width, 1024);
        EXPECT_EQ(image.height, 768);
        // Cleared to black but for the pointer at the middle.
        EXPECT_EQ(image.PixelRgb(500, 384), 0x000000u);
        EXPECT_NE(image.PixelRgb(514, 390), 0x000000u);
        ExpectInOrder(player.Log(), {kStartedBanner, c.logged, kDestroyedBanner});
    }
}

TEST(KorvaneProgram, RecordsItsRunThroughTheWaveWriter) {
    // Set in this process, inherited by the program it starts.
    testsupport::WaveCapture capture;
    Player player;
    player.UseDefaults();
    ProgramCopy menu(StartIni(""), {});
    player.SetProgram(menu.Program().string());
    // The recording runs in real time, and a busy machine may leave its
    // thread no turn in a short run: the copy is ended once the file holds
    // output past its header.
    RunningCopy copy(player, "-windowed -width:160 -height:120");
    ASSERT_TRUE(copy.WaitUntilRunning());
    copy.WaitFor([&] {
        std::error_code error;
        return fs::file_size(capture.path(), error) > 256 && !error;
    });
    ASSERT_EQ(copy.End(), 0);
    ExpectInOrder(player.Log(), {kStartedBanner, "GameClient created", "Client destroyed"});
    // The device is opened before the client is created.
    ExpectInOrder(player.Log(), {kStartedBanner, "Sound device created", "Client destroyed"});
    ASSERT_TRUE(capture.read());
    EXPECT_EQ(capture.channels(), 2);
    EXPECT_GT(capture.rate(), 0u);
    // The thread runs from the client's start to its end: the file holds
    // that stretch of (silent) output.
    EXPECT_GT(capture.samples().size(), 0u);
}

TEST(KorvaneProgram, RefusesMalformedSwitches) {
    Player player;
    player.UseDefaults();
    EXPECT_EQ(player.Run("-width:wide -quitafterframe:1"), 1);
}

TEST(KorvaneProgram, RunsTheAutoMissionWithTheDefaultsAndLogsBothBanners) {
    // The script announces itself when the mission loads it and from its
    // third think (the scene root lets the scheduler step missions); the run
    // ends after a few frames.
    const std::string script = "import _common\n"
                               "print('selfquit loaded', flush=True)\n"
                               "print('manager', type(_common.getMissionManager()).__name__, flush=True)\n"
                               "frames = 0\n\n\ndef think():\n"
                               "    global frames\n    frames += 1\n    if frames == 3:\n"
                               "        print('selfquit thinks', type(_common.getRoot()).__name__, flush=True)\n";
    ProgramCopy folder(StartIni("selfquit"), {}, {{"selfquit.py", script}, {"selfquit.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:6"), 0);
    ExpectInOrder(player.Log(), {kStartedBanner, "GameClient created", "Particle effects loaded: ",
                                 "Loading menu or automission \"selfquit\"",
                                 "Physics initialized", "selfquit loaded", "selfquit thinks RootObject", "Client destroyed",
                                 kDestroyedBanner});
}

// Both kinds of the root's explosions: by ammunition type from the script, and
// by power when a vessel blows up. The same mission builds a shore base and
// an aircraft by name; the aircraft flies the order it was given.
TEST(KorvaneProgram, MissionScriptsSetOffExplosions) {
    const std::string script = "import _common\nimport _naval\nimport _air\nimport _environment\n"
                               "from _interactive import RelationType\n"
                               "frames = 0\nvessel = None\nbase = None\nplane = None\nstart = None\n\n\n"
                               "def think():\n"
                               "    global frames, vessel, base, plane, start\n    frames += 1\n    if frames == 1:\n"
                               "        _common.getRoot().createExplosion('Elco_Torpedo', _common.float3(0, -1, 30), 3, None)\n"
                               "        print('blast set off', flush=True)\n"
                               "        vessel = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
                               "        _common.getRoot().attach(vessel)\n"
                               "        vessel.setDestroyExplosionPower(500.0)\n        vessel.destroy(True, False)\n"
                               "        print('vessel blown up', flush=True)\n"
                               "        base = _environment.createBase('ISLANDS/Rock/base.xml')\n"
                               "        base.setPosition(_common.float3(0, 0, 2000))\n"
                               "        print('base made:', type(base).__name__, len(base.getComponents()), flush=True)\n"
                               "        plane = _air.createAirPlane('Seaplane\\\\def.xml')\n"
                               "        _common.getRoot().attach(plane)\n"
                               "        plane.setPosition(_common.float3(0, 400, 0))\n"
                               "        plane.forward(5000)\n"
                               "        start = plane.getPosition()\n"
                               "    if frames == 50:\n"
                               "        p = plane.getPosition()\n"
                               "        moved = ((p.x - start.x) ** 2 + (p.z - start.z) ** 2) ** 0.5\n"
                               "        print('aircraft flew %d m, dead %s' % (moved, plane.isDead()), flush=True)\n";
    ProgramCopy folder(StartIni("blast"), {}, {{"blast.py", script}, {"blast.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:60"), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"blast set off", "vessel blown up", "Shore base \"RockBase\": 4 parts, 1 weapons",
                        "Create base in script - 'ISLANDS/Rock/base.xml'", "base made: Base 4",
                        "AirPlane created in script - 'Seaplane\\def.xml'", "aircraft flew ", "Client destroyed"});
    EXPECT_EQ(log.find("Explosions are not available"), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    const size_t at = log.find("aircraft flew ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atoi(log.c_str() + at + 14), 5) << log.substr(at, 40);
    EXPECT_NE(log.find("m, dead False", at), std::string::npos) << log.substr(at, 40);
}

TEST(KorvaneProgram, TheFirstPatrolLoadsTheOpenSea) {
    ProgramCopy folder(StartIni("training/patrol"), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:3", shot), 0);
    ExpectInOrder(player.Log(), {"Loading menu or automission \"training/patrol\"", "Environment : loading started...",
                                 "Environment : sea initialized", "Environment : loading complete",
                                 "Shore base \"RockBase\": 4 parts, 1 weapons",
                                 "Create island in script - 'RockBase.xml'", "Create iceberg in script - 'Iceberg.xml'",
                                 "Client destroyed"});
    EXPECT_EQ(player.Log().find("no shore base can be built yet"), std::string::npos) << player.Log();
    EXPECT_EQ(player.Log().find("doesn't adapted for double renderers"), std::string::npos);
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
    // The rock ahead shows its grass: green above red and blue somewhere.
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nGrass = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.PixelRgb(x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            nGrass += g > r + 4 && g > b + 4;
        }
    EXPECT_GT(nGrass, 20) << "the island's terrain is in the picture";
}

// The open sea with its post effects switched on: a script's lens glow plays
// on the main camera and brightens the bright parts of the picture, where
// without the call the same frames stay as they are.
TEST(KorvaneProgram, AScriptPlaysTheLensGlowOnTheMainCamera) {
    std::string sea = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/ENVIRONMENTS/Ocean.xml");
    const std::string behaviour = "<behaviour val=\"";
    for (size_t at = sea.find(behaviour); at != std::string::npos; at = sea.find(behaviour, at + 1)) {
        const size_t value = at + behaviour.size();
        const size_t end = sea.find('"', value);
        const unsigned bits = unsigned(std::stoul(sea.substr(value, end - value)));
        // Only the environment's own bits: the sea surface's are few.
        if (bits > 0xFF)
            sea.replace(value, end - value, std::to_string(bits | 0x2000u));
    }
    const auto shotOf = [&sea](bool glow) {
        const std::string script = std::string("import _common\nimport _camera\nimport _environment\n"
                                               "if _common.getRoot() is not None:\n"
                                               "    _environment.set('GlowSea.xml')\n"
                                               "frames = 0\n\n\ndef think():\n"
                                               "    global frames\n    frames += 1\n") +
                                   (glow ? "    if frames == 2:\n        _camera.getCamera().playPostEffect("
                                           "'lens_glow', [(0.0, 1.0), (1.0, 1.0)], 1000.0)\n"
                                         : "");
        ProgramCopy folder(StartIni("glow"), {}, {{"glow.py", script}, {"glow.xml", "<root/>\n"}},
                             {{"ENVIRONMENTS/GlowSea.xml", sea}});
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        testsupport::TempDir dir;
        const std::string shot = dir.str() + "/shot.bmp";
        EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:8", shot), 0);
        EXPECT_NE(player.Log().find("Environment : PostProcessing initialized"), std::string::npos) << player.Log();
        EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
        dxut::BmpImage image;
        EXPECT_TRUE(dxut::LoadBmp(shot, image));
        return image;
    };
    const dxut::BmpImage plain = shotOf(false);
    const dxut::BmpImage glowing = shotOf(true);
    ASSERT_EQ(plain.width, glowing.width);
    ASSERT_EQ(plain.height, glowing.height);
    const auto sum = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
    int nBrighter = 0, nDarker = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const int d = sum(glowing.PixelRgb(x, y)) - sum(plain.PixelRgb(x, y));
            nBrighter += d > 12;
            nDarker += d < -12;
        }
    // The glow spreads only around the sun's glints on the waves, a few
    // hundredths of this picture; without it the two runs match exactly.
    EXPECT_GT(nBrighter, plain.width * plain.height / 100) << "the glow shows over the bright parts";
    EXPECT_EQ(nDarker, 0) << "a glow only adds light";
}

TEST(KorvaneProgram, StartsTheMenuMissionHolderWithoutAnAutoMission) {
    Player player;
    player.UseDefaults();
    ProgramCopy menu(StartIni(""), {});
    player.SetProgram(menu.Program().string());
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:2"), 0);
    ExpectInOrder(player.Log(), {kStartedBanner, "Loading menu or automission \"menu\"", kDestroyedBanner});
}

TEST(KorvaneProgram, PlaysTheIntroOnlyWhenAskedAndGoesOnWithoutIt) {
    // The video is left out, so an attempt to play it is logged.
    const struct {
        const char* startIni;
        bool tried;
    } cases[] = {{"\t<play_intro val=\"1\"/>\n", true}, {"\t<play_intro val=\"0\"/>\n", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startIni);
        ProgramCopy folder(StartIni("", c.startIni), {"VIDEO"});
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:2"), 0);
        const std::string log = player.Log();
        EXPECT_EQ(log.find("Can't play video") != std::string::npos, c.tried) << log;
        ExpectInOrder(log, {kStartedBanner, "GameClient created", kDestroyedBanner});
    }
}

TEST(KorvaneProgram, ConstantFrameTimeMakesTheGameClockRepeatable) {
    // 40 frames of 1/8 s: the frame rate is sampled after 3 s of game time,
    // which a real clock does not reach in 40 frames here.
    std::vector<std::string> averages;
    for (int run = 0; run < 2; ++run) {
        Player player;
        player.UseDefaults();
        ProgramCopy menu(StartIni(""), {});
        player.SetProgram(menu.Program().string());
        ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.125 -quitafterframe:40"), 0);
        const std::string log = player.Log();
        const size_t at = log.find("average FPS = ");
        ASSERT_NE(at, std::string::npos) << log;
        averages.push_back(log.substr(at, log.find('\n', at) - at));
    }
    EXPECT_EQ(averages[0], averages[1]);
    EXPECT_NE(averages[0], "average FPS = 0.00");
}

TEST(KorvaneProgram, NoMissionAtAllEndsTheGameAsAFailedStart) {
    ProgramCopy folder(StartIni(""), {"MISSIONS"});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:50"), 1);
    ExpectInOrder(player.Log(), {kStartedBanner, "Mission \"menu\" could not be created", kDestroyedBanner});
}

TEST(KorvaneProgram, LauncherAnswersDecideWhetherTheGameStarts) {
    // An unattended OK may pick the graphics quality, which OK saves.
    const struct {
        const char* answer;
        const char* quality;
        bool gameStarts;
        const char* saved;
    } cases[] = {{"cancel", "", false, nullptr},
                 {"ok", "", true, nullptr},
                 {"ok", "1", true, "<image_quality val=\"1\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.quality);
        Player player; // no useDefaults: the launcher is shown
        player.AddEnv(std::string("KORVANE_LAUNCHER_ANSWER=") + c.answer);
        player.AddEnv(std::string("KORVANE_LAUNCHER_QUALITY=") + c.quality);
        ProgramCopy menu(StartIni(""), {});
        player.SetProgram(menu.Program().string());
        testsupport::TempDir dir;
        const std::string shot = dir.str() + "/shot.bmp";
        ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:2", shot), 0);
        const std::string log = player.Log();
        EXPECT_EQ(log.find("GameClient created") != std::string::npos, c.gameStarts) << log;
        EXPECT_EQ(fs::exists(shot), c.gameStarts) << "a game window drew a frame";
        ExpectInOrder(log, {kStartedBanner, kDestroyedBanner});
        const fs::path settings = player.UserFolder() / "PROFILE_DEFAULT" / "startup_settings.xml";
        if (c.saved) {
            ASSERT_TRUE(fs::exists(settings));
            EXPECT_NE(testsupport::readFile(settings).find(c.saved), std::string::npos) << testsupport::readFile(settings);
        }
    }
}

TEST(KorvaneProgram, RefusedReferenceDeviceEndsWithOne) {
    Player player;
    player.UseDefaults();
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -forceref -quitafterframe:2"), 1);
    ExpectInOrder(player.Log(), {kStartedBanner, "Can't create Direct3D device", kDestroyedBanner});
}

TEST(KorvaneProgram, SecondCopyAsksTheRunningOneToComeForwardAndEnds) {
    Player player;
    player.UseDefaults();
    fs::create_directories(player.UserFolder());
    os::SingleInstance running(player.UserFolder().string());
    ASSERT_TRUE(running.Acquire()) << running.LastError();
    std::string errors;
    EXPECT_EQ(player.RunForErrors("-windowed -width:160 -height:120 -quitafterframe:2", errors), 1);
    EXPECT_TRUE(running.TakeRaiseRequest());
    EXPECT_FALSE(fs::exists(player.LogPath())) << "the second copy must leave the running copy's log alone";
    EXPECT_NE(errors.find("Korvane is already running (pid " + std::to_string(::getpid()) + ")"), std::string::npos)
        << errors;
}

TEST(KorvaneProgram, RunawayScriptsAreInterruptedNamedAndTheGameEnds) {
    // Hooks called each frame are timed the same way (see MissionScriptTest).
    // Only the script that never returns gets a short limit: a busy machine
    // may hold the others up for longer than that.
    const struct {
        const char* mission;
        const char* loadLimit;
        const char* script;
        std::vector<std::string> logged;
    } cases[] = {
        {"hangload", "0.3", "loaded = True\nwhile True:\n    pass\n",
         {"script 'hangload' did not return in 0.3 s", "KeyboardInterrupt"}},
        {"keepsthread", "600",
         "import threading, time\nthreading.Thread(target=time.sleep, args=(3600,), name='sleeper').start()\n",
         {"Script threads did not end within 2 s; the game ends without them: sleeper"}},
        {"nostderr", "600",
         "import sys\nsys.stdout = sys.stderr = None\nraise ValueError('seen without stderr')\n",
         {"ValueError: seen without stderr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        const std::string name = c.mission;
        const std::string limits = std::string("\t<script_load_timeout val=\"") + c.loadLimit + "\"/>\n";
        ProgramCopy folder(StartIni(name, limits), {}, {{name + ".py", c.script}, {name + ".xml", "<root/>\n"}});
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:4"), 0);
        std::vector<std::string> expected = {kStartedBanner, "Loading menu or automission \"" + name + "\""};
        expected.insert(expected.end(), c.logged.begin(), c.logged.end());
        expected.push_back(kDestroyedBanner);
        ExpectInOrder(player.Log(), expected);
        // The user folder was released: the game starts again.
        EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:1"), 0);
    }
}

TEST(KorvaneProgram, UnwritableUserFolderOrFullDiskIsSaidAndTheGamePlays) {
    const struct {
        const char* name;
        bool readOnly;
        const char* reason;
    } cases[] = {{"read-only", true, "Read-only file system"}, {"full", false, "No space left on device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        ProgramCopy menu(StartIni(""), {});
        player.SetProgram(menu.Program().string());
        testsupport::ScopedSmallDisk disk(player.Home(), "size=256k");
        if (!disk.Active()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": this process may not mount a file system\n";
            continue;
        }
        player.UseDefaults();
        if (c.readOnly)
            ASSERT_TRUE(disk.MakeReadOnly());
        else
            disk.Fill();
        testsupport::TempDir dir;
        const std::string shot = dir.str() + "/shot.bmp";
        std::string errors;
        ASSERT_EQ(player.RunForErrors("-windowed -width:160 -height:120 -quitafterframe:3", errors), 0);
        EXPECT_NE(errors.find("cannot be written (" + std::string(c.reason) +
                              "): settings, profiles and the log will not be saved"),
                  std::string::npos)
            << errors;
        // The log's lines reach the terminal instead, banners included.
        EXPECT_NE(errors.find("Korvane.log' cannot be written"), std::string::npos) << errors;
        EXPECT_NE(errors.find(kDestroyedBanner), std::string::npos) << errors;
    }
}

TEST(KorvaneProgram, RunningCopyRaisesItsWindowWhenStartedAgain) {
    Player player;
    player.UseDefaults();
    ProgramCopy menu(StartIni(""), {});
    player.SetProgram(menu.Program().string());
    RunningCopy first(player, "-windowed -width:160 -height:120");
    ASSERT_TRUE(first.WaitUntilRunning());
    EXPECT_EQ(player.Run("-windowed -width:160 -height:120 -quitafterframe:2"), 1);
    // The request is taken at the running copy's next frame; the line reaches
    // the file at the log's next periodic flush. A quit before the request
    // is taken would drop it, so the copy is ended only after the line.
    const std::string raised = "Another copy was started: window raised";
    first.WaitFor([&] { return player.Log().find(raised) != std::string::npos; });
    ASSERT_EQ(first.End(), 0);
    ExpectInOrder(player.Log(), {kStartedBanner, raised, kDestroyedBanner});
}

} // namespace


namespace {

// The water column's effect sound is a tone no other sample holds: some
// stretch of the recording has it standing well above its neighbouring
// frequencies. fBest is 0 when no stretch does.
struct BlastTone {
    double fBest = 0.0;
    // The loudest stretch of the tone, what stood beside it, where it began
    // and the pitch it was heard at, for a miss.
    double fLoudest = 0.0;
    double fBesideLoudest = 0.0;
    double fLoudestAt = 0.0;
    double fLoudestHertz = 0.0;
    double fSeconds = 0.0;

    std::string Describe() const {
        std::ostringstream text;
        text << "loudest " << fLoudest << " at " << fLoudestHertz << " Hz beside " << fBesideLoudest << " at "
             << fLoudestAt << " s of a " << fSeconds << " s recording";
        return text.str();
    }
};

// The level of one pitch over a stretch of one channel (Goertzel), on the
// scale of the capture's own tone level.
double BlastLevelAt(const testsupport::WaveCapture& capture, unsigned channel, size_t first, size_t count,
                    double hertz) {
    const std::vector<int16_t>& samples = capture.samples();
    const unsigned nChannels = capture.channels();
    const double coeff = 2.0 * std::cos(2.0 * 3.14159265358979 * hertz / double(capture.rate()));
    double s1 = 0.0, s2 = 0.0;
    size_t n = 0;
    for (size_t f = first; f < first + count && (f + 1) * nChannels <= samples.size(); ++f, ++n) {
        const double s0 = samples[f * nChannels + channel] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2);
    return n ? 2.0 * std::sqrt(power) / double(n) : 0.0;
}

BlastTone ListenForTheBlast(const testsupport::WaveCapture& capture) {
    const double kBlast = 2200.0;
    // The listener rides with the camera and the sound is heard with its
    // Doppler shift: the tone is looked for up to 8 % either side, some
    // 27 m/s of closing or opening speed.
    const int kShiftSteps = 16;
    const double kShiftStep = 0.005;
    const size_t nWindow = capture.rate() / 20;
    BlastTone tone;
    const size_t nFrames = capture.channels() ? capture.samples().size() / capture.channels() : 0;
    tone.fSeconds = capture.rate() ? double(nFrames) / capture.rate() : 0.0;
    for (size_t first = 0; first + nWindow <= nFrames; first += nWindow / 2) {
        // Either side: the column may stand wholly to one side of the camera.
        for (unsigned channel = 0; channel < capture.channels(); ++channel) {
            double fTone = 0.0, fHertz = kBlast;
            for (int k = -kShiftSteps; k <= kShiftSteps; ++k) {
                const double fAt = kBlast * (1.0 + kShiftStep * k);
                const double fLevel = BlastLevelAt(capture, channel, first, nWindow, fAt);
                if (fLevel > fTone) {
                    fTone = fLevel;
                    fHertz = fAt;
                }
            }
            const double fBeside = std::max(BlastLevelAt(capture, channel, first, nWindow, fHertz * 0.8),
                                            BlastLevelAt(capture, channel, first, nWindow, fHertz * 1.2));
            if (fTone > 40.0 && fTone > 4.0 * fBeside)
                tone.fBest = std::max(tone.fBest, fTone);
            if (fTone > tone.fLoudest) {
                tone.fLoudest = fTone;
                tone.fBesideLoudest = fBeside;
                tone.fLoudestAt = double(first) / capture.rate();
                tone.fLoudestHertz = fHertz;
            }
        }
    }
    return tone;
}

// The log's lines that place the recording against the road: the device
// opens, the torpedo runs, the target goes down, the program ends.
std::string RoadTimeLine(const std::string& log) {
    std::string lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        for (const char* mark : {"Sound device created", "torpedo away at", "target sunk at", "Client destroyed"})
            if (line.find(mark) != std::string::npos)
                lines += "  " + line + "\n";
    }
    return lines;
}

} // namespace

TEST(KorvaneProgram, TheShippedRoadPlaysTheTorpedoRunUnattended) {
    // Set in this process, inherited by the program it starts.
    testsupport::WaveCapture capture;
    ProgramCopy folder(ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run(std::string("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:1300") + kPlayTheRoad, shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"training/torpedo_run\"", "Environment : loading complete",
                        "Naval created in script - 'elco\\def.xml'", "Naval created in script - 'transport\\def.xml'",
                        "torpedo_run: torpedo away at 10.", "torpedo_run: target sunk at ",
                        ">>> Mission stat: Task completed: Sink the transport",
                        ">>> Mission stat: Mission end: scrpenalty=0",
                        // The won mission's debriefing shows over the game,
                        // which stands paused behind it to the end.
                        "Debriefing shows the report of ", "torpedo_run: target broke in two at ",
                        kDestroyedBanner});
    EXPECT_NE(log.find(">>> Mission stat: Task added: o=0, p=100, Sink the transport"), std::string::npos);
    // The loaded mission plays on the in-game screen in the third-person view.
    EXPECT_NE(log.find("In-game screen current for \"training/torpedo_run\" (HUD mode 3)"), std::string::npos);
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    // The mission's end went into the current profile, and it was saved.
    EXPECT_NE(SavedProfileHolding(player, "Sink the transport"), "") << "the profile keeps the road's record";
    // Everything the road loads is shipped and fits: nothing is warned about.
    EXPECT_EQ(LinesOfLevel(log, "Warning "), std::vector<std::string>());
    const std::string sunk = "torpedo_run: target sunk at ";
    const size_t at = log.find(sunk);
    ASSERT_NE(at, std::string::npos);
    const double fSunk = std::atof(log.c_str() + at + sunk.size());
    EXPECT_GT(fSunk, 10.0);
    EXPECT_LE(fSunk, 60.0) << "the transport goes down within a minute of game time";
    // The last frame shows the report with its stars and its three buttons,
    // and the victory theme was started.
    ExpectTheDebriefingsPicture(shot, StarsOfTheReport(log));
    EXPECT_NE(log.find("Debriefing plays SOUNDS/MUSIC/Victory_Theme.ogm"), std::string::npos);
    // The vessels' engines are heard (the menu's recording is silent). The
    // recording runs in real time and a machine busy with other work starves
    // it for long stretches, so any loud stretch counts.
    ASSERT_TRUE(capture.read());
    size_t nLoud = 0;
    for (const auto& [start, end] : capture.loudRuns(64, capture.rate() / 20))
        nLoud += end - start;
    EXPECT_GT(nLoud, size_t(capture.rate()) / 50) << "the engines are heard";
    // The torpedo's water column carries its effect's sound. The program
    // plays on a display of its own: a window another test opened on the
    // shared one took the focus, and the game, in the background, went
    // silent. A play that still misses the tone (a machine starved for
    // seconds) is played again, up to twice, and a run in which the tone is
    // heard passes. Each missed play is reported with its log's time line
    // and where its loudest stretch of the tone lay, so that a miss stays in
    // the test's output when a later play passes.
    BlastTone tone = ListenForTheBlast(capture);
    std::string playLog = log;
    for (int nAgain = 0; tone.fBest <= 0.0 && nAgain < 2; ++nAgain) {
        std::cout << "The water column's tone was missed in play " << nAgain + 1 << ": " << tone.Describe() << "\n"
                  << RoadTimeLine(playLog);
        testsupport::WaveCapture again;
        Player replay;
        replay.UseDefaults();
        replay.UseOwnDisplay();
        replay.SetProgram(folder.Program().string());
        ASSERT_EQ(replay.Run(std::string("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:1300") + kPlayTheRoad), 0);
        ASSERT_TRUE(again.read());
        tone = ListenForTheBlast(again);
        playLog = replay.Log();
    }
    EXPECT_GT(tone.fBest, 0.0) << "the water column's sound is heard; " << tone.Describe() << "\n"
                               << RoadTimeLine(playLog);

    // The road's own picture, taken while it runs: the sea, the sky, the
    // boat and the HUD. The boat's wheelhouse with its gear is drawn: the
    // same road played with a boat that has no cabin gives the same picture
    // but for the boat in the middle. Both plays leave the clouds out: a
    // cloud orders its particles for the eye of the frame it first shows
    // in, and the camera's way there changes with the boat's content, so
    // the clouds and their reflections would differ all over the picture.
    std::string cloudless = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata" / "ENVIRONMENTS" / "Ocean.xml");
    for (size_t at = cloudless.find("<behaviour val=\""); at != std::string::npos;
         at = cloudless.find("<behaviour val=\"", at + 1)) {
        const size_t value = at + std::strlen("<behaviour val=\"");
        const size_t end = cloudless.find('"', value);
        const unsigned bits = unsigned(std::stoul(cloudless.substr(value, end - value)));
        cloudless.replace(value, end - value, std::to_string(bits & ~1024u));
    }
    ProgramCopy running(ShippedStartIni(), {}, {}, {{"ENVIRONMENTS/Ocean.xml", cloudless}});
    Player with;
    with.UseDefaults();
    with.UseOwnDisplay();
    with.SetProgram(running.Program().string());
    ASSERT_EQ(with.Run(std::string("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:300") + kPlayTheRoad, shot), 0);
    ExpectInOrder(with.Log(), {"torpedo_run: torpedo away at 10.", kDestroyedBanner});
    EXPECT_EQ(with.Log().find("Debriefing shows"), std::string::npos) << "the road still runs";
    ExpectTheRoadsPicture(shot);
    std::string boat = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata" / "NAVALS" / "Elco" / "def.xml");
    const size_t cabin = boat.find("<clsid>cabin</clsid>");
    ASSERT_NE(cabin, std::string::npos) << "the boat has a cabin";
    const size_t from = boat.rfind("<component>", cabin);
    const size_t to = boat.find("</component>", cabin);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    boat.erase(from, to + std::strlen("</component>") - from);
    ProgramCopy noCabin(ShippedStartIni(), {}, {},
                        {{"NAVALS/Elco/def.xml", boat}, {"ENVIRONMENTS/Ocean.xml", cloudless}});
    Player without;
    without.UseDefaults();
    without.UseOwnDisplay();
    without.SetProgram(noCabin.Program().string());
    const std::string bareShot = dir.str() + "/bare.bmp";
    ASSERT_EQ(without.Run(std::string("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:300") + kPlayTheRoad, bareShot), 0);
    ExpectInOrder(without.Log(), {"torpedo_run: torpedo away at 10.", kDestroyedBanner});
    dxut::BmpImage withCabin, withoutCabin;
    ASSERT_TRUE(dxut::LoadBmp(shot, withCabin));
    ASSERT_TRUE(dxut::LoadBmp(bareShot, withoutCabin));
    int nOnTheBoat = 0, nElsewhere = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (withCabin.PixelRgb(x, y) != withoutCabin.PixelRgb(x, y))
                ++(x >= 100 && x < 220 && y >= 80 && y < 160 ? nOnTheBoat : nElsewhere);
    EXPECT_GT(nOnTheBoat, 100) << "the wheelhouse shows on the boat";
    // Two runs of the road differ by a few scattered pixels of spray
    // wherever they are; a cabin drawn anywhere else would
    // change far more than half a percent of the frame.
    EXPECT_LT(nElsewhere, 320 * 240 / 200) << "and next to nothing else differs";
}

// The HUD context's steps played into the torpedo run: the boat's torpedo
// sight (a binocular sight in this copy) takes the focus in the third-person
// view and gives it up; a vessel in focus dies while the binocular view is
// open and closes it; in the first-person view the sight keeps the focus
// and its overlay stays on the screen to the end.
const char* const kHudRoadSteps =
    "hudStep = 0\nsight = None\n\n\n"
    "def hudRoad():\n"
    "    global hudStep, sight\n"
    "    hud = _hud.getHud()\n"
    "    if hud is None or boat is None:\n        return\n"
    "    t = now()\n"
    "    if hudStep == 0 and t >= 1.0:\n"
    "        hudStep = 1\n"
    "        for c in boat.getComponents():\n"
    "            if hasattr(c, 'getTorpedoSight') and c.getTorpedoSight() is not None:\n"
    "                sight = c.getTorpedoSight()\n"
    "        sight._setFocus(True)\n"
    "        say('hud: sight focused in mode %d: %s' % (hud.getHudType(), sight.isInFocus()))\n"
    "    elif hudStep == 1 and t >= 1.5:\n"
    "        hudStep = 2\n"
    "        say('hud: sight kept the focus in mode %d: %s' % (hud.getHudType(), sight.isInFocus()))\n"
    "        extra = _naval.create(BOAT, RelationType.Friend)\n"
    "        _common.getRoot().attach(extra)\n"
    "        extra.setPosition(float3(80.0, 0.0, -80.0))\n"
    "        extra._setFocus(True)\n"
    "        hud.enableBinocular(target)\n"
    "        say('hud: binocular %s' % hud.isBinocular())\n"
    "        extra.explode()\n"
    "    elif hudStep == 2 and t >= 2.0:\n"
    "        hudStep = 3\n"
    "        say('hud: after the death binocular %s in mode %d' % (hud.isBinocular(), hud.getHudType()))\n"
    "        hud.changeHud(1)\n"
    "        sight._setFocus(True)\n"
    "    elif hudStep == 3 and t >= 3.0:\n"
    "        hudStep = 4\n"
    "        say('hud: sight kept the focus in mode %d: %s' % (hud.getHudType(), sight.isInFocus()))\n\n\n";

// The binocular torpedo sight's overlay lies over the whole picture: a dark
// purple whose red and blue match, over sky and sea alike.
bool UnderTheSightOverlay(uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return g < r && g < b && std::abs(r - b) < 48 && r < 120 && b < 120;
}

TEST(KorvaneProgram, ScriptSettingTheEnvironmentAgainKeepsTheRoadPlaying) {
    // The torpedo run whose script sets its environment again after 5 s:
    // the sea starts again between two drawn frames. The same run plays the
    // HUD context's steps (kHudRoadSteps).
    const fs::path shipped = fs::path(BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    // The death of a vessel in focus gives the free look back through the
    // mission's "interactive" module.
    std::string script = "import _hud\nimport interactive.think\n" + testsupport::readFile(shipped / "torpedo_run.py");
    const std::string think = "def think():\n    global autoLaunchTried\n";
    const size_t at = script.find(think);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, think.size(),
                   std::string(kHudRoadSteps) +
                       "setAgain = False\n\n\ndef think():\n    global autoLaunchTried, setAgain\n"
                       "    hudRoad()\n"
                       "    if not setAgain and now() >= 5.0:\n        setAgain = True\n"
                       "        say('setting the environment again')\n        _environment.set('Ocean.xml')\n");
    const fs::path built = fs::path(BuiltFolder()) / "gamedata";
    std::string sight = testsupport::readFile(built / "NAVALS" / "Elco" / "torpedo_sight.xml");
    const std::string notBinocular = "<is_binocular val=\"0\"/>";
    const size_t flag = sight.find(notBinocular);
    ASSERT_NE(flag, std::string::npos);
    sight.replace(flag, notBinocular.size(), "<is_binocular val=\"1\"/>");
    ProgramCopy folder(StartIni("again"), {},
                         {{"again.py", script}, {"again.xml", testsupport::readFile(shipped / "torpedo_run.xml")}},
                         {{"NAVALS/Elco/torpedo_sight.xml", sight}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/shot.bmp";
    ASSERT_EQ(player.Run("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:300", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Environment : loading complete", "torpedo_run: setting the environment again",
                        "torpedo_run: torpedo away at 10.", kDestroyedBanner});
    const size_t again = log.find("torpedo_run: setting the environment again");
    EXPECT_NE(log.find("Environment : loading complete", again), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;

    // The sight asked the registered HUD context for its view: the
    // third-person view takes the focus away from it, the first-person view
    // lets it keep it.
    ExpectInOrder(log, {"torpedo_run: hud: sight focused in mode 3: True",
                        "torpedo_run: hud: sight kept the focus in mode 3: False", "torpedo_run: hud: binocular True",
                        "torpedo_run: hud: after the death binocular False in mode 3",
                        "torpedo_run: hud: sight kept the focus in mode 1: True"});
    dxut::BmpImage picture;
    ASSERT_TRUE(dxut::LoadBmp(shot, picture));
    // The first-person HUD's panels stand along the bottom edge, over the
    // overlay; above them the overlay shows on both sides.
    for (const auto& [x, y] : {std::pair{20, 15}, std::pair{140, 15}, std::pair{20, 60}, std::pair{140, 60}})
        EXPECT_TRUE(UnderTheSightOverlay(picture.PixelRgb(x, y)))
            << "Binocular.BitmapTorpedoSight at " << x << "," << y << ": " << std::hex << picture.PixelRgb(x, y);
}

TEST(KorvaneProgram, TheRoadRunsOnTheMulticoreScheduler) {
    ProgramCopy folder(ShippedStartIni("single_thread", "0"), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run(std::string("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:600") + kPlayTheRoad), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Starting multithreaded client", "Loading menu or automission \"training/torpedo_run\"",
                        "Naval created in script - 'transport\\def.xml'", "torpedo_run: torpedo away at 10.",
                        "torpedo_run: target sunk at ", kDestroyedBanner});
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

// Once the transport is down the road's frames are steady: the running
// program makes no heap allocation in them, and no frame of the road builds
// an effect (everything it draws was loaded with the mission).
TEST(KorvaneProgram, TheRoadsSteadyFramesAllocateNothingAndLoadNothing) {
    // The player goes on playing from the won mission's debriefing.
    ProgramCopy folder(ShippedStartIni(), {}, {},
                         {{"MISSIONS/training/torpedo_run.py", RoadPlayedOnFromTheDebriefing()}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    // The sunk transport's debris is placed 7 to 17 s after its death, at a
    // random moment; the steady frames counted come after it, where the sea's
    // one-shots start around the camera and the hull's creaks come and go.
    player.AddEnv("KORVANE_FRAME_REPORT=1200:1219");
    std::string errors; // where counted allocations came from
    ASSERT_EQ(player.RunForErrors(std::string("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:1230") +
                                      kPlayTheRoad,
                                  errors),
              0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"First frame done ", "torpedo_run: target sunk at ", "Debriefing shows the report of ",
                        "Swarm 'Debris' placed as ",
                        "Frames 1200 to 1219: ", kDestroyedBanner});
    const size_t at = log.find("Frames 1200 to 1219: ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(" ms a frame, 0 heap allocations"), std::string::npos) << line << "\n" << errors;
    EXPECT_EQ(log.find("built inside a frame"), std::string::npos) << log;
}
