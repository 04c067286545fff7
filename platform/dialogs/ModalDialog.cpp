/*
 * Shows a form in an SDL window of its own, drawn with ImGui over OpenGL, and holds the caller in
 * Run until the form is answered. Each pass of the loop handles the waiting events, applies the
 * script's actions for that frame and draws the form. Keys, buttons, window closing and script all
 * finish through End, which records the result and raises the flag that stops the loop. Close then
 * takes everything down, and also serves the failed starts and the destructor.
 */
#include "platform/dialogs/ModalDialog.h"

#include <SDL.h>
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <filesystem>

namespace dialogs {
namespace {

// The longest an idle loop waits for an event before it draws again, about 20 frames a second.
constexpr int kIdleWaitMs = 50;

// PCI vendor ids by the driver's vendor text.
uint32_t VendorIdOf(const char* vendor) {
    // glGetString may return null; the empty text then matches no vendor and gives 0.
    const std::string text = vendor ? vendor : "";
    if (text.find("NVIDIA") != std::string::npos)
        return 0x10DE;
    // The search minds letter case, which matters here: "Corporation" contains "ati" but not
    // "ATI".
    if (text.find("ATI") != std::string::npos || text.find("AMD") != std::string::npos)
        return 0x1002;
    if (text.find("Intel") != std::string::npos)
        return 0x8086;
    return 0;
}

} // namespace

ModalDialog::ModalDialog(DialogForm& form, DialogScript script, LogSink log)
    : m_form(form), m_script(std::move(script)), m_log(std::move(log)) {}

ModalDialog::~ModalDialog() { Close(); }

void ModalDialog::Log(const std::string& text) const {
    if (m_log)
        m_log(text);
}

DialogResult ModalDialog::Run() {
    // Reset here, so the same object can be run again.
    m_bEnded = false;
    m_result = DialogResult::Cancel;
    DialogEnvironment environment;
    const bool opened = OpenWindow(environment);
    if (opened)
        ProbeEnvironment(environment);
    // onInit is called even when the window could not be opened, with an environment whose
    // graphicsAvailable OpenWindow has not set. A form without onInit, or one that returns false,
    // is never shown.
    if (!m_form.onInit || !m_form.onInit(environment) || !opened) {
        Close();
        return DialogResult::Cancel;
    }
    StartImGui();
    SDL_ShowWindow(m_pWindow);
    for (int frame = 0; !m_bEnded; ++frame) {
        // Up to the last action's frame the loop doesn't wait for events: with that action at
        // frame 10, frames 0 to 10 run at once and waits begin at 11. This reads only the last
        // action, so it has to carry the highest frame number.
        const bool scripted = frame <= (m_script.IsEmpty() ? -1 : m_script.actions.back().frame);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, scripted ? 0 : kIdleWaitMs)) {
            HandleEvent(event);
            // Takes in all that has queued up, so that a burst of mouse moves costs one frame and
            // not one each.
            while (SDL_PollEvent(&event))
                HandleEvent(event);
        }
        // An event may have ended the dialog; checking again keeps the script from acting and a
        // further frame from being drawn.
        if (!m_bEnded)
            ApplyScript(frame);
        if (!m_bEnded)
            DrawFrame();
    }
    Close();
    return m_result;
}

bool ModalDialog::OpenWindow(DialogEnvironment& environment) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log(std::string("Can't show the dialog: ") + SDL_GetError());
        return false;
    }
    // Set only after SDL has started, so that Close balances this start with exactly one quit; SDL
    // counts them for each subsystem.
    m_bVideoStarted = true;
    for (int i = 0, count = SDL_GetNumDisplayModes(0); i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            environment.displayModes.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    // These have to be set before the window is created, since SDL reads them when it makes the
    // window and the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Hidden until onInit has agreed, so a refused dialog doesn't flash up.
    m_pWindow = SDL_CreateWindow(Utf8(m_form.caption), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                 kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (m_pWindow)
        m_pGlContext = SDL_GL_CreateContext(m_pWindow);
    // Catches both failures: without a window the context was never created and is still null.
    // What was opened so far is left to Close.
    if (!m_pGlContext) {
        Log(std::string("Can't create the dialog's OpenGL 3.3 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_pWindow, m_pGlContext);
    SDL_GL_SetSwapInterval(0);
    environment.graphicsAvailable = true;
    return true;
}

void ModalDialog::ProbeEnvironment(DialogEnvironment& environment) const {
    environment.vendorId = VendorIdOf(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    // A driver that reports an error for the query counts as having no multisampling.
    environment.maxSamples = glGetError() == GL_NO_ERROR ? samples : 0;
}

void ModalDialog::StartImGui() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    m_bImGuiStarted = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the dialog is remembered
    io.LogFilename = nullptr;
    std::error_code error;
    ImFont* font = nullptr;
    // The file is looked for first because ImGui's loader may assert on one it can't open. The
    // glyph ranges include Cyrillic, which the default font lacks.
    if (std::filesystem::exists(kFontPath, error))
        font = io.Fonts->AddFontFromFileTTF(kFontPath, kFontSize, nullptr, io.Fonts->GetGlyphRangesCyrillic());
    if (!font) {
        Log(std::string("Font '") + kFontPath + "' is missing: Cyrillic text shows as '?'");
        io.Fonts->AddFontDefault();
    }
    ImGui::StyleColorsClassic();
    ImGui_ImplSDL2_InitForOpenGL(m_pWindow, m_pGlContext);
    // The shader version matches the 3.3 core context asked for in OpenWindow.
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

// Takes things down in the reverse of the order they were made: the renderer's shutdown deletes
// OpenGL objects and needs the context, and the context goes before its window. Flags and pointers
// are cleared, so a second call does nothing.
void ModalDialog::Close() {
    if (m_bImGuiStarted) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        m_bImGuiStarted = false;
    }
    if (m_pGlContext)
        SDL_GL_DeleteContext(m_pGlContext);
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    m_pGlContext = nullptr;
    m_pWindow = nullptr;
    if (m_bVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_bVideoStarted = false;
    }
}

void ModalDialog::HandleEvent(const SDL_Event& event) {
    // Events still queued behind the one that ended the dialog are dropped.
    if (m_bEnded)
        return;
    ImGui_ImplSDL2_ProcessEvent(&event);
    switch (event.type) {
    case SDL_QUIT:
        End(DialogResult::Cancel);
        break;
    case SDL_WINDOWEVENT:
        // The queue serves the whole process, so a close request for some other window is passed
        // over.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(m_pWindow))
            End(DialogResult::Cancel);
        break;
    case SDL_KEYDOWN: {
        // With a list open the keys belong to the list, as in any dialog.
        if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
            break;
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE)
            End(DialogResult::Cancel);
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            End(DialogResult::Ok);
        break;
    }
    default:
        break;
    }
}

void ModalDialog::ApplyScript(int frame) {
    for (const DialogAction& action : m_script.actions) {
        // The flag is tested for each action, so one that follows PressOk in the same frame has no
        // effect.
        if (action.frame != frame || m_bEnded)
            continue;
        switch (action.kind) {
        case DialogAction::Kind::Select:
            // Goes through Select like a click in the list, so the form hears of the change.
            if (ComboBox* combo = m_form.Combo(action.controlId))
                Select(*combo, action.value);
            break;
        case DialogAction::Kind::SetCheck:
            // A script can't change a box that a person couldn't: hidden and disabled ones are
            // left alone.
            if (CheckBox* check = m_form.Check(action.controlId); check && check->visible && check->enabled)
                check->checked = action.value != 0;
            break;
        case DialogAction::Kind::PressOk:
            End(DialogResult::Ok);
            break;
        case DialogAction::Kind::PressCancel:
            End(DialogResult::Cancel);
            break;
        }
    }
}

// An index out of range or already selected is ignored, so onSelectionChanged runs only on a real
// change. The new index is stored first, for the callback to read.
void ModalDialog::Select(ComboBox& combo, int index) {
    if (index < 0 || index >= static_cast<int>(combo.items.size()) || index == combo.selected)
        return;
    combo.selected = index;
    if (m_form.onSelectionChanged)
        m_form.onSelectionChanged(combo.id);
}

// The first answer counts and later ones are ignored. onOk runs only for Ok, before the loop is
// told to stop and while the window is still open.
void ModalDialog::End(DialogResult result) {
    if (m_bEnded)
        return;
    if (result == DialogResult::Ok && m_form.onOk)
        m_form.onOk();
    m_result = result;
    m_bEnded = true;
}

// ImGui wants UTF-8 while the form's texts are in Windows-1251. Each text is converted once and
// then taken from the map, since DrawFrame asks for the same ones every frame.
const char* ModalDialog::Utf8(const std::string& text) {
    auto found = m_utf8.find(text);
    if (found == m_utf8.end()) {
        std::string converted = text;
        // The size counts the closing zero, so the result is terminated too. SDL allocates it,
        // hence SDL_free; if the conversion fails the text is used as it stands.
        if (char* out = SDL_iconv_string("UTF-8", "WINDOWS-1251", text.c_str(), text.size() + 1)) {
            converted = out;
            SDL_free(out);
        }
        found = m_utf8.emplace(text, std::move(converted)).first;
    }
    return found->second.c_str();
}

void ModalDialog::DrawFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##form", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    float labelWidth = 0.0f;
    // The widest label sets where all the lists begin, so they line up: 120 pixels with a spacing
    // of 8 gives 136.
    for (const ComboBox& combo : m_form.combos)
        labelWidth = std::max(labelWidth, ImGui::CalcTextSize(Utf8(combo.label)).x);
    labelWidth += ImGui::GetStyle().ItemSpacing.x * 2;
    for (ComboBox& combo : m_form.combos)
        DrawCombo(combo, labelWidth);
    ImGui::Spacing();
    for (CheckBox& check : m_form.checks) {
        if (!check.visible)
            continue;
        // The id tells apart boxes with the same label, which ImGui would otherwise take for one
        // control.
        ImGui::PushID(check.id);
        ImGui::BeginDisabled(!check.enabled);
        ImGui::Checkbox(Utf8(check.label), &check.checked);
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    const float buttonWidth = 100.0f;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Places the two buttons in the lower right corner. In a display 640 wide, with spacing and
    // padding of 8, they start at 640 - 200 - 8 - 8 = 424.
    ImGui::SetCursorPos(ImVec2(io.DisplaySize.x - 2 * buttonWidth - spacing - ImGui::GetStyle().WindowPadding.x,
                               io.DisplaySize.y - ImGui::GetFrameHeightWithSpacing() - ImGui::GetStyle().WindowPadding.y));
    // End only sets the flag, so this frame is still completed and each ImGui Begin gets its End.
    if (ImGui::Button(Utf8(m_form.okText), ImVec2(buttonWidth, 0)))
        End(DialogResult::Ok);
    ImGui::SameLine();
    if (ImGui::Button(Utf8(m_form.cancelText), ImVec2(buttonWidth, 0)))
        End(DialogResult::Cancel);
    ImGui::End();
    ImGui::Render();
    int width = 0, height = 0;
    // The viewport is in pixels, which on a high-density screen can outnumber the window's own
    // units.
    SDL_GL_GetDrawableSize(m_pWindow, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(m_pWindow);
}

void ModalDialog::DrawCombo(ComboBox& combo, float labelWidth) {
    ImGui::PushID(combo.id);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(Utf8(combo.label));
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(-1.0f);
    // With nothing valid selected the closed list shows a blank.
    const bool valid = combo.selected >= 0 && combo.selected < static_cast<int>(combo.items.size());
    if (ImGui::BeginCombo("##combo", valid ? Utf8(combo.items[combo.selected]) : "")) {
        // The size is read anew on each pass because Select's callback may change the items.
        for (int i = 0; i < static_cast<int>(combo.items.size()); ++i) {
            ImGui::PushID(i);
            const bool current = i == combo.selected;
            if (ImGui::Selectable(Utf8(combo.items[i]), current))
                Select(combo, i);
            if (current)
                ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

} // namespace dialogs
