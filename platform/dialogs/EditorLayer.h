#pragma once
// The in-game editor windows: Dear ImGui windows drawn over the running
// game's window with a context and GL state of their own, each hosting a tree
// of editor windows (Wnd). The layer turns ImGui's input into the windows'
// messages (mouse to the window under it or the one holding the capture,
// keys and characters to the focused one), keeps the desktop in step (screen
// size, Shift and Ctrl, cursor confinement) and draws what the windows paint.
// Without a GL context it runs headless: everything but the drawing.
#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/DrawList.h"
#include "platform/dialogs/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ImGuiContext;
struct SDL_Window;

namespace dialogs {

class Wnd;

class EditorLayer {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kFontSize = 15.0f;
    // The wheel's turn of one notch.
    static constexpr int kWheelNotch = 120;

    EditorLayer() = default;
    ~EditorLayer();
    EditorLayer(const EditorLayer&) = delete;
    EditorLayer& operator=(const EditorLayer&) = delete;

    // With a window and its current GL context the layer draws into it;
    // with neither it runs headless. Registers itself as the desktop's menu,
    // colour dialog, warp and confinement handler.
    bool Start(SDL_Window* pWindow, bool bDraw, int width, int height);
    void Stop();
    bool IsStarted() const noexcept { return m_pContext != nullptr; }
    void Resize(int width, int height);

    // A top-level editor window at a screen place; its client area is the
    // root window's size. The layer does not own it.
    void AddWindow(const std::string& title, Wnd& root, Point place);
    // A window in a style of its own: a resizable one takes its root's size
    // as its client area until a person drags its border, and its root
    // follows the client area from then on; a closable one hides its root
    // when closed, and is not drawn while its root is hidden.
    void AddWindow(const TopLevelStyle& style, Wnd& root, Point place);
    void RemoveWindow(const Wnd& root);
    bool HasWindows() const noexcept { return !m_windows.empty(); }

    // A message of the game's window (mouse, keys, typed 8-bit characters,
    // size): true when an editor window holds the mouse or the keys, so the
    // game must not see it.
    bool HandleMessage(unsigned uMsg, uintptr_t wParam, intptr_t lParam);
    bool WantsMouse() const noexcept { return m_bWantsMouse; }
    bool WantsKeyboard() const noexcept;

    // Input in layer pixels, as a person gives it (tests use these).
    void QueueMousePos(Point p);
    void QueueMouseButton(int button, bool bDown);
    // A turn of the wheel: 120 a notch, away from the person positive.
    void QueueMouseWheel(int nDelta);
    void QueueKey(int vk, bool bDown);
    void QueueChar(unsigned ch);

    // One frame: input to the windows, their painting, ImGui's drawing.
    void Frame(float elapsed);

    // The host's part of a modal loop: waiting for input and handing it on
    // (false once the program is to close), and showing a drawn frame.
    struct ModalPump {
        std::function<bool()> waitForInput;
        std::function<void()> present;
    };
    // With a pump, modal windows and awaited prompts run in frames of their
    // own (even from inside a frame) over the picture the screen held when
    // they opened, and only the modal window takes the mouse; without one
    // they end at once, unanswered.
    void SetModalPump(ModalPump pump) { m_pump = std::move(pump); }
    bool IsModal() const noexcept { return m_nModalDepth > 0; }
    // What the windows painted in the last frame.
    const DrawList& Painted() const noexcept { return m_painted; }
    // Where a window's client area lay in the last frame (layer pixels).
    Rect ClientArea(const Wnd& root) const;

private:
    struct Window {
        TopLevelStyle style;
        Wnd* root = nullptr;
        Point place;
        Rect client;
        bool hovered = false;
        Point lastSize{-1, -1};
    };
    class ContextScope;
    class Backdrop;

    void InstallHandlers();
    void DrawWindow(Window& window);
    void DrawSizedWindow(Window& window);
    void ShowTopLevel(Wnd& root, const TopLevelStyle* pStyle);
    const char* WindowName(const Window& window);
    void Dispatch(Window* pHovered);
    void DispatchKeys();
    void DrawMenu();
    void DrawColorDialog();
    // The message boxes and the file chooser the desktop asks for.
    void InstallPromptHandlers();
    void DrawMessageBox();
    void DrawFileChooser();
    void Replay(size_t first);
    void RunModal(Wnd& root, const TopLevelStyle& style, const std::function<bool()>& ended);
    void WaitModal(const std::function<bool()>& ended);
    void SuspendFrame();
    void ResumeFrame();
    const char* Utf8(const std::string& text);

    struct QueuedInput {
        enum class Kind { Button, Key, Char } kind;
        int code;
        bool down;
    };
    static constexpr int kMouseButtons = 5;
    static constexpr int kKeys = 512;
    void ApplyQueuedInput();

    ImGuiContext* m_pContext = nullptr;
    std::vector<QueuedInput> m_input;
    std::array<bool, kMouseButtons> m_buttonsChanged{};
    std::array<bool, kKeys> m_keysChanged{};
    SDL_Window* m_pWindow = nullptr;
    bool m_bDraw = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<Window> m_windows;
    DrawList m_painted;
    Point m_lastCursor{-1, -1};
    bool m_bWantsMouse = false;
    // An ImGui text field of the layer's own (the file chooser's path) has
    // the keyboard: keys go to it, not to the game.
    bool m_bWantsText = false;

    std::vector<MenuItem> m_menu;
    Point m_menuPlace;
    Desktop::MenuAnswer m_menuAnswer;
    bool m_bMenuPending = false;
    Desktop::ColorAnswer m_colorAnswer;
    float m_color[3] = {};
    bool m_bColorOpen = false;
    struct PendingMessage {
        std::string text;
        std::string caption;
        Desktop::Buttons buttons = Desktop::Buttons::Ok;
        Desktop::MessageAnswer answer;
    };
    std::vector<PendingMessage> m_messages;
    FileRequest m_fileRequest;
    Desktop::FileAnswer m_fileAnswer;
    std::vector<char> m_filePath;
    std::string m_utf8;

    ModalPump m_pump;
    int m_nModalDepth = 0;
    bool m_bInFrame = false;
    // The window that alone takes the mouse while a modal loop runs.
    Wnd* m_pModalRoot = nullptr;
};

} // namespace dialogs
