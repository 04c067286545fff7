#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Xlib's display, kept out of the tests that include this.
struct _XDisplay;

namespace testsupport {

// Where a window stands on its screen, in pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    unsigned long id = 0; // the X window
};

// A player at an X server: a hand on its pointer and keyboard (events made
// through the server's test extension reach a program as a real mouse and
// keyboard do) and an eye on its screen. Each step of the hand waits a
// little, so that a program drawing slowly sees every press and release in
// frames of their own.
class XPlayer {
public:
    explicit XPlayer(const std::string& display);
    ~XPlayer();
    XPlayer(const XPlayer&) = delete;
    XPlayer& operator=(const XPlayer&) = delete;

    // False when the server could not be reached or has no test extension.
    bool ok() const { return m_display != nullptr; }

    // The largest mapped window on the screen: the program's, on a server of
    // its own. False when none is mapped yet.
    bool FindProgramWindow(WindowRect& rect) const;

    // The screen's pixels under the rectangle, row by row, as 0xRRGGBB;
    // empty when they cannot be read.
    std::vector<uint32_t> Capture(const WindowRect& rect) const;

    // Hands the window the keyboard focus, as a window manager does with the
    // window a player clicks or a program maps: the server alone sends keys
    // to the window under the pointer, which a program does not count as
    // having the focus.
    void Focus(const WindowRect& rect);

    void MoveTo(int x, int y);
    void Press(int button);
    void Release(int button);
    void Click(int button = 1);
    // A key by its X name ("Return", "F5", "a").
    void Tap(const std::string& keyName);
    // The same key held down until KeyUp.
    void KeyDown(const std::string& keyName);
    void KeyUp(const std::string& keyName);
    // Printable ASCII text, key by key, with Shift held for the characters
    // that need it on the server's keyboard map.
    void Type(const std::string& text);

private:
    void Settle() const;
    void FakeKey(const std::string& keyName, bool bDown);

    _XDisplay* m_display = nullptr;
};

} // namespace testsupport
