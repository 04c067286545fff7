#pragma once
// The real program played at its screen: the menus' pointer moved and
// clicked by a real mouse (the X server's test extension), as a player moves
// it, and the window's pixels read back to see which page stands.
#include "ProgramFixture.h"
#include "XPlayer.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace programtest {

// The profile these tests play with: the default rules, and the menus'
// pointer travelling four times as far per pixel as at the default, so that
// a window of 320 x 240 holds a stroke across the whole screen.
inline const char* const kQuickPointerProfile =
    "<?xml version=\"1.0\"?>\n<root>\n\t<profileGUID>DEFAULT</profileGUID>\n\t<userOptions>\n"
    "\t\t<dwComplexity val=\"11\" />\n\t\t<dwAiComplexity val=\"1\" />\n\t\t<fMasterVolume val=\"1\" />\n"
    "\t\t<fMusicVolume val=\"0.6\" />\n\t\t<fVoiceVolume val=\"0.8\" />\n\t\t<fEffectsVolume val=\"1\" />\n"
    "\t\t<bKilometers val=\"1\" />\n\t\t<fSensitivity val=\"1\" />\n\t</userOptions>\n</root>\n";

// Screen units (of the menus' 100 x 100) per pixel of mouse travel with that
// profile: the input system's 0.0008 per pixel, times the menus' 200, times
// 4 to the sensitivity.
constexpr float kGuiUnitsPerPixel = 0.0008f * 200.0f * 4.0f;

class ScreenPlayer {
public:
    explicit ScreenPlayer(const Player& player) : m_x(player.DisplayName()) {}

    bool ok() const { return m_x.ok(); }
    // Waits for the program's window (with the copy's patience).
    bool FindWindow(RunningCopy& copy) {
        if (!copy.WaitFor([this] { return m_x.FindProgramWindow(m_window) && m_window.width >= 8; },
                          "the program's window"))
            return false;
        m_x.Focus(m_window);
        return true;
    }

    // How many of the window's pixels match now.
    template <typename Match> int CountWhere(Match match) const {
        int n = 0;
        for (const uint32_t pixel : m_x.Capture(m_window))
            n += match(pixel) ? 1 : 0;
        return n;
    }
    int Count(uint32_t rgb) const {
        return CountWhere([rgb](uint32_t pixel) { return pixel == rgb; });
    }
    // Waits until the condition holds of the screen; false (saying what it
    // waited for) when the copy ended or a minute went by first.
    template <typename Condition>
    bool WaitForScreen(RunningCopy& copy, Condition condition, std::string_view what = "a picture on the screen",
                       std::source_location where = std::source_location::current()) {
        return copy.WaitWithin(std::chrono::minutes(1), condition, what, where);
    }
    // Waits until at least `least` pixels have the colour.
    bool WaitForColour(RunningCopy& copy, uint32_t rgb, int least,
                       std::source_location where = std::source_location::current()) {
        char what[64];
        std::snprintf(what, sizeof(what), "%d pixels of colour %06X", least, static_cast<unsigned>(rgb));
        return WaitForScreen(copy, [&] { return Count(rgb) >= least; }, what, where);
    }

    // The pointer knows only how far the mouse travels: a stroke from the
    // window's far corner to its near one pins it at the top left, whence
    // the travel to the point is known.
    void PointAt(float x, float y) {
        for (int i = 0; i < 2; ++i) {
            m_x.MoveTo(m_window.x + m_window.width - 1, m_window.y + m_window.height - 1);
            m_x.MoveTo(m_window.x, m_window.y);
        }
        m_x.MoveTo(m_window.x + Pixels(x), m_window.y + Pixels(y));
    }
    void ClickAt(float x, float y) {
        PointAt(x, y);
        m_x.Click(1);
    }
    // Presses the left button at the point, drags the pointer `dx` units to
    // the right (left when negative) and lets go there.
    void DragFrom(float x, float y, float dx) {
        PointAt(x, y);
        m_x.Press(1);
        m_x.MoveTo(m_window.x + Pixels(x) + Pixels(dx), m_window.y + Pixels(y));
        m_x.Release(1);
    }

    // The window's pixels now, and where the GUI's units (the screen is 100
    // by 100 of them) fall on them.
    struct Shot {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        uint32_t At(int x, int y) const {
            return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0u;
        }
        int PixelX(float units) const { return static_cast<int>(units * float(width) / 100.0f); }
        int PixelY(float units) const { return static_cast<int>(units * float(height) / 100.0f); }
        // The units at a pixel's middle.
        float UnitsX(float pixel) const { return (pixel + 0.5f) * 100.0f / float(width); }
        float UnitsY(float pixel) const { return (pixel + 0.5f) * 100.0f / float(height); }
        // The pixels of a rectangle, row by row.
        std::vector<uint32_t> Area(int x0, int y0, int x1, int y1) const {
            std::vector<uint32_t> area;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    area.push_back(At(x, y));
            return area;
        }
    };
    Shot Grab() const { return {m_window.width, m_window.height, m_x.Capture(m_window)}; }
    testsupport::XPlayer& x() { return m_x; }

private:
    static int Pixels(float units) { return static_cast<int>(std::lround(units / kGuiUnitsPerPixel)); }

    testsupport::XPlayer m_x;
    testsupport::WindowRect m_window;
};

// The pixels of a rectangle of screen units (the screen is 100 by 100) of a
// picture that match.
template <typename Match>
int CountIn(const ScreenPlayer::Shot& shot, float left, float top, float right, float bottom, Match&& match) {
    int n = 0;
    for (int y = shot.PixelY(top); y < shot.PixelY(bottom); ++y)
        for (int x = shot.PixelX(left); x < shot.PixelX(right); ++x)
            n += match(shot.At(x, y)) ? 1 : 0;
    return n;
}

// The same of the window's picture now.
template <typename Match>
int CountIn(const ScreenPlayer& screen, float left, float top, float right, float bottom, Match&& match) {
    return CountIn(screen.Grab(), left, top, right, bottom, match);
}

// Within a few steps of a flat colour of the HUD's pictures.
inline bool NearColour(uint32_t rgb, uint32_t want, int tolerance = 8) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(rgb >> shift & 0xFF) - int(want >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace programtest
