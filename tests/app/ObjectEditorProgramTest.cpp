// The running game's object editor and script box: during the torpedo run
// the menu key opens the object editor over the boat under the cursor; its
// top speed, far down the tree, is found by typing its name, opened with a
// double click and edited in its pop-up, and the boat takes the new speed.
// The key closes the editor again and, over the sky, opens it over the whole
// scene: the environment's fog colour edited in its pop-up turns the fogged
// clouds' colour, and "Play animation..." from a crate's menu opens its lid.
// The key left of 1 shows the script box, and a line typed into it and sent
// runs in the mission's script. A crate released by the editor's own
// "Release" takes its open pop-up with it; its old rows clicked, double- and
// right-clicked reach nothing freed, and the run goes on.
#include "EditorProgramSupport.h"

#include "app/EditorLayerHost.h"

#include "platform/dialogs/Dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The editors' face colour: their panels and buttons.
constexpr uint32_t kObjectEditorFace = 0xD4D0C8u;

// A tree's white and its selected row.
constexpr uint32_t kObjectEditorTreeWhite = 0xFFFFFFu;
constexpr uint32_t kObjectEditorSelection = 0x3399FFu;
constexpr int kObjectEditorTreeRow = 18;

// The first row, going down the window's column x, in the editors' face colour.
int ObjectEditorFirstFaceRow(const programtest::ScreenPlayer::Shot& shot, int x, int fromY) {
    for (int y = fromY; y < shot.height; ++y)
        if (shot.At(x, y) == kObjectEditorFace)
            return y;
    return -1;
}

// The first row of a run of n rows of the colour going down column x, or -1.
int ObjectEditorFirstRun(const programtest::ScreenPlayer::Shot& shot, int x, int fromY, uint32_t rgb, int n) {
    for (int y = fromY, run = 0; y < shot.height; ++y) {
        run = shot.At(x, y) == rgb ? run + 1 : 0;
        if (run == n)
            return y - n + 1;
    }
    return -1;
}

// The torpedo run kept running and its camera kept still, under the foggy
// ocean, saying each top speed the boat is given. Once the camera stands,
// a crate (whose "open" animation lifts its lid; its "Default" pose keeps it
// shut) floats 10 m ahead of the eye and 3 m to the right, and the script
// says where the boat and the crate show on the screen (-1 to 1 across,
// -1 to 1 up).
std::string ObjectEditorMission(const fs::path& shipped, bool bFoggy = true) {
    std::string script = editorprogram::MissionThatLasts(shipped);
    const std::string ocean = "_environment.set('Ocean.xml')";
    const size_t oceanAt = script.find(ocean);
    if (bFoggy && oceanAt != std::string::npos)
        script.replace(oceanAt, ocean.size(), "_environment.set('FoggyOcean.xml')");
    return script + R"(
reportedTopSpeed = None
crate = None
lastingThink = think


def think():
    global reportedTopSpeed, crate
    lastingThink()
    if boat is not None and boat.getMaxPhysicalSpeed() != reportedTopSpeed:
        reportedTopSpeed = boat.getMaxPhysicalSpeed()
        say('the boat makes at most %.1f' % reportedTopSpeed)
    camera = _camera.getCamera()
    if crate is None and _cameraFixed and camera is not None:
        eye = camera.getEye()
        ahead = camera.getDirection()
        at = float3(eye.x + 10.0 * ahead.x - 3.0 * ahead.z, eye.y - 0.6, eye.z + 10.0 * ahead.z + 3.0 * ahead.x)
        crate = _common.getRoot().attachMesh('OBJECTS/editor/sample.vq', at)
        shown = camera.projectToScreen([at, boat.getPosition()])
        say('the boat shows at %.3f %.3f' % (shown[1].x, shown[1].y))
        shown = shown[0]
        say('a crate stands ahead at %.3f %.3f' % (shown.x, shown.y))
)";
}

// The point of the window the script said, after the text, in its -1 to 1
// across and up.
dialogs::Point ObjectEditorSaidPoint(const std::string& log, const std::string& text,
                                     const testsupport::WindowRect& window) {
    const size_t at = log.find(text);
    float x = 0.0f, y = 0.0f;
    if (at == std::string::npos || std::sscanf(log.c_str() + at + text.size(), "%f %f", &x, &y) != 2)
        return {-1, -1};
    return {static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(window.width)),
            static_cast<int>((1.0f - y) * 0.5f * static_cast<float>(window.height))};
}

// The shipped ocean with more clouds, all of them deep in the fog, whose
// colour they take to six tenths.
std::string ObjectEditorFoggyOcean(const fs::path& built) {
    std::string ocean = testsupport::readFile(built / "gamedata" / "ENVIRONMENTS" / "Ocean.xml");
    const auto replaceAll = [&ocean](const std::string& from, const std::string& to) {
        for (size_t at = ocean.find(from); at != std::string::npos; at = ocean.find(from, at + to.size()))
            ocean.replace(at, from.size(), to);
    };
    replaceAll("<fog_size><x val=\"12000\" /><z val=\"3000\" /></fog_size>",
               "<fog_size><x val=\"1\" /><z val=\"0\" /></fog_size>");
    replaceAll("<num_clouds val=\"10\" />", "<num_clouds val=\"40\" />");
    return ocean;
}

// The fog's colour with its green taken out, as the clouds take it.
bool ObjectEditorIsMagenta(uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return r > g + 50 && b > g + 50;
}

// Pixels of the game's picture that match, right of the object editor's
// window and above the panels at the bottom.
template <typename Match> int ObjectEditorRightOfEditor(const programtest::ScreenPlayer::Shot& shot, Match match) {
    int n = 0;
    for (int y = 0; y < shot.height * 6 / 10; ++y)
        for (int x = 580; x < shot.width; ++x)
            n += match(shot.At(x, y)) ? 1 : 0;
    return n;
}

// The crate's grey: dark against the sky and the clouds.
bool ObjectEditorIsDark(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) < 90 && (rgb >> 8 & 0xFF) < 90 && (rgb & 0xFF) < 90;
}

// The crate's top row in the column the script said it stands at; -1 when
// not found.
int ObjectEditorCrateTop(const programtest::ScreenPlayer::Shot& shot, dialogs::Point crate) {
    for (int y = 0; y < crate.y; ++y)
        if (ObjectEditorIsDark(shot.At(crate.x, y)) && ObjectEditorIsDark(shot.At(crate.x, y + 4)))
            return y;
    return -1;
}

// Dark pixels of the picture in the band above the crate's top.
int ObjectEditorDarkAbove(const programtest::ScreenPlayer::Shot& shot, int crateX, int crateTop) {
    int n = 0;
    for (int y = std::max(crateTop - 120, 0); y < crateTop - 4; ++y)
        for (int x = crateX - 110; x < crateX + 110; ++x)
            n += ObjectEditorIsDark(shot.At(x, y)) ? 1 : 0;
    return n;
}

// The torpedo run with the crate over the shipped ocean, saying every two
// seconds of the clock on the wall that it goes on.
std::string ObjectEditorReleaseMission(const fs::path& shipped) {
    return ObjectEditorMission(shipped, false) + R"(
import time
nextBeat = time.monotonic()
crateThink = think


def think():
    global nextBeat
    crateThink()
    if time.monotonic() >= nextBeat:
        nextBeat = time.monotonic() + 2.0
        say('the run goes on')
)";
}

// A folder the address checker writes its reports into, which would go to
// the program's silenced error stream; each report found fails the case,
// however it ends.
class ObjectEditorReports {
public:
    explicit ObjectEditorReports(programtest::Player& player) {
        const char* pszAsan = std::getenv("ASAN_OPTIONS");
        player.AddEnv(std::string("ASAN_OPTIONS='") + (pszAsan ? pszAsan : "") + ":log_path=" + m_dir.str() +
                      "/asan'");
    }
    ~ObjectEditorReports() {
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            ADD_FAILURE() << testsupport::readFile(entry.path());
    }

private:
    testsupport::TempDir m_dir;
};

// Whether the text is logged at or after the place.
bool ObjectEditorLoggedAfter(const programtest::Player& player, const std::string& text, size_t from) {
    return player.Log().find(text, from) != std::string::npos;
}

// A person at the object editor of the running game, in the game window's
// pixels.
class ObjectEditorHand {
public:
    ObjectEditorHand(programtest::ScreenPlayer& screen, programtest::RunningCopy& copy,
                     const testsupport::WindowRect& window)
        : m_screen(screen), m_copy(copy), m_window(window) {}

    void MoveTo(int x, int y) { m_screen.x().MoveTo(m_window.x + x, m_window.y + y); }
    void Keys(std::initializer_list<const char*> keys) {
        for (const char* pszKey : keys)
            m_screen.x().Tap(pszKey);
    }

    // Finds a field by the start of its caption and opens it in its pop-up.
    int OpenField(const std::string& caption, dialogs::Point place) {
        return SelectRow(caption) ? OpenRow(m_selected, place) : -1;
    }

    // Opens the row whose top is given with a double click, again while no
    // pop-up shows at the place (a slow frame may take the two clicks for
    // two). The top of the pop-up's client area; -1 when none opens.
    int OpenRow(int rowTop, dialogs::Point place) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            DoubleClick(rowTop);
            const int top = PopupTop(place, std::chrono::seconds(15));
            if (top >= 0)
                return top;
        }
        return -1;
    }

    void DoubleClick(int rowTop) {
        MoveTo(kColumn, rowTop + kObjectEditorTreeRow / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        m_screen.x().Click(1);
        m_screen.x().Click(1);
    }

    // Selects the row found by the start of its caption typed into the tree
    // (the tree may reach below the window: the row found is brought up
    // with the wheel, three rows a notch); m_selected is its top.
    ::testing::AssertionResult SelectRow(const std::string& caption) {
        const int treeTop = FocusTree();
        if (treeTop < 0)
            return ::testing::AssertionFailure() << "no tree";
        m_screen.x().Type(caption);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int selected = -1;
        for (int notch = 0; notch < 20 && selected < 0; ++notch) {
            selected = ObjectEditorFirstRun(m_screen.Grab(), kColumn, treeTop, kObjectEditorSelection, 8);
            if (selected < 0) {
                m_screen.x().Click(5);
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
            }
        }
        if (selected < 0)
            return ::testing::AssertionFailure() << "the row found is not shown";
        m_selected = selected;
        return ::testing::AssertionSuccess();
    }

    // The top of the client area of the pop-up opened at the place, once its
    // caption bar covers the editor's face; -1 when none opens.
    int PopupTop(dialogs::Point place, std::chrono::seconds patience) {
        int top = -1;
        const auto shown = [&] {
            const programtest::ScreenPlayer::Shot shot = m_screen.Grab();
            for (int x = place.x + 2; x < place.x + 90; ++x)
                if (shot.At(x, place.y + 5) == kObjectEditorFace)
                    return false;
            top = ObjectEditorFirstFaceRow(shot, place.x + 2, place.y);
            return top >= 0 && top < place.y + 40;
        };
        return m_copy.Poll(patience, shown) ? top : -1;
    }

    // Replaces the text of the number box under the point and commits it.
    void TypeNumber(int x, int y, std::initializer_list<const char*> digits) {
        MoveTo(x, y);
        m_screen.x().Click(1);
        m_screen.x().Tap("End");
        for (int i = 0; i < 12; ++i)
            m_screen.x().Tap("BackSpace");
        Keys(digits);
        m_screen.x().Tap("Return");
    }

    // Clicks into the tree at its top row. The tree's first click may hand
    // the focus on to the pop-up opened last; the second keeps it.
    int FocusTree() {
        int treeTop = -1;
        if (!m_screen.WaitForScreen(m_copy, [&] {
                treeTop = ObjectEditorFirstRun(m_screen.Grab(), kColumn, EditorLayerHost::kObjectEditorPlace.y,
                                               kObjectEditorTreeWhite, 10);
                return treeTop >= 0;
            }))
            return -1;
        MoveTo(kColumn, treeTop + kObjectEditorTreeRow / 2);
        m_screen.x().Click(1);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        m_screen.x().Click(1);
        return treeTop;
    }

    // The top of the tree's selected row; -1 when none is shown.
    int SelectedRow() {
        const int treeTop = ObjectEditorFirstRun(m_screen.Grab(), kColumn, EditorLayerHost::kObjectEditorPlace.y,
                                                 kObjectEditorTreeWhite, 10);
        return ObjectEditorFirstRun(m_screen.Grab(), kColumn, std::max(treeTop, 0), kObjectEditorSelection, 8);
    }

    // Right-clicks the row whose top is given; its menu opens below the pointer.
    void OpenMenu(int rowTop) {
        MoveTo(kColumn, rowTop + kObjectEditorTreeRow / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        m_screen.x().Press(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        m_screen.x().Release(3);
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }

    // Clicks the entry of the menu opened over the row whose top is given.
    void ClickMenuEntry(int rowTop, int entry) {
        editorprogram::ClickAt(m_screen, m_window, kColumn + 40,
                               rowTop + kObjectEditorTreeRow / 2 + kMenuFirst + entry * kMenuRow);
    }

    // A column through the tree's rows, clear of the pop-ups and the scroll bar.
    static constexpr int kColumn = EditorLayerHost::kObjectEditorPlace.x + 450;
    // A menu's entries below the pointer: the first's middle, and their height.
    static constexpr int kMenuFirst = 7;
    static constexpr int kMenuRow = 19;

private:

    programtest::ScreenPlayer& m_screen;
    programtest::RunningCopy& m_copy;
    const testsupport::WindowRect& m_window;
    int m_selected = -1;
};

TEST(KorvaneProgram, DebugKeysOpenTheObjectEditorAndSendScriptsOverTheTorpedoRun)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("objedit"), {},
                                    {{"objedit.py", ObjectEditorMission(shipped)},
                                     {"objedit.xml", testsupport::readFile(shipped / "torpedo_run.xml")}},
                                    {{"ENVIRONMENTS/FoggyOcean.xml", ObjectEditorFoggyOcean(programtest::BuiltFolder())}});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:1024 -height:768");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("In-game screen current for \"objedit\"") != std::string::npos; },
                             "the log line \"In-game screen current for objedit\""))
        << player.Log();
    testsupport::WindowRect window;
    ASSERT_TRUE(screen.x().FindProgramWindow(window));
    screen.x().MoveTo(window.x + window.width / 2, window.y + window.height / 2);

    ObjectEditorHand hand(screen, copy, window);
    ASSERT_TRUE(editorprogram::WaitForLog(copy, player, "the boat makes at most 20.0")) << player.Log();
    ASSERT_TRUE(editorprogram::WaitForLog(copy, player, "a crate stands ahead at")) << player.Log();
    const dialogs::Point boatShown = ObjectEditorSaidPoint(player.Log(), "the boat shows at ", window);
    const dialogs::Point crateShown = ObjectEditorSaidPoint(player.Log(), "a crate stands ahead at ", window);
    // The menu key opens the editor for what lies under the pointer; a slow
    // frame may still pick with the pointer where it was, and the editor
    // opened for anything else is closed and the key pressed again.
    const auto shownFor = [&](const char* pszWhat) {
        return programtest::CountInLog(player.Log(), std::string("Object editor shown for ") + pszWhat);
    };
    for (int nTry = 0; nTry < 3 && shownFor("\"Elco") == 0; ++nTry) {
        if (nTry > 0) {
            const size_t nClosed = programtest::CountInLog(player.Log(), "Object editor closed");
            screen.x().Tap("Menu");
            ASSERT_TRUE(copy.WaitFor(
                [&] { return programtest::CountInLog(player.Log(), "Object editor closed") > nClosed; },
                "the log line \"Object editor closed\""));
        }
        const size_t nShown = shownFor("");
        screen.x().MoveTo(window.x + boatShown.x, window.y + boatShown.y);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        screen.x().Tap("Menu");
        ASSERT_TRUE(copy.WaitFor([&] { return shownFor("") > nShown; }, "the log line \"Object editor shown for\""))
            << player.Log();
    }
    EXPECT_GT(shownFor("\"Elco"), 0u) << player.Log();
    EXPECT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000)) << "the editor's window is drawn over the game";

    // The boat's top speed, far down its tree, in the first pop-up's box.
    constexpr dialogs::Point kFirstPopup{60, 60};
    const int speedTop = hand.OpenField("maximum", kFirstPopup);
    ASSERT_GE(speedTop, 0) << "the top speed's pop-up opens";
    // Its number box lies 11 pixels in from the client area's corner.
    // A slow frame may take the click into the box before the box has the
    // focus: the number is typed again while the boat has not taken it.
    const auto tookTwelve = [&] { return player.Log().find("the boat makes at most 12.0") != std::string::npos; };
    for (int nTry = 0; nTry < 3 && !tookTwelve(); ++nTry) {
        hand.TypeNumber(kFirstPopup.x + 40, speedTop + 11 + 8, {"1", "2"});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        copy.WaitFor([&] { return tookTwelve() || std::chrono::steady_clock::now() > until; },
                     "the log line \"the boat makes at most 12.0\"");
    }
    EXPECT_TRUE(tookTwelve()) << player.Log();

    screen.x().Tap("Menu");
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Object editor closed") != std::string::npos; },
                             "the log line \"Object editor closed\""));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kObjectEditorFace) < 1000; }));

    // Over the sky the key opens the editor over the whole scene, the
    // environment among its children. The fog's colour without its green
    // turns the clouds, six tenths fog, from grey to magenta.
    screen.x().MoveTo(window.x + window.width - 40, window.y + 40);
    screen.x().Tap("Menu");
    ASSERT_TRUE(editorprogram::WaitForLog(copy, player, "Object editor shown for \"CURRENT_SCENE [CRootObject]")) << player.Log();
    EXPECT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000));
    const int fogBefore = ObjectEditorRightOfEditor(screen.Grab(), ObjectEditorIsMagenta);
    constexpr dialogs::Point kSecondPopup{84, 84};
    const int fogTop = hand.OpenField("fog_color", kSecondPopup);
    ASSERT_GE(fogTop, 0);
    const dialogs::Rect green = dialogs::DluRect(24, 156, 60, 14);
    hand.TypeNumber(kSecondPopup.x + green.left + 20, fogTop + (green.top + green.bottom) / 2, {"0"});
    EXPECT_LT(fogBefore, 100);
    const auto magenta = [&] { return ObjectEditorRightOfEditor(screen.Grab(), ObjectEditorIsMagenta); };
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return magenta() > 5000; })) << magenta();

    // The crate, the scene's last child, ends the tree but for the scene's
    // own name and transformation: its item stands eight rows above the
    // last (its name, transformation, mesh, root, body and lid between).
    hand.FocusTree();
    screen.x().Tap("End");
    for (int i = 0; i < 8; ++i)
        screen.x().Tap("Up");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int crateRow = hand.SelectedRow();
    ASSERT_GE(crateRow, 0);
    // Its menu, right-clicked, lists "Save", "Attach game object...",
    // "Attach particle emitter...", "Set camera...", "Play animation..." and
    // "Release" in rows of 19 pixels below the pointer.
    hand.OpenMenu(crateRow);
    // Nothing of the crate stands above its top yet: the lid lies shut.
    const programtest::ScreenPlayer::Shot shut = screen.Grab();
    const int crateTop = ObjectEditorCrateTop(shut, crateShown);
    ASSERT_GE(crateTop, 0) << "the crate is in the picture";
    const auto aboveCrate = [&](const programtest::ScreenPlayer::Shot& shot) {
        return ObjectEditorDarkAbove(shot, crateShown.x, crateTop);
    };
    EXPECT_LT(aboveCrate(shut), 100);
    hand.ClickMenuEntry(crateRow, 4);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The modal dialog stands in the middle across; its client area starts
    // below its caption, over the tree's white.
    const int modalLeft = (window.width - dialogs::DluToPixelsX(186)) / 2;
    const int modalTop = ObjectEditorFirstFaceRow(screen.Grab(), modalLeft + 4, 130);
    ASSERT_GE(modalTop, 0);
    // Its modes and animations are sorted, the first of each chosen: "Loop"
    // stays, the key below "Default" takes "open".
    const dialogs::Rect animations = dialogs::DluRect(88, 22, 91, 14);
    editorprogram::ClickAt(screen, window, modalLeft + (animations.left + animations.right) / 2,
                           modalTop + (animations.top + animations.bottom) / 2);
    screen.x().Tap("Down");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const dialogs::Rect ok = dialogs::DluRect(76, 39, 50, 14);
    editorprogram::ClickAt(screen, window, modalLeft + (ok.left + ok.right) / 2, modalTop + (ok.top + ok.bottom) / 2);
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return aboveCrate(screen.Grab()) > 500; }))
        << "the lid rises above the crate: " << aboveCrate(screen.Grab());
    // And goes on moving, round and round.
    const int opening = aboveCrate(screen.Grab());
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return std::abs(aboveCrate(screen.Grab()) - opening) > 100; }));
    screen.x().Tap("Menu");
    EXPECT_TRUE(copy.WaitFor([&] {
        const std::string log = player.Log();
        const size_t first = log.find("Object editor closed");
        return first != std::string::npos && log.find("Object editor closed", first + 1) != std::string::npos;
    }, "the object editor's second \"Object editor closed\""));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kObjectEditorFace) < 1000; }));

    screen.x().Tap("grave");
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("Script box shown") != std::string::npos; },
                             "the log line \"Script box shown\""));
    EXPECT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000));
    // The module prints its verses to the script's output when the line runs;
    // the sent text does not hold them.
    for (const char* pszKey : {"i", "m", "p", "o", "r", "t", "space", "t", "h", "i", "s"})
        screen.x().Tap(pszKey);
    // "Send" lies at its place in the box's client area, whose top is the
    // first face-coloured row below the caption.
    const programtest::ScreenPlayer::Shot shot = screen.Grab();
    const int clientTop = ObjectEditorFirstFaceRow(shot, EditorLayerHost::kScriptBoxPlace.x + 2,
                                                   EditorLayerHost::kScriptBoxPlace.y);
    ASSERT_GE(clientTop, 0);
    const dialogs::Rect send = dialogs::DluRect(173, 159, 68, 14);
    screen.x().MoveTo(window.x + EditorLayerHost::kScriptBoxPlace.x + (send.left + send.right) / 2,
                      window.y + clientTop + (send.top + send.bottom) / 2);
    screen.x().Click(1);
    EXPECT_TRUE(copy.WaitFor([&] { return player.Log().find("Beautiful is better than ugly") != std::string::npos; },
                             "the log line \"Beautiful is better than ugly\"")) << player.Log();
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

TEST(KorvaneProgram, AnObjectReleasedByTheObjectEditorLeavesRowsThatReachNothing)
{
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    programtest::ProgramCopy folder(programtest::StartIni("objfree"), {},
                                    {{"objfree.py", ObjectEditorReleaseMission(shipped)},
                                     {"objfree.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    const ObjectEditorReports reports(player);
    programtest::RunningCopy copy(player, "-windowed -width:1024 -height:768");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(editorprogram::WaitForLog(copy, player, "a crate stands ahead at")) << player.Log();
    testsupport::WindowRect window;
    ASSERT_TRUE(screen.x().FindProgramWindow(window));
    ObjectEditorHand hand(screen, copy, window);

    // Over the sky the key opens the editor over the whole scene.
    const std::string sceneShown = "Object editor shown for \"CURRENT_SCENE [CRootObject]";
    screen.x().MoveTo(window.x + window.width - 40, window.y + 40);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    screen.x().Tap("Menu");
    ASSERT_TRUE(editorprogram::WaitForLog(copy, player, sceneShown)) << player.Log();
    const size_t editorShown = player.Log().find(sceneShown);
    ASSERT_TRUE(screen.WaitForColour(copy, kObjectEditorFace, 20000));

    // The crate, the scene's last child, eight rows above the tree's last;
    // its name is the row below it, opened in a pop-up.
    hand.FocusTree();
    screen.x().Tap("End");
    for (int i = 0; i < 8; ++i)
        screen.x().Tap("Up");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int crateRow = hand.SelectedRow();
    ASSERT_GE(crateRow, 0);
    const int nameRow = crateRow + kObjectEditorTreeRow;
    constexpr dialogs::Point kFirstPopup{60, 60};
    ASSERT_GE(hand.OpenRow(nameRow, kFirstPopup), 0) << "the crate's name opens in its pop-up";
    EXPECT_TRUE(copy.WaitFor([&] { return ObjectEditorLoggedAfter(player, "Object editor shows the property window", 0); },
                             "the log line of the pop-up shown"));

    // "Release", the last of the crate's six menu entries, lets it go, and
    // its pop-up with it.
    // (The game lets go of objects of its own meanwhile: a crewman taken
    // into the cabin.)
    const size_t beforeRelease = player.Log().size();
    hand.OpenMenu(crateRow);
    hand.ClickMenuEntry(crateRow, 5);
    const std::string crateGone = "[CGameObject]";
    ASSERT_TRUE(copy.WaitFor([&] { return ObjectEditorLoggedAfter(player, crateGone, beforeRelease); },
                             "the crate's release"))
        << player.Log();
    const std::string log = player.Log();
    const size_t lineAt = log.rfind('\n', log.find(crateGone, beforeRelease)) + 1;
    const std::string line = log.substr(lineAt, log.find('\n', lineAt) - lineAt);
    EXPECT_NE(line.find("Object editor let go of"), std::string::npos) << line;
    EXPECT_NE(line.find("(7 rows), its object released; property windows closed: 1"), std::string::npos) << line;

    // Its old rows take a right click (were its menu offered again, the
    // click below, on a row of its lid, would release it twice), clicks and
    // double clicks. No pop-up opens for them.
    const size_t afterRelease = player.Log().size();
    hand.OpenMenu(crateRow);
    hand.ClickMenuEntry(crateRow, 5);
    hand.DoubleClick(crateRow);
    hand.DoubleClick(nameRow);

    // The game goes on: the key closes the editor and, over the sky, opens it
    // again over the scene, whose tree is filled afresh; the run says it
    // goes on, and ends when told. The key comes after the clicks: once the
    // editor has closed, any window the clicks opened would stand before it
    // in the log.
    const size_t afterClicks = player.Log().size();
    screen.x().MoveTo(window.x + window.width - 40, window.y + 40);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    screen.x().Tap("Menu");
    ASSERT_TRUE(copy.WaitFor([&] { return ObjectEditorLoggedAfter(player, "Object editor closed", afterClicks); },
                             "the log line \"Object editor closed\""));
    EXPECT_FALSE(ObjectEditorLoggedAfter(player, "Object editor shows the property window", afterRelease))
        << "no window opened for the released crate's rows:\n" << player.Log().substr(afterRelease);
    screen.x().Tap("Menu");
    ASSERT_TRUE(copy.WaitFor([&] { return ObjectEditorLoggedAfter(player, sceneShown, afterClicks); },
                             "the scene's editor shown again"));
    const size_t reopened = player.Log().size();
    EXPECT_TRUE(copy.WaitFor([&] { return ObjectEditorLoggedAfter(player, "the run goes on", reopened); },
                             "the log line \"the run goes on\" after the editor opened again"));
    screen.x().Tap("Menu");
    EXPECT_TRUE(copy.WaitFor([&] { return ObjectEditorLoggedAfter(player, "Object editor closed", reopened); },
                             "the log line \"Object editor closed\" at last"));

    EXPECT_EQ(copy.End(), 0);
    EXPECT_EQ(programtest::LinesOfLevel(player.Log().substr(editorShown), "Error "), std::vector<std::string>());
    EXPECT_EQ(player.Log().find("CRASHED"), std::string::npos);
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
