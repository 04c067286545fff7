/*
 * Gives the editor windows an ImGui context of their own and connects it to the game's window and
 * to the Desktop. Start creates the context and hangs the layer's callbacks on the Desktop
 * singleton; Stop takes them off before the context goes. Messages enter through HandleMessage:
 * pointer and wheel are written into ImGui's io at once, while buttons, keys and characters wait
 * in m_input until ApplyQueuedInput feeds them in for a frame. Its answers rest partly on
 * m_bWantsMouse and m_bWantsText, which hold what the last frame found.
 */
#include "platform/dialogs/EditorLayer.h"
#include "platform/dialogs/EditorLayerContextScope.h"

#include "platform/dialogs/Image.h"
#include "platform/dialogs/Wnd.h"
#include "platform/os/TextCodec.h"
#include "platform/window/Messages.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <filesystem>

namespace dialogs {

EditorLayer::~EditorLayer() { Stop(); }

// A call on a started layer returns true and changes nothing, not even the size. If the OpenGL
// backend fails to start, the layer still starts, but headless.
bool EditorLayer::Start(SDL_Window* pWindow, bool bDraw, int width, int height) {
    if (m_pContext)
        return true;
    // The context current before is put back at the end, so another user of ImGui in the program
    // does not find itself drawing into this one.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_pContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_pContext);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // ImGui's own text fields (the file chooser's path) edit with the keys
    // the window sends by their virtual-key codes.
    const std::pair<ImGuiKey_, int> keys[] = {
        {ImGuiKey_Tab, vk::kTab},       {ImGuiKey_LeftArrow, vk::kLeft}, {ImGuiKey_RightArrow, vk::kRight},
        {ImGuiKey_UpArrow, vk::kUp},    {ImGuiKey_DownArrow, vk::kDown}, {ImGuiKey_Home, vk::kHome},
        {ImGuiKey_End, vk::kEnd},       {ImGuiKey_Delete, vk::kDelete},  {ImGuiKey_Backspace, vk::kBack},
        {ImGuiKey_Enter, vk::kReturn},  {ImGuiKey_Escape, vk::kEscape}};
    // KeyMap holds indices into KeysDown, which ApplyQueuedInput fills by virtual-key code, so the
    // codes themselves are the indices.
    for (const auto& [key, code] : keys)
        io.KeyMap[key] = code;
    std::error_code error;
    ImFont* font = nullptr;
    // The check comes first because AddFontFromFileTTF asserts on a missing file. The Cyrillic
    // range is needed for captions and texts that Utf8 converts from code page 1251.
    if (std::filesystem::exists(kFontPath, error))
        font = io.Fonts->AddFontFromFileTTF(kFontPath, kFontSize, nullptr, io.Fonts->GetGlyphRangesCyrillic());
    if (!font)
        io.Fonts->AddFontDefault();
    ImGui::StyleColorsClassic();
    m_pWindow = pWindow;
    // m_bDraw ends up true only if the backend was really initialised, so Stop can rely on it to
    // decide on the shutdown.
    m_bDraw = bDraw && ImGui_ImplOpenGL3_Init("#version 330 core");
    // NewFrame requires a built font atlas. With no backend to ask for it, fetching the pixels
    // builds it; the pixels themselves are not used.
    if (!m_bDraw) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ImGui::SetCurrentContext(previous);
    Resize(width, height);
    InstallHandlers();
    return true;
}

// May be called repeatedly, and the destructor calls it too. The input is cleared before the
// context check because buttons and keys can be queued without a context. Answers still pending
// are dropped uncalled.
void EditorLayer::Stop() {
    m_input.clear();
    if (!m_pContext)
        return;
    Desktop& desktop = Desktop::Instance();
    // The handlers capture this, so they must be gone before the layer is.
    desktop.SetMenuHandler({});
    desktop.SetColorHandler({});
    desktop.SetMessageHandler({});
    desktop.SetFileHandler({});
    desktop.SetWarpHandler({});
    desktop.SetClipHandler({});
    desktop.SetTopLevelHandler({});
    desktop.SetModalHandler({});
    desktop.SetWaitHandler({});
    {
        // The backend shuts down on the current context, so this comes before DestroyContext; the
        // inner block restores the former context first.
        ContextScope scope(m_pContext);
        if (m_bDraw)
            ImGui_ImplOpenGL3_Shutdown();
    }
    ImGui::DestroyContext(m_pContext);
    m_pContext = nullptr;
    m_windows.clear();
    m_menuAnswer = {};
    m_colorAnswer = {};
    m_messages.clear();
    m_fileAnswer = {};
}

void EditorLayer::Resize(int width, int height) {
    // A minimised window may report 0 by 0, which becomes 1 by 1 here. Frame passes the size on to
    // ImGui.
    m_nWidth = std::max(width, 1);
    m_nHeight = std::max(height, 1);
    Desktop::Instance().SetScreenSize(m_nWidth, m_nHeight);
}

void EditorLayer::InstallHandlers() {
    Desktop& desktop = Desktop::Instance();
    desktop.SetMenuHandler([this](const std::vector<MenuItem>& items, Point screen, Desktop::MenuAnswer answer) {
        // An older menu still waiting is answered with 0, the same value DrawMenu gives for a
        // dismissed one. The popup itself can only be opened inside a frame, so the request is
        // just stored.
        if (m_menuAnswer)
            m_menuAnswer(0);
        m_menu = items;
        m_menuPlace = screen;
        m_menuAnswer = std::move(answer);
        m_bMenuPending = true;
    });
    desktop.SetColorHandler([this](ColorRef initial, Desktop::ColorAnswer onOk) {
        m_color[0] = RedOf(initial) / 255.0f;
        m_color[1] = GreenOf(initial) / 255.0f;
        m_color[2] = BlueOf(initial) / 255.0f;
        m_colorAnswer = std::move(onOk);
        m_bColorOpen = true;
    });
    InstallPromptHandlers();
    desktop.SetWarpHandler([this](Point p) {
        if (m_pWindow)
            SDL_WarpMouseInWindow(m_pWindow, p.x, p.y);
        // Dispatch compares the cursor with m_lastCursor, so a warp made between frames is not
        // sent on as a mouse movement. ImGui's position is set as well, so the next frame does not
        // start from the old place.
        m_lastCursor = p;
        if (m_pContext) {
            ContextScope scope(m_pContext);
            ImGui::GetIO().MousePos = ImVec2(static_cast<float>(p.x), static_cast<float>(p.y));
        }
    });
    desktop.SetTopLevelHandler([this](Wnd& root, const TopLevelStyle* pStyle) { ShowTopLevel(root, pStyle); });
    desktop.SetModalHandler([this](Wnd& root, const TopLevelStyle& style, const std::function<bool()>& ended) {
        RunModal(root, style, ended);
    });
    desktop.SetWaitHandler([this](const std::function<bool()>& ended) { WaitModal(ended); });
    desktop.SetClipHandler([this](const Rect* pRect) {
        if (!m_pWindow)
            return;
        if (pRect) {
            // SDL wants a width and height, not the far corner: 10, 20, 110, 70 becomes 10, 20,
            // 100, 50. A null rectangle lifts the confinement.
            const SDL_Rect rect{pRect->left, pRect->top, pRect->Width(), pRect->Height()};
            SDL_SetWindowMouseRect(m_pWindow, &rect);
        } else {
            SDL_SetWindowMouseRect(m_pWindow, nullptr);
        }
    });
}

void EditorLayer::AddWindow(const std::string& title, Wnd& root, Point place) {
    TopLevelStyle style;
    style.title = title;
    AddWindow(style, root, place);
}

void EditorLayer::AddWindow(const TopLevelStyle& style, Wnd& root, Point place) {
    // Keeps one entry per root: adding a root again replaces its entry, which moves to the end of
    // the list. The entry holds a plain pointer, so a root must be removed before it is destroyed.
    RemoveWindow(root);
    Window window;
    window.style = style;
    window.root = &root;
    window.place = place;
    m_windows.push_back(std::move(window));
}

// A null style takes the window away without touching the root's own visibility. A root already
// listed keeps its place and only changes style; a new one starts at its own top left corner.
void EditorLayer::ShowTopLevel(Wnd& root, const TopLevelStyle* pStyle) {
    if (!pStyle) {
        RemoveWindow(root);
        return;
    }
    root.ShowWindow(true);
    for (Window& window : m_windows)
        if (window.root == &root) {
            window.style = *pStyle;
            return;
        }
    const Rect& rect = root.GetWindowRect();
    AddWindow(*pStyle, root, {rect.left, rect.top});
}

void EditorLayer::RemoveWindow(const Wnd& root) {
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(), [&](const Window& w) { return w.root == &root; }),
                    m_windows.end());
}

Rect EditorLayer::ClientArea(const Wnd& root) const {
    for (const Window& w : m_windows)
        if (w.root == &root)
            return w.client;
    return {};
}

// The focus counts only if it, or one of its parents, is the root of a listed and visible window.
// Otherwise the keys are wanted just for an open colour dialog or a text field of ImGui.
bool EditorLayer::WantsKeyboard() const noexcept {
    if (m_bWantsText)
        return true;
    const Wnd* focus = Desktop::Instance().GetFocus();
    if (!focus)
        return m_bColorOpen;
    // A window closed with the focus inside gives the keys back.
    for (const Window& w : m_windows)
        for (const Wnd* p = focus; p; p = p->GetParent())
            if (p == w.root)
                return w.root->IsVisible() || m_bColorOpen;
    return m_bColorOpen;
}

// Not queued: the last position before a frame is the one it sees, also for the presses it takes.
// The context must exist.
void EditorLayer::QueueMousePos(Point p) {
    ContextScope scope(m_pContext);
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

void EditorLayer::QueueMouseButton(int button, bool bDown) {
    // The number later indexes io.MouseDown and m_buttonsChanged with no further check.
    if (button < 0 || button >= kMouseButtons)
        return;
    m_input.push_back({QueuedInput::Kind::Button, button, bDown});
}

void EditorLayer::QueueMouseWheel(int nDelta) {
    ContextScope scope(m_pContext);
    // Turns add up until the frame: two of 60 make one notch, 1.0.
    ImGui::GetIO().MouseWheel += static_cast<float>(nDelta) / kWheelNotch;
}

void EditorLayer::QueueKey(int vk, bool bDown) {
    if (vk <= 0 || vk >= kKeys)
        return;
    m_input.push_back({QueuedInput::Kind::Key, vk, bDown});
}

void EditorLayer::QueueChar(unsigned ch) { m_input.push_back({QueuedInput::Kind::Char, static_cast<int>(ch), true}); }

// ImGui sees a button or key in the state it has when a frame starts: a
// press and its release given between two frames would never be seen, so
// each frame takes the queued input in order up to a second change of the
// same button or key, which waits for the next frame with what follows it.
// A frame hands on its keys before its characters: a key typed after a
// character waits for the next frame too.
void EditorLayer::ApplyQueuedInput() {
    ImGuiIO& io = ImGui::GetIO();
    m_buttonsChanged.fill(false);
    m_keysChanged.fill(false);
    bool typed = false;
    size_t applied = 0;
    for (; applied < m_input.size(); ++applied) {
        const QueuedInput& in = m_input[applied];
        if (in.kind == QueuedInput::Kind::Char) {
            io.AddInputCharacter(static_cast<unsigned>(in.code));
            typed = true;
            continue;
        }
        const bool button = in.kind == QueuedInput::Kind::Button;
        bool& changed = button ? m_buttonsChanged[static_cast<size_t>(in.code)] : m_keysChanged[static_cast<size_t>(in.code)];
        // With A down, A up, B down queued, one frame takes A down and stops; the next takes A up
        // and B down. Stopping instead of skipping keeps the order. Button changes may still
        // follow a character.
        if (changed || (typed && !button))
            break;
        changed = true;
        if (button) {
            io.MouseDown[in.code] = in.down;
            continue;
        }
        io.KeysDown[in.code] = in.down;
        if (in.code == vk::kShift)
            io.KeyShift = in.down;
        else if (in.code == vk::kControl)
            io.KeyCtrl = in.down;
    }
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(applied));
}

bool EditorLayer::HandleMessage(unsigned uMsg, uintptr_t wParam, intptr_t lParam) {
    if (!m_pContext)
        return false;
    // The halves are signed, since a captured pointer can lie left of or above the window: a low
    // word of 0xFFFB is -5. For WM_SIZE the same halves are width and height.
    const Point p{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
    switch (uMsg) {
    case dxut::WM_MOUSEMOVE:
        QueueMousePos(p);
        return m_bWantsMouse;
    case dxut::WM_LBUTTONDOWN:
    case dxut::WM_LBUTTONUP:
    case dxut::WM_RBUTTONDOWN:
    case dxut::WM_RBUTTONUP:
    case dxut::WM_MBUTTONDOWN:
    case dxut::WM_MBUTTONUP: {
        const bool down = uMsg == dxut::WM_LBUTTONDOWN || uMsg == dxut::WM_RBUTTONDOWN || uMsg == dxut::WM_MBUTTONDOWN;
        // Relies on the left button's codes being the lowest and the middle's the highest; the
        // results are ImGui's indices for left, right and middle.
        const int button = uMsg <= dxut::WM_LBUTTONUP ? 0 : uMsg <= dxut::WM_RBUTTONUP ? 1 : 2;
        QueueMousePos(p);
        // A release always reaches the layer, so no button stays held in it.
        if (!down || m_bWantsMouse)
            QueueMouseButton(button, down);
        return m_bWantsMouse;
    }
    case dxut::WM_MOUSEWHEEL:
        // The turn comes in the high word; the wheel serves the window under the cursor.
        if (m_bWantsMouse)
            QueueMouseWheel(static_cast<int16_t>((wParam >> 16) & 0xFFFF));
        return m_bWantsMouse;
    case dxut::WM_KEYDOWN:
    case dxut::WM_KEYUP:
    case dxut::WM_SYSKEYDOWN:
    case dxut::WM_SYSKEYUP: {
        const bool down = uMsg == dxut::WM_KEYDOWN || uMsg == dxut::WM_SYSKEYDOWN;
        const int key = static_cast<int>(wParam & 0x1FF);
        // Shift and Ctrl go to the layer and to the game alike, so both know their state whoever
        // has the keyboard.
        if (key == vk::kShift || key == vk::kControl) {
            QueueKey(key, down);
            return false;
        }
        const bool wanted = WantsKeyboard();
        // A release is queued even when the keys are not wanted, so a key pressed earlier in a
        // window does not stay down.
        if (!down || wanted)
            QueueKey(key, down);
        return wanted;
    }
    case dxut::WM_CHAR: {
        if (!WantsKeyboard())
            return false;
        // Backspace and Enter reach the focused window with their keys.
        const unsigned ch = static_cast<unsigned>(wParam & 0xFF);
        if (ch >= 32)
            QueueChar(ch);
        return true;
    }
    case dxut::WM_SIZE:
        Resize(p.x, p.y);
        return false;
    default:
        return false;
    }
}

// The caption as shown, with the root's address after "##": windows of the
// same caption stay apart.
const char* EditorLayer::WindowName(const Window& window) {
    // Copied into a string of its own, because Utf8 may return the buffer of m_utf8, which is
    // overwritten below.
    std::string name = Utf8(window.style.title);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "##%p", static_cast<const void*>(window.root));
    m_utf8 = name + suffix;
    return m_utf8.c_str();
}

// Plain ASCII comes back as the caller's own buffer, anything else in m_utf8. Such a result lasts
// only until the next call of Utf8 or WindowName, so two must not be held at once.
const char* EditorLayer::Utf8(const std::string& text) {
    if (!os::TextCodec::HasHighBytes(text))
        return text.c_str();
    m_utf8 = os::TextCodec::Cp1251ToUtf8(text);
    return m_utf8.c_str();
}

} // namespace dialogs
