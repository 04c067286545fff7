// The real program's options screen played with a real mouse and keyboard:
// the main menu's OPTIONS opens it, its pages are drawn, ACCEPT with nothing
// changed returns to the main menu and QUIT then ends the program cleanly; a
// key rebound on the CONTROL page and the music volume moved on VIDEO/AUDIO
// are heard at once, accepted, and found again after a restart.
#include "menu/MainMenu2.h"

#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;
using Shot = ScreenPlayer::Shot;

// The colours the skin tool paints: the main menu's top band and the tab
// pages' background.
constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
constexpr uint32_t kTabPage = 0x1E3C5Au;
constexpr int kWidth = 320, kHeight = 240;
// Half a big button's height.
constexpr float kButtonMiddle = 1.5f;
constexpr int32_t kOptionsButton = 2, kQuitButton = 4;
// ACCEPT stands right of x = 82 on the buttons' row.
constexpr float kAcceptX = 85.5f, kBottomButtonsY = 91.75f + kButtonMiddle;

TEST(OptionsProgram, OptionsOpensFromTheMainMenuAndAcceptReturns)
{
    programtest::ProgramCopy folder(programtest::StartIni(""), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok()) << "the X server has no test extension";
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(screen.WaitForColour(copy, kMainMenuBand, kWidth * 10)) << "the main menu";

    const auto clickMainMenu = [&](int32_t button) {
        screen.ClickAt(Gui::MainMenu2::kButtonsCentreX,
                       Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep * float(button) + kButtonMiddle);
    };
    // The options screen stands: its tab page fills much of the window.
    const auto optionsShown = [&] { return screen.Count(kTabPage) > kWidth * kHeight / 4; };
    ASSERT_FALSE(optionsShown());
    clickMainMenu(kOptionsButton);
    ASSERT_TRUE(screen.WaitForScreen(copy, optionsShown)) << "OPTIONS opens the options screen";
    EXPECT_GE(screen.Count(kMainMenuBand), kWidth * 10) << "under the top band";

    screen.ClickAt(kAcceptX, kBottomButtonsY);
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return !optionsShown(); })) << "ACCEPT leaves";
    EXPECT_GE(screen.Count(kMainMenuBand), kWidth * 10) << "for the main menu";
    clickMainMenu(kQuitButton);
    EXPECT_EQ(copy.End(), 0) << "QUIT ends the program";
    EXPECT_EQ(player.Log().find("CRASHED"), std::string::npos) << player.Log();
}

} // namespace

namespace {

// More colours of the skin tool: the key table's header and the stripes
// between its groups, its selected row; the sliders' knobs and grooves.
constexpr uint32_t kTableStripe = 0x205020u;
constexpr uint32_t kSelectedRow = 0x00C0C0u;
constexpr uint32_t kKnob = 0xE6C800u;
constexpr uint32_t kGroove = 0x8CA0B4u;
// The tab row: the tab container's corner at (1, 11), its row moved 5 to
// the right, tabs 18 wide and 0.1 apart; a click low on a tab's label.
constexpr float kTabY = 12.4f;
float TabX(int tab) { return 1.0f + 5.0f + 18.1f * float(tab) + 9.0f; }
constexpr int kVideoAudioTab = 1, kControlTab = 2;
// BACK stands left of x = 18 on the buttons' row; the key table's names
// take the left 0.6 of its width, from x = 3.5.
constexpr float kBackX = 14.5f;
constexpr float kNameColumnX = 50.0f;
// A key-table row is 3 units high.
constexpr float kKeyRowHeight = 3.0f;
// The main menu's theme, a steady tone, at the profile's music volume.
constexpr double kThemeHertz = 330.0;
constexpr float kStoredMusic = 0.6f;

// Runs of one colour down a column of the shot, as [top, bottom) rows.
std::vector<std::pair<int, int>> RunsDown(const Shot& shot, int x, int y0, int y1, uint32_t rgb)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = y0; y < y1; ++y) {
        if (shot.At(x, y) != rgb)
            continue;
        if (!runs.empty() && runs.back().second == y)
            ++runs.back().second;
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

// The last row of the key table's first group: the row right above the
// stripe that opens the second group (the first stripe well below the
// table's header). Its top and bottom rows; {0, 0} when not found.
std::pair<int, int> LastRowOfFirstGroup(const Shot& shot)
{
    const int x = shot.PixelX(kNameColumnX);
    const auto stripes = RunsDown(shot, x, shot.PixelY(11.0f), shot.PixelY(85.0f), kTableStripe);
    if (stripes.empty())
        return {0, 0};
    const int headerBottom = stripes.front().second;
    const int rowPixels = shot.PixelY(kKeyRowHeight);
    for (const auto& [top, bottom] : stripes)
        if (top >= headerBottom + 4 * rowPixels)
            return {top - rowPixels, top};
    return {0, 0};
}

// The first key's cell on a row: between the table's second and third
// column lines. {0, 0} when the lines are not found.
constexpr uint32_t kTableLine = 0xD0D080u;
std::pair<int, int> FirstKeyColumns(const Shot& shot, int y)
{
    std::vector<std::pair<int, int>> lines;
    for (int x = 0; x < shot.width; ++x) {
        if (shot.At(x, y) != kTableLine)
            continue;
        if (!lines.empty() && lines.back().second == x)
            ++lines.back().second;
        else
            lines.push_back({x, x + 1});
    }
    return lines.size() >= 3 ? std::pair<int, int>{lines[1].second, lines[2].first} : std::pair<int, int>{0, 0};
}

// The selected row's run down the name column, {0, 0} when none.
std::pair<int, int> SelectedRow(const Shot& shot)
{
    const auto runs = RunsDown(shot, shot.PixelX(kNameColumnX), 0, shot.height, kSelectedRow);
    return runs.empty() ? std::pair<int, int>{0, 0} : runs.front();
}

// The knobs of the sliders in the window's lower right quarter: the AUDIO
// frame's MUSIC VOLUME (the upper) and VOICE VOLUME. The upper one's
// middle, and the groove's left and right ends on its row; all 0 when
// there is no knob.
struct Knob {
    int x = 0, y = 0, grooveLeft = 0, grooveRight = 0;
};
Knob MusicKnob(const Shot& shot)
{
    Knob knob;
    int top = shot.height, left = shot.width, right = -1, bottom = -1;
    for (int y = shot.height / 2; y < shot.height * 9 / 10; ++y)
        for (int x = shot.width / 2; x < shot.width; ++x)
            if (shot.At(x, y) == kKnob && (bottom < 0 || y <= bottom + 1)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    if (bottom < 0)
        return knob;
    knob.x = (left + right) / 2;
    knob.y = (top + bottom) / 2;
    knob.grooveLeft = knob.grooveRight = knob.x;
    while (shot.At(knob.grooveLeft - 1, knob.y) == kGroove || shot.At(knob.grooveLeft - 1, knob.y) == kKnob)
        --knob.grooveLeft;
    while (shot.At(knob.grooveRight + 1, knob.y) == kGroove || shot.At(knob.grooveRight + 1, knob.y) == kKnob)
        ++knob.grooveRight;
    // Other pages' marks of that colour lie in no groove.
    return knob.grooveRight - knob.grooveLeft > 10 ? knob : Knob();
}

// How far the wave writer has come, in frames of the recording.
size_t RecordedFrames(const testsupport::WaveCapture& capture, unsigned channels)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(capture.path(), error);
    return error ? 0 : size_t(bytes) / (2u * channels);
}

// The amplitude the sound engine gives a category volume, relative to full
// volume: the volume as a level of 100 goes through the engine's curve of
// levels into millibels, log10(1 + 0.09 L) * 5000 - 5000, and millibels m
// play at 10^(m / 2000) of full amplitude.
double HeardAmplitude(float volume)
{
    const double level = std::trunc(100.0 * double(volume) + 0.5);
    return std::pow(1.0 + 0.09 * level, 2.5) / std::pow(10.0, 2.5);
}

// The theme's level over [first, first + count) frames: the mean of its
// tone over quarter seconds.
double ThemeLevel(const testsupport::WaveCapture& capture, size_t first, size_t count)
{
    const size_t window = capture.rate() / 4;
    double sum = 0.0;
    int n = 0;
    for (size_t at = first; at + window <= first + count; at += window, ++n)
        sum += capture.toneLevel(0, at, window, kThemeHertz);
    return n ? sum / n : 0.0;
}

// The saved binding of a command: the text of its record in the file.
std::string SavedBinding(const std::string& file, const std::string& command)
{
    const size_t at = file.find(">" + command + "<");
    if (at == std::string::npos)
        return "";
    return file.substr(at, file.find("</key>", at) - at);
}

// The user folder's file of that name written last, "" when there is none.
std::string LastWrittenUserFile(const Player& player, const std::string& name)
{
    namespace fs = std::filesystem;
    fs::path newest;
    if (fs::exists(player.UserFolder()))
        for (const auto& entry : fs::recursive_directory_iterator(player.UserFolder()))
            if (entry.path().filename() == name &&
                (newest.empty() || fs::last_write_time(entry.path()) > fs::last_write_time(newest)))
                newest = entry.path();
    return newest.empty() ? "" : testsupport::readFile(newest);
}

// The options screen of a running copy, from its main menu.
class OptionsAtHand {
public:
    OptionsAtHand(ScreenPlayer& screen, RunningCopy& copy) : m_screen(screen), m_copy(copy) {}
    bool Shown() const { return m_screen.Count(kTabPage) > kWidth * kHeight / 4; }
    bool Open() {
        if (!m_screen.WaitForColour(m_copy, kMainMenuBand, kWidth * 10))
            return false;
        ClickMainMenu(kOptionsButton);
        return m_screen.WaitForScreen(m_copy, [this] { return Shown(); });
    }
    void ClickMainMenu(int32_t button) {
        m_screen.ClickAt(Gui::MainMenu2::kButtonsCentreX,
                         Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep * float(button) + kButtonMiddle);
    }
    bool Leaves(float x) {
        m_screen.ClickAt(x, kBottomButtonsY);
        return m_screen.WaitForScreen(m_copy, [this] { return !Shown(); });
    }
    // The key table's last row of its first group once the CONTROL tab shows.
    std::pair<int, int> ControlPageRow() {
        m_screen.ClickAt(TabX(kControlTab), kTabY);
        std::pair<int, int> row{0, 0};
        m_screen.WaitForScreen(m_copy, [&] { return (row = LastRowOfFirstGroup(m_screen.Grab())).second > 0; });
        return row;
    }

private:
    ScreenPlayer& m_screen;
    RunningCopy& m_copy;
};

TEST(OptionsProgram, AReboundKeyAndAMovedVolumeAreHeardAcceptedAndKeptAfterARestart)
{
    testsupport::WaveCapture capture; // inherited by the program
    programtest::ProgramCopy folder(programtest::StartIni(""), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    const std::string arguments = "-windowed -width:320 -height:240 -constantframetime:0.05";

    std::vector<uint32_t> boundCell, unboundCell;
    size_t beforeMove = 0, afterMove = 0;
    unsigned channels = 2;
    {
        RunningCopy copy(player, arguments);
        ASSERT_TRUE(copy.WaitUntilRunning());
        ScreenPlayer screen(player);
        ASSERT_TRUE(screen.ok()) << "the X server has no test extension";
        ASSERT_TRUE(screen.FindWindow(copy));
        OptionsAtHand options(screen, copy);
        ASSERT_TRUE(options.Open()) << "OPTIONS opens the options screen";

        // VIDEO/AUDIO: the music volume's knob dragged a third of the way
        // down while the main menu's theme plays.
        screen.ClickAt(TabX(kVideoAudioTab), kTabY);
        Knob knob;
        ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return (knob = MusicKnob(screen.Grab())).x > 0; }))
            << "a click low on the VIDEO/AUDIO tab shows its page";
        const Shot audio = screen.Grab();
        // The writer's frames are counted in the recording's channels, read
        // from the file once it is closed: stereo until then.
        beforeMove = RecordedFrames(capture, channels);
        screen.DragFrom(audio.UnitsX(float(knob.x)), audio.UnitsY(float(knob.y)),
                        -0.3f * float(knob.grooveRight - knob.grooveLeft) * 100.0f / float(audio.width));
        ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return MusicKnob(screen.Grab()).x < knob.x - 2; }))
            << "the knob follows the drag";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        afterMove = RecordedFrames(capture, channels);

        // CONTROL: the table's last command of its first group selected by a
        // click, waiting for a key after a second one, and bound to Y, a key no command has.
        const std::pair<int, int> row = options.ControlPageRow();
        ASSERT_GT(row.second, 0) << "a click low on the CONTROL tab shows the key table";
        Shot shot = screen.Grab();
        const std::pair<int, int> columns = FirstKeyColumns(shot, row.first + 1);
        const int cellLeft = columns.first, cellRight = columns.second;
        ASSERT_GT(cellRight, cellLeft + 4) << "the table's column lines";
        unboundCell = shot.Area(cellLeft, row.first, cellRight, row.second);
        const float rowY = shot.UnitsY(float(row.first + row.second) * 0.5f);
        screen.ClickAt(kNameColumnX, rowY);
        std::pair<int, int> selected{0, 0};
        ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return (selected = SelectedRow(screen.Grab())).second > 0; }))
            << "the click selects the row";
        EXPECT_LE(std::abs(selected.first - row.first), 1) << "the row looked for";
        const auto cell = [&] {
            const Shot now = screen.Grab();
            return now.Area(cellLeft, selected.first, cellRight, selected.second);
        };
        const std::vector<uint32_t> selectedCell = cell();
        screen.ClickAt(kNameColumnX, shot.UnitsY(float(selected.first + selected.second) * 0.5f));
        ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return cell() != selectedCell; })) << "the prompt shows";
        const std::vector<uint32_t> prompt = cell();
        screen.x().Tap("y");
        ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return cell() != prompt; })) << "the key is taken";
        // The row above is selected instead, so that the rebound row shows
        // as any other.
        screen.ClickAt(kNameColumnX, rowY - kKeyRowHeight);
        ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return SelectedRow(screen.Grab()).second <= row.first + 1; }));
        boundCell = screen.Grab().Area(cellLeft, row.first, cellRight, row.second);
        EXPECT_NE(boundCell, unboundCell) << "the first key cell shows another key";

        EXPECT_TRUE(options.Leaves(kAcceptX)) << "ACCEPT leaves";
        options.ClickMainMenu(kQuitButton);
        EXPECT_EQ(copy.End(), 0) << "QUIT ends the program";
    }

    // The binding and the volume are in the profile's files.
    const std::string input = LastWrittenUserFile(player, "settings_input.xml");
    const std::string binding = SavedBinding(input, "IUK_NAVAL_DOWN_ENGINE_POWER");
    EXPECT_NE(binding.find("IK_Y"), std::string::npos) << input;
    EXPECT_NE(binding.find("IK_S"), std::string::npos) << "the old first key moves second: " << binding;
    EXPECT_EQ(binding.find("IK_DOWN"), std::string::npos) << "the old second key goes: " << binding;
    EXPECT_EQ(input.find("IK_Y"), input.rfind("IK_Y")) << "Y is bound once";
    const std::string profile = LastWrittenUserFile(player, "userinfo.xml");
    const size_t at = profile.find("fMusicVolume val=\"");
    ASSERT_NE(at, std::string::npos) << profile;
    const float music = float(std::atof(profile.c_str() + at + 18));
    EXPECT_GT(music, 0.05f);
    EXPECT_LT(music, kStoredMusic - 0.05f) << "the drag lowered the music";

    // The theme was heard at the stored volume before the drag and at the
    // new one after it.
    ASSERT_TRUE(capture.read());
    ASSERT_EQ(capture.channels(), channels);
    const size_t span = capture.rate() * 3 / 2;
    ASSERT_GT(beforeMove, span);
    ASSERT_GT(capture.samples().size() / channels, afterMove + span) << "the recording goes on after the drag";
    const double before = ThemeLevel(capture, beforeMove - span, span);
    const double after = ThemeLevel(capture, afterMove, span);
    EXPECT_GT(before, 100.0) << "the main menu's theme is heard";
    const double expected = HeardAmplitude(music) / HeardAmplitude(kStoredMusic);
    EXPECT_NEAR(after / before, expected, 0.15 * expected)
        << "heard at the new volume " << music << ": " << before << " then " << after;

    // Started again: the key table shows the new key, and BACK leaves.
    {
        RunningCopy copy(player, arguments);
        ASSERT_TRUE(copy.WaitUntilRunning()) << "a copy started afresh";
        ScreenPlayer screen(player);
        ASSERT_TRUE(screen.FindWindow(copy));
        OptionsAtHand options(screen, copy);
        ASSERT_TRUE(options.Open());
        const std::pair<int, int> row = options.ControlPageRow();
        ASSERT_GT(row.second, 0);
        const Shot shot = screen.Grab();
        const auto [cellLeft, cellRight] = FirstKeyColumns(shot, row.first + 1);
        EXPECT_EQ(shot.Area(cellLeft, row.first, cellRight, row.second), boundCell)
            << "the key table shows the key bound before the restart";
        EXPECT_TRUE(options.Leaves(kBackX)) << "BACK leaves";
        options.ClickMainMenu(kQuitButton);
        EXPECT_EQ(copy.End(), 0);
    }
    EXPECT_EQ(player.Log().find("CRASHED"), std::string::npos) << player.Log();
}

} // namespace
