// Orders drawn on the sea in the running game: in the torpedo run, with the
// boat made the player's one unit, selected and given a route by the
// mission, the tactical view shows its blue route arrows on the water.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The route's arrows: the item's pure blue, which neither sea nor sky has.
bool RouteBlue(uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return b > 200 && r < 40 && g < 40;
}

int CountRouteBlue(const dxut::BmpImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            n += RouteBlue(picture.PixelRgb(x, y));
    return n;
}

// The shipped torpedo run whose third step hands the boat to the groups
// panel, selects it and gives it a square of waypoints around itself (the
// route when bRoute is set, else none).
std::string ScriptWithARoute(bool bRoute) {
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    std::string script = testsupport::readFile(shipped / "torpedo_run.py");
    const std::string think = "def think():\n";
    const size_t at = script.find(think);
    if (at == std::string::npos)
        return {};
    const std::string route = std::string(R"(routeSteps = 0


def giveRoute():
    global routeSteps
    routeSteps += 1
    if routeSteps != 3 or boat is None:
        return
    import _hud
    from _common import float2
    _hud.setObjectsCanGrabFocus([boat])
    _hud.selectAllUnitButtons()
    p = boat.getPosition()
)") + (bRoute ? R"(    for dx, dz in ((30.0, 30.0), (-30.0, 30.0), (-30.0, -30.0), (30.0, -30.0), (30.0, 30.0)):
        boat.pushWaypoint(float2(p.x + dx, p.z + dz))
    boat.enableWaypointMovement(True)
)"
                                                : "") +
                              R"(    say('route of %d waypoints' % boat.getWaypointsCount())


)";
    script.insert(at, route);
    script.insert(script.find(think) + think.size(), "    giveRoute()\n");
    return script;
}

TEST(KorvaneProgram, ABoatGivenARouteShowsItsBlueArrowsOnTheSea) {
    testsupport::TempDir dir;
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    int blue[2] = {0, 0};
    for (const bool bRoute : {false, true}) {
        const std::string script = ScriptWithARoute(bRoute);
        ASSERT_FALSE(script.empty());
        programtest::ProgramCopy folder(programtest::StartIni("route"), {},
                             {{"route.py", script}, {"route.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
        programtest::Player player;
        player.UseDefaults();
        player.UseOwnDisplay();
        player.SetProgram(folder.Program().string());
        const std::string file = dir.str() + (bRoute ? "/route.bmp" : "/plain.bmp");
        ASSERT_EQ(player.Run("-windowed -width:640 -height:480 -constantframetime:0.05 -quitafterframe:60", file), 0);
        const std::string log = player.Log();
        EXPECT_NE(log.find(bRoute ? "torpedo_run: route of 5 waypoints" : "torpedo_run: route of 0 waypoints"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("In-game screen current for \"route\" (HUD mode 3)"), std::string::npos) << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        dxut::BmpImage picture;
        ASSERT_TRUE(dxut::LoadBmp(file, picture));
        blue[bRoute] = CountRouteBlue(picture);
    }
    EXPECT_LT(blue[0], 20) << "without a route nothing on the sea is route blue";
    EXPECT_GT(blue[1], 300) << "the route's arrows around the boat";
}

} // namespace
