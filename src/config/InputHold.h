#pragma once
// The keys and the mouse taken by windows drawn over the game (the in-game
// editors): while they are held, the devices' presses and the mouse's
// movement do not reach the game's bindings; releases of what was down
// before still do, so nothing stays held down in the game.
#include <atomic>

class InputHold {
public:
    static void SetKeyboardHeld(bool bHeld) noexcept { s_bKeyboard.store(bHeld, std::memory_order_relaxed); }
    static bool IsKeyboardHeld() noexcept { return s_bKeyboard.load(std::memory_order_relaxed); }
    static void SetMouseHeld(bool bHeld) noexcept { s_bMouse.store(bHeld, std::memory_order_relaxed); }
    static bool IsMouseHeld() noexcept { return s_bMouse.load(std::memory_order_relaxed); }

private:
    static std::atomic<bool> s_bKeyboard;
    static std::atomic<bool> s_bMouse;
};
