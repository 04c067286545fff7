/*
 * Checks the desktop's own state without a frame loop: how the cursor is held inside the screen
 * and a confining rectangle, and how focus and capture pass between windows.
 */
#include "EditorFixture.h"

namespace {

class DesktopTest : public EditorTest {};

TEST_F(DesktopTest, CursorStaysOnTheScreenAndInsideItsConfinement) {
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    desktop.SetScreenSize(640, 480);
    std::vector<dialogs::Point> warps;
    desktop.SetWarpHandler([&](dialogs::Point p) { warps.push_back(p); });
    // Right and bottom edges are exclusive, so the last column of a 640-pixel screen is 639.
    EXPECT_EQ((dialogs::Point{639, 0}), desktop.MoveCursor({900, -5}));
    const dialogs::Rect confine{10, 20, 30, 40};
    // Confining moves the cursor at once, from (639, 0) to the nearest point inside, (29, 20).
    desktop.ClipCursor(&confine);
    EXPECT_EQ((dialogs::Point{29, 20}), desktop.GetCursorPos());
    struct Case {
        dialogs::Point to, at;
    };
    const Case cases[] = {{{0, 0}, {10, 20}}, {{100, 100}, {29, 39}}, {{15, 25}, {15, 25}}, {{30, 40}, {29, 39}}};
    for (const Case& c : cases)
        EXPECT_EQ(c.at, desktop.MoveCursor(c.to)) << c.to.x << "," << c.to.y;
    // The position is clamped before the warp handler gets it. The single entry shows that
    // MoveCursor and ClipCursor do not call the handler.
    desktop.SetCursorPos({5, 5});
    ASSERT_EQ(1u, warps.size());
    EXPECT_EQ((dialogs::Point{10, 20}), warps[0]);
    desktop.ClipCursor(nullptr);
    EXPECT_EQ((dialogs::Point{100, 100}), desktop.MoveCursor({100, 100}));
}

TEST_F(DesktopTest, FocusMovesWithKillBeforeSetAndForgetsDestroyedWindows) {
    struct FocusWnd : dialogs::Wnd {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void OnSetFocus() override { log->push_back("set " + name); }
        void OnKillFocus() override { log->push_back("kill " + name); }
    };
    std::vector<std::string> log;
    FocusWnd a, b;
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    a.CreateWnd(&parent, {0, 0, 10, 10}, 1);
    b.CreateWnd(&parent, {10, 0, 20, 10}, 2);
    dialogs::Desktop& desktop = dialogs::Desktop::Instance();
    desktop.SetFocus(&a);
    desktop.SetFocus(&b);
    // Setting the focus to its present holder sends nothing.
    desktop.SetFocus(&b);
    EXPECT_EQ((std::vector<std::string>{"set a", "kill a", "set b"}), log);
    desktop.SetCapture(&b);
    b.DestroyWindow();
    EXPECT_EQ(nullptr, desktop.GetFocus());
    EXPECT_EQ(nullptr, desktop.GetCapture());
    EXPECT_EQ(&a, parent.WindowFromPoint({5, 5}));
    // The spot where b stood now falls through to the parent.
    EXPECT_EQ(&parent, parent.WindowFromPoint({15, 5}));
}

} // namespace
