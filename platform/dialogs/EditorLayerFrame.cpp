/*
 * Runs the layer's frame: queued input goes into ImGui, each visible root is laid out and painted
 * inside an ImGui window, and then mouse and keys are sent to the Wnd trees. Roots paint into the
 * shared list m_painted, and Replay copies each one's share into the ImGui window being built.
 * Dispatch comes after the drawing, so it works with this frame's positions, while changes made by
 * its handlers to what the roots paint show in the next frame. The menu and dialogs come last, and
 * the flags saved at the end tell HandleMessage who owns the input until the next frame.
 */
#include "platform/dialogs/EditorLayer.h"
#include "platform/dialogs/EditorLayerContextScope.h"

#include "platform/dialogs/Image.h"
#include "platform/dialogs/Wnd.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>

namespace dialogs {
namespace {

// These must stay outside the range of typing keys below, or DispatchKeys would send OnKeyDown
// twice for one press.
constexpr int kEditorKeys[] = {vk::kBack, vk::kTab, vk::kReturn, vk::kEscape, vk::kPrior, vk::kNext,  vk::kEnd,
                               vk::kHome, vk::kLeft, vk::kUp,    vk::kRight,  vk::kDown,  vk::kDelete, 0x20};
// Letters, digits, the number pad and punctuation: pressed, they mark an
// edit as typed in even before their character arrives.
constexpr int kFirstTypingKey = 0x30;
constexpr int kLastTypingKey = 0xDF;
constexpr const char* kEditorMenuId = "##editor_menu";

ImU32 Packed(ColorRef c) { return IM_COL32(RedOf(c), GreenOf(c), BlueOf(c), 255); }

ImVec2 At(int x, int y) { return ImVec2(static_cast<float>(x), static_cast<float>(y)); }

// Reads the state the frame started with, so a button pressed in this frame already shows in the
// move that Dispatch sends ahead of the press.
unsigned MouseFlags(const ImGuiIO& io) {
    unsigned flags = 0;
    flags |= io.MouseDown[0] ? mk::kLButton : 0;
    flags |= io.MouseDown[1] ? mk::kRButton : 0;
    flags |= io.MouseDown[2] ? mk::kMButton : 0;
    flags |= io.KeyShift ? mk::kShift : 0;
    flags |= io.KeyCtrl ? mk::kControl : 0;
    return flags;
}

} // namespace

void EditorLayer::Frame(float elapsed) {
    if (!m_pContext)
        return;
    ContextScope scope(m_pContext);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight));
    // ImGui asserts that the time step is above zero, so two frames at the same instant still get
    // 0.0001 s.
    io.DeltaTime = std::max(elapsed, 1e-4f);
    // Must precede NewFrame, which works out clicks and releases by comparing the button states
    // with those of the frame before.
    ApplyQueuedInput();
    if (m_bDraw)
        ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    m_bInFrame = true;
    m_painted.Clear();
    Window* hovered = nullptr;
    for (Window& window : m_windows) {
        // A hidden root keeps its entry and its place in the list, but must not stay marked as
        // hovered from an earlier frame.
        if (!window.root->IsVisible()) {
            window.hovered = false;
            continue;
        }
        if (window.style.resizable || window.style.closable)
            DrawSizedWindow(window);
        else
            DrawWindow(window);
        // While a modal loop runs, other windows are still drawn but cannot become the mouse
        // target by hovering.
        if (window.hovered && (!m_pModalRoot || window.root == m_pModalRoot))
            hovered = &window;
    }
    // Runs before the menu and dialogs, so a menu or colour dialog that a handler asks for appears
    // in this same frame.
    Dispatch(hovered);
    DrawMenu();
    DrawColorDialog();
    DrawMessageBox();
    DrawFileChooser();
    // A capture counts too, so a drag that leaves the editor window is still kept from the game.
    m_bWantsMouse = io.WantCaptureMouse || Desktop::Instance().GetCapture() != nullptr;
    m_bWantsText = io.WantTextInput;
    m_bInFrame = false;
    ImGui::Render();
    if (m_bDraw)
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void EditorLayer::DrawWindow(Window& window) {
    const Rect size = window.root->GetClientRect();
    // The place is applied only when ImGui first sees the window; after that it stays where the
    // person drags it.
    ImGui::SetNextWindowPos(At(window.place.x, window.place.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowContentSize(At(size.right, size.bottom));
    // The wheel belongs to the windows it hosts.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::PushID(window.root);
    ImGui::Begin(WindowName(window), nullptr, flags);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const Point place{static_cast<int>(origin.x), static_cast<int>(origin.y)};
    window.client = Rect{0, 0, size.right, size.bottom}.Offset(place.x, place.y);
    // The root is placed in layer pixels at the spot ImGui gave the content, so that
    // ScreenToClient and hit tests agree with the picture. It is moved only when something
    // changed.
    if (window.root->GetWindowRect() != window.client)
        window.root->MoveWindow(window.client);
    // One invisible item covers the client area, so a drag there belongs to the hosted window and
    // does not move the ImGui window. ImGui asserts on a zero size, hence at least 1.
    ImGui::InvisibleButton("##client", At(std::max(size.right, 1), std::max(size.bottom, 1)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    // Without the flag, an item held down elsewhere would make this one report no hover.
    window.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // Marks where this root's shapes begin, so Replay leaves out those of earlier windows. Replay
    // must run before End, as it draws into the current ImGui window.
    const size_t first = m_painted.Shapes().size();
    window.root->PaintTree(m_painted);
    Replay(first);
    ImGui::End();
    ImGui::PopID();
}

void EditorLayer::DrawSizedWindow(Window& window) {
    const Rect size = window.root->GetClientRect();
    const float titleHeight = ImGui::GetFrameHeight();
    ImGui::SetNextWindowPos(At(window.place.x, window.place.y), ImGuiCond_FirstUseEver);
    // The program resized the root: the window follows.
    if (size.right != window.lastSize.x || size.bottom != window.lastSize.y)
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(size.right), size.bottom + titleHeight), ImGuiCond_Always);
    if (window.style.resizable)
        ImGui::SetNextWindowSizeConstraints(At(window.style.minSize.x, window.style.minSize.y), ImVec2(1e9f, 1e9f));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
    if (!window.style.resizable)
        flags |= ImGuiWindowFlags_NoResize;
    bool open = true;
    ImGui::PushID(window.root);
    // With no padding or border the client area is all that lies below the caption, which the size
    // sum above depends on. Begin has read both values by the time they are popped.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(WindowName(window), window.style.closable ? &open : nullptr, flags);
    ImGui::PopStyleVar(2);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const int width = std::max(static_cast<int>(avail.x + 0.5f), 1);
    const int height = std::max(static_cast<int>(avail.y + 0.5f), 1);
    window.client = Rect{0, 0, width, height}.Offset(static_cast<int>(origin.x), static_cast<int>(origin.y));
    // Recorded together with the move below, so a person's resize is not mistaken for the
    // program's in the next frame.
    window.lastSize = {width, height};
    // A person resized the window (or it took its first size): the root
    // follows its client area.
    if (window.root->GetWindowRect() != window.client)
        window.root->MoveWindow(window.client);
    ImGui::InvisibleButton("##client", At(width, height),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    window.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const size_t first = m_painted.Shapes().size();
    window.root->PaintTree(m_painted);
    Replay(first);
    ImGui::End();
    ImGui::PopID();
    // Begin clears the flag when the close button is pressed. The root is only hidden, and only
    // after End, which has to match Begin; its entry stays in m_windows.
    if (!open)
        window.root->ShowWindow(false);
}

void EditorLayer::Replay(size_t first) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const auto& shapes = m_painted.Shapes();
    for (size_t i = first; i < shapes.size(); ++i) {
        const DrawList::Shape& s = shapes[i];
        const Rect& a = s.area;
        // The shape's clip is intersected with the ImGui window's, so nothing is painted outside
        // the window. Each push needs the pop below, so a case must break and not return.
        draw->PushClipRect(At(s.clip.left, s.clip.top), At(s.clip.right, s.clip.bottom), true);
        const ImU32 color = Packed(s.color);
        switch (s.kind) {
        case DrawList::Kind::Line:
            draw->AddLine(ImVec2(a.left + 0.5f, a.top + 0.5f), ImVec2(a.right + 0.5f, a.bottom + 0.5f), color);
            break;
        case DrawList::Kind::Frame:
            draw->AddRect(ImVec2(a.left + 0.5f, a.top + 0.5f), ImVec2(a.right - 0.5f, a.bottom - 0.5f), color);
            break;
        case DrawList::Kind::Fill:
            draw->AddRectFilled(At(a.left, a.top), At(a.right, a.bottom), color);
            break;
        case DrawList::Kind::Circle:
            // The radius comes from the width alone: an area from 10, 40 to 30, 60 gives centre
            // 20, 50 and radius 10.
            draw->AddCircle(ImVec2((a.left + a.right) * 0.5f, (a.top + a.bottom) * 0.5f), a.Width() * 0.5f, color);
            break;
        case DrawList::Kind::Triangle:
            // Two corners of the area serve as the first two points, and the third is stored
            // apart.
            draw->AddTriangleFilled(At(a.left, a.top), At(a.right, a.bottom), At(s.third.x, s.third.y), color);
            break;
        case DrawList::Kind::Text:
            draw->AddText(nullptr, s.fontSize, At(a.left, a.top), color, Utf8(s.text));
            break;
        case DrawList::Kind::Picture:
            // Textures need the GL context, so a headless layer skips pictures; they still stay
            // listed in m_painted.
            if (m_bDraw && s.image)
                draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(s.image->Texture())),
                               At(a.left, a.top), At(a.right, a.bottom));
            break;
        }
        draw->PopClipRect();
    }
}

void EditorLayer::Dispatch(Window* pHovered) {
    ImGuiIO& io = ImGui::GetIO();
    Desktop& desktop = Desktop::Instance();
    // Set before any handler below runs, so handlers that ask the desktop for Shift or Ctrl get
    // this frame's state.
    desktop.SetKeyDown(vk::kShift, io.KeyShift);
    desktop.SetKeyDown(vk::kControl, io.KeyCtrl);
    const Point wanted{static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y)};
    const Point cursor = desktop.MoveCursor(wanted);
    // When the desktop puts the cursor elsewhere than asked, the real pointer is brought along.
    // ImGui marks a missing position with a huge negative number, and then nothing is warped.
    if (cursor != wanted && io.MousePos.x > -1e6f)
        desktop.SetCursorPos(cursor);
    // The capture goes before the hover. The hovered entry is read only here, before the mouse
    // handlers, because they may add or remove windows and so shift the entries of m_windows.
    Wnd* target = desktop.GetCapture();
    if (!target && pHovered)
        target = pHovered->root->WindowFromPoint(pHovered->root->ScreenToClient(cursor));
    const unsigned flags = MouseFlags(io);
    if (target && cursor != m_lastCursor)
        target->OnMouseMove(target->ScreenToClient(cursor), flags);
    m_lastCursor = cursor;
    // The wheel turns the window under the cursor or the first parent that scrolls.
    const int wheel = static_cast<int>(io.MouseWheel * kWheelNotch);
    for (Wnd* w = target; w && wheel != 0; w = w->GetParent())
        if (w->OnMouseWheel(wheel))
            break;
    for (int button = 0; button < 3; ++button) {
        if (io.MouseClicked[button]) {
            if (!target) {
                // A left press outside all ImGui windows drops the focus, which gives the keys
                // back to the game; one on a caption leaves it alone.
                if (button == 0 && !io.WantCaptureMouse)
                    desktop.SetFocus(nullptr);
                continue;
            }
            const Point p = target->ScreenToClient(cursor);
            if (button == 0) {
                if (target->TakesFocus())
                    desktop.SetFocus(target);
                // Focus and capture are set before the handler, so it can change either. The
                // capture brings later moves and the release to the same window even outside its
                // area; one already held is left as it is.
                if (!desktop.GetCapture())
                    desktop.SetCapture(target);
                target->OnLButtonDown(p);
            } else if (button == 1) {
                target->OnRButtonDown(p);
            } else {
                if (!desktop.GetCapture())
                    desktop.SetCapture(target);
                target->OnMButtonDown(p);
            }
        }
        if (io.MouseReleased[button]) {
            Wnd* receiver = desktop.GetCapture() ? desktop.GetCapture() : target;
            if (receiver) {
                const Point p = receiver->ScreenToClient(cursor);
                if (button == 0)
                    receiver->OnLButtonUp(p);
                else if (button == 2)
                    receiver->OnMButtonUp(p);
            }
            // With left and middle both pressed, letting go of one keeps the capture; it ends when
            // neither is down.
            if (!io.MouseDown[0] && !io.MouseDown[2])
                desktop.ReleaseCapture();
        }
    }
    // Keys follow the mouse, so typing in the same frame as a click goes to the newly focused
    // window.
    DispatchKeys();
}

void EditorLayer::DispatchKeys() {
    if (!WantsKeyboard())
        return;
    Wnd* focus = Desktop::Instance().GetFocus();
    ImGuiIO& io = ImGui::GetIO();
    for (int key : kEditorKeys) {
        // The true asks for ImGui's key repeat, so a held key goes on sending.
        if (!focus || !ImGui::IsKeyPressed(key, true))
            continue;
        focus->OnKeyDown(key);
        // The characters the keyboard makes of these keys.
        if (key == vk::kBack || key == vk::kReturn)
            focus = Desktop::Instance().GetFocus();
        // The key's handler may have moved or cleared the focus, so the character goes to
        // whichever window has it now, or to none.
        if (focus && key == vk::kBack)
            focus->OnChar(vk::kBack);
        else if (focus && key == vk::kReturn)
            focus->OnChar('\r');
    }
    for (int key = kFirstTypingKey; key <= kLastTypingKey && focus; ++key)
        if (key != vk::kShift && key != vk::kControl && ImGui::IsKeyPressed(key, true))
            focus->OnKeyDown(key);
    for (int i = 0; i < io.InputQueueCharacters.Size && focus; ++i) {
        const unsigned ch = io.InputQueueCharacters[i];
        // The windows take 8-bit characters, so wider ones are dropped. The focus is read again
        // after each: if the first letter moves it, the second goes to the new window.
        if (ch >= 32 && ch < 256)
            focus->OnChar(ch);
        focus = Desktop::Instance().GetFocus();
    }
}

void EditorLayer::DrawMenu() {
    if (m_bMenuPending) {
        ImGui::OpenPopup(kEditorMenuId);
        m_bMenuPending = false;
    }
    if (!m_menuAnswer)
        return;
    ImGui::SetNextWindowPos(At(m_menuPlace.x, m_menuPlace.y), ImGuiCond_Appearing);
    // Here -1 means the menu is still open and 0 that it was dismissed, so a command must be above
    // 0 to be told apart from both.
    int chosen = -1;
    if (ImGui::BeginPopup(kEditorMenuId)) {
        for (const MenuItem& item : m_menu)
            if (ImGui::MenuItem(Utf8(item.text), nullptr, false, item.enabled))
                chosen = item.command;
        ImGui::EndPopup();
    } else {
        chosen = 0; // dismissed
    }
    if (chosen >= 0) {
        // The answer is taken out before the call, since it may ask for another menu; clearing
        // afterwards would wipe the new one's answer.
        Desktop::MenuAnswer answer = std::move(m_menuAnswer);
        m_menuAnswer = {};
        answer(chosen);
    }
}

void EditorLayer::DrawColorDialog() {
    if (!m_bColorOpen)
        return;
    ImGui::SetNextWindowPos(At(m_nWidth / 2 - 150, m_nHeight / 2 - 170), ImGuiCond_Appearing);
    bool open = true;
    ImGui::Begin("Colour##editor_colour", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::ColorPicker3("##picker", m_color, ImGuiColorEditFlags_DisplayRGB);
    const bool ok = ImGui::Button("OK");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    ImGui::End();
    // Cancel and the close button end the dialog without calling the answer. The state is cleared
    // first, so the answer may open the dialog again.
    if (ok || cancel || !open) {
        m_bColorOpen = false;
        Desktop::ColorAnswer answer = std::move(m_colorAnswer);
        m_colorAnswer = {};
        // Rounds to the nearest step, so a colour left alone comes back unchanged: 128 was stored
        // as about 0.502, and 0.502 * 255 + 0.5 cuts down to 128.
        auto byte = [](float f) { return static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
        if (ok && answer)
            answer(Rgb(byte(m_color[0]), byte(m_color[1]), byte(m_color[2])));
    }
}

} // namespace dialogs
