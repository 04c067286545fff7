/*
 * Runs a form in its own SDL window, redrawing it with Dear ImGui frame after frame and turning
 * what is clicked, dragged or scripted into onEvent calls. Run opens the window and then loops:
 * gather input, apply the script's actions for the frame, draw. Drawing writes new values straight
 * into the form's records and queues the events, which DispatchPending fires once the frame is
 * finished. A handler may therefore call ChooseFile, which runs a nested loop over the same
 * DrawFrame until an answer is set or m_bClosed, shared with Run, ends both.
 */
#include "platform/dialogs/ToolWindow.h"

#include <SDL.h>
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace dialogs {
namespace {

constexpr int kToolDefaultWidth = 660;
constexpr int kToolDefaultHeight = 240;
constexpr int kToolIdleWaitMs = 30;
constexpr size_t kToolEditCapacity = 4096;

} // namespace

ToolWindow::ToolWindow(ToolForm& form, ToolScript script, std::function<void(const std::string&)> log)
    : m_form(form), m_script(std::move(script)), m_log(std::move(log))
{
}

ToolWindow::~ToolWindow() { Close(); }

void ToolWindow::Log(const std::string& text) const
{
    if (m_log)
        m_log(text);
}

// Does nothing when already open, so a caller may open the window ahead of Run. A failure after
// SDL has started goes through Close, which leaves the object ready for another try.
bool ToolWindow::Open()
{
    if (m_pWindow)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log(std::string("Can't show the tool window: ") + SDL_GetError());
        return false;
    }
    m_bVideoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int width = m_form.width > 0 ? m_form.width : kToolDefaultWidth;
    const int height = m_form.height > 0 ? m_form.height : kToolDefaultHeight;
    m_pWindow = SDL_CreateWindow(Utf8(m_form.caption), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL);
    if (m_pWindow)
        m_pGlContext = SDL_GL_CreateContext(m_pWindow);
    // Without a window no context is tried, so this one test catches both failures.
    if (!m_pGlContext) {
        Log(std::string("Can't create the tool window's OpenGL 3.3 context: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(m_pWindow, m_pGlContext);
    SDL_GL_SetSwapInterval(0);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    m_bImGuiStarted = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::error_code error;
    ImFont* font = nullptr;
    // The existence check comes first because ImGui by default asserts on a font file it can't
    // open. The Cyrillic ranges cover the letters Utf8 produces from Windows-1251.
    if (std::filesystem::exists(kFontPath, error))
        font = io.Fonts->AddFontFromFileTTF(kFontPath, kFontSize, nullptr, io.Fonts->GetGlyphRangesCyrillic());
    if (!font)
        io.Fonts->AddFontDefault();
    ImGui::StyleColorsClassic();
    ImGui_ImplSDL2_InitForOpenGL(m_pWindow, m_pGlContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    return true;
}

// Undoes whatever part of Open succeeded, and may run again since each step is guarded by a flag
// or pointer reset here. The order matters: the OpenGL backend frees its objects while the GL
// context still exists, and the context goes before its window.
void ToolWindow::Close()
{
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

bool ToolWindow::Run()
{
    if (!Open())
        return false;
    // Read from the last entry, so the actions must be listed in frame order. With no script it is
    // -1 and frame 0 already waits for input.
    const int lastScripted = m_script.actions.empty() ? -1 : m_script.actions.back().frame;
    for (int frame = 0; !m_bClosed; ++frame) {
        SDL_Event event;
        // While scripted frames remain the wait is 0 ms, so they run without delay; afterwards a
        // quiet window redraws about every 30 ms.
        while (SDL_WaitEventTimeout(&event, frame <= lastScripted ? 0 : kToolIdleWaitMs)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT
                || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                m_bClosed = true;
            // A null poll looks for a waiting event without taking it. Leaving when none waits
            // stops a steady trickle of events from putting off the frame.
            if (!SDL_PollEvent(nullptr))
                break;
        }
        ApplyScript(frame);
        if (!m_bClosed)
            DrawFrame();
    }
    return true;
}

// Plays the actions marked for this frame before it is drawn, so the frame shows their effect.
// Events are fired at once rather than queued, as no ImGui frame is under construction. An action
// that closes the window cancels those after it.
void ToolWindow::ApplyScript(int frame)
{
    for (const ToolAction& action : m_script.actions) {
        if (action.frame != frame || m_bClosed)
            continue;
        ToolControl* pControl = m_form.Control(action.id);
        switch (action.kind) {
        case ToolAction::Kind::Command:
            // An id with no control is taken as a menu command and fires; a disabled control
            // blocks it.
            if (!pControl || pControl->enabled)
                Fire(ToolEvent::Command, action.id);
            break;
        case ToolAction::Kind::Slide:
            if (pControl && pControl->enabled) {
                pControl->position = std::clamp(action.value, pControl->rangeMin, pControl->rangeMax);
                Fire(pControl->kind == ToolControl::Kind::VerticalSlider ? ToolEvent::VerticalScroll
                                                                        : ToolEvent::HorizontalScroll,
                     action.id);
            }
            break;
        case ToolAction::Kind::Select:
            if (pControl && action.value >= 0 && action.value < int(pControl->items.size())) {
                pControl->selected = action.value;
                Fire(ToolEvent::SelectionChanged, action.id);
            }
            break;
        case ToolAction::Kind::SetText:
            if (pControl)
                pControl->text = action.text;
            break;
        case ToolAction::Kind::Close: m_bClosed = true; break;
        }
    }
}

void ToolWindow::Fire(ToolEvent event, int id)
{
    if (m_form.onEvent)
        m_form.onEvent(event, id);
}

// The script's queued answers are used first, even with no window open. Otherwise the call blocks,
// drawing frames itself, until the chooser is confirmed or cancelled or the window closes; closing
// gives an empty path.
std::string ToolWindow::ChooseFile(const FileRequest& request)
{
    if (!m_script.fileAnswers.empty()) {
        std::string answer = std::move(m_script.fileAnswers.front());
        m_script.fileAnswers.pop_front();
        return answer;
    }
    // A scripted run has no one to answer the chooser.
    if (!m_pWindow || !m_script.actions.empty())
        return {};
    // A pattern such as "*.wav" is no file name, so the path box starts empty; "/snd/a.wav" would
    // be kept.
    const std::string initial = request.initialName.find('*') == std::string::npos ? request.initialName : "";
    m_chooserPath.assign(kToolEditCapacity, '\0');
    std::copy_n(initial.begin(), std::min(initial.size(), kToolEditCapacity - 1), m_chooserPath.begin());
    m_pRequest = &request;
    m_bChooserDone = false;
    m_sChooserAnswer.clear();
    while (!m_bChooserDone && !m_bClosed) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kToolIdleWaitMs)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT)
                m_bClosed = true;
        }
        DrawFrame();
    }
    m_pRequest = nullptr;
    return m_sChooserAnswer;
}

// Swaps the queue into a local first: a handler that opens the chooser draws frames that come back
// here, and would otherwise change the vector being walked and fire its events twice.
void ToolWindow::DispatchPending()
{
    std::vector<std::pair<ToolEvent, int>> pending;
    pending.swap(m_pending);
    for (const auto& [event, id] : pending)
        Fire(event, id);
}

void ToolWindow::DrawFrame()
{
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##tool", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_MenuBar);
    ImGui::BeginDisabled(m_pRequest != nullptr);
    DrawMenu();
    std::string group;
    for (ToolControl& control : m_form.controls) {
        // A heading is drawn wherever the group name changes from one control to the next, so a
        // group whose controls are not adjacent gets several headings.
        if (control.group != group) {
            group = control.group;
            if (!group.empty())
                ImGui::TextDisabled("%s", Utf8(group));
        }
        DrawControl(control);
    }
    ImGui::EndDisabled();
    if (m_pRequest)
        DrawChooser();
    ImGui::End();
    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Read back before the swap, as the back buffer's contents are undefined after it. Four bytes
    // a pixel also keep the rows aligned to OpenGL's default packing, so no padding is needed.
    m_pixels.resize(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    m_nPixelWidth = width;
    m_nPixelHeight = height;
    SDL_GL_SwapWindow(m_pWindow);
    ++m_nFrames;
    DispatchPending();
}

void ToolWindow::DrawMenu()
{
    if (!ImGui::BeginMenuBar())
        return;
    if (ImGui::BeginMenu("File")) {
        for (const ToolMenuItem& item : m_form.fileMenu) {
            if (item.command == 0)
                ImGui::Separator();
            else if (ImGui::MenuItem(Utf8(item.text)))
                Queue(ToolEvent::Command, item.command);
        }
        ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
}

void ToolWindow::DrawControl(ToolControl& control)
{
    using Kind = ToolControl::Kind;
    ImGui::PushID(control.id);
    ImGui::BeginDisabled(!control.enabled);
    switch (control.kind) {
    case Kind::Edit:
    case Kind::MultiLineEdit:
    case Kind::ReadOnlyText: {
        std::vector<char>& buffer = m_editBuffers[control.id];
        buffer.assign(kToolEditCapacity, '\0');
        std::copy_n(control.text.begin(), std::min(control.text.size(), kToolEditCapacity - 1), buffer.begin());
        const ImGuiInputTextFlags flags = control.kind == Kind::MultiLineEdit ? 0 : ImGuiInputTextFlags_ReadOnly;
        const bool changed = control.kind == Kind::Edit
                                 ? ImGui::InputText("##edit", buffer.data(), buffer.size(), flags)
                                 : ImGui::InputTextMultiline("##edit", buffer.data(), buffer.size(),
                                                             ImVec2(-1.0f, ImGui::GetTextLineHeight() * 2.5f), flags);
        if (changed)
            control.text = buffer.data();
        break;
    }
    case Kind::Button:
        if (ImGui::Button(Utf8(control.text)))
            Queue(ToolEvent::Command, control.id);
        ImGui::SameLine();
        ImGui::NewLine();
        break;
    case Kind::HorizontalSlider:
        if (ImGui::SliderInt("##slider", &control.position, control.rangeMin, control.rangeMax))
            Queue(ToolEvent::HorizontalScroll, control.id);
        break;
    case Kind::VerticalSlider: {
        // The top of the slider is its lowest position.
        int shown = control.rangeMin + control.rangeMax - control.position;
        // ImGui puts the maximum at the top, so the value is mirrored both ways: in a range of 0
        // to 100, position 20 is shown as 80, and a drag to 70 is stored as 30.
        if (ImGui::VSliderInt("##vslider", ImVec2(24.0f, 80.0f), &shown, control.rangeMin, control.rangeMax, "")) {
            control.position = control.rangeMin + control.rangeMax - shown;
            Queue(ToolEvent::VerticalScroll, control.id);
        }
        break;
    }
    case Kind::ListBox:
        if (ImGui::BeginListBox("##list", ImVec2(-1.0f, ImGui::GetTextLineHeightWithSpacing() * 4.0f))) {
            for (int i = 0; i < int(control.items.size()); ++i)
                if (ImGui::Selectable(Utf8(control.items[size_t(i)]), i == control.selected) && i != control.selected) {
                    control.selected = i;
                    Queue(ToolEvent::SelectionChanged, control.id);
                }
            ImGui::EndListBox();
        }
        break;
    }
    ImGui::EndDisabled();
    ImGui::PopID();
}

void ToolWindow::DrawChooser()
{
    ImGui::OpenPopup("##chooser");
    if (!ImGui::BeginPopupModal("##chooser", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    // Shows the description before the first bar: "Sound file (*.wav)|*.wav|" gives "Sound file
    // (*.wav)". A filter without a bar is shown whole.
    ImGui::TextUnformatted(Utf8(m_pRequest->filter.substr(0, m_pRequest->filter.find('|'))));
    ImGui::InputText("##path", m_chooserPath.data(), m_chooserPath.size());
    // The files of the typed path's folder with the wanted extension.
    const std::filesystem::path typed(m_chooserPath.data());
    const std::filesystem::path folder = typed.has_parent_path() ? typed.parent_path() : std::filesystem::path(".");
    const std::string& extension = m_pRequest->defaultExtension;
    if (ImGui::BeginListBox("##files", ImVec2(420.0f, ImGui::GetTextLineHeightWithSpacing() * 6.0f))) {
        std::error_code error;
        // The folder is read anew on each drawn frame, so the list follows the path as it is
        // typed. A folder that can't be opened gives an empty list instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            // The comparison includes the dot and the case: ".wav" does not match "A.WAV".
            if (!entry.is_regular_file(error) || (!extension.empty() && entry.path().extension() != extension))
                continue;
            const std::string full = entry.path().string();
            if (ImGui::Selectable(entry.path().filename().string().c_str())) {
                m_chooserPath.assign(kToolEditCapacity, '\0');
                std::copy_n(full.begin(), std::min(full.size(), kToolEditCapacity - 1), m_chooserPath.begin());
            }
        }
        ImGui::EndListBox();
    }
    if (ImGui::Button(m_pRequest->save ? "Save" : "Open")) {
        m_sChooserAnswer = m_chooserPath.data();
        // Typed "take" becomes "take.wav" with the extension ".wav", while "take.mp3" stays as it
        // is.
        if (!extension.empty() && std::filesystem::path(m_sChooserAnswer).extension().empty())
            m_sChooserAnswer += extension;
        m_bChooserDone = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        m_sChooserAnswer.clear();
        m_bChooserDone = true;
    }
    ImGui::EndPopup();
}

std::vector<uint8_t> ToolWindow::ReadPixels(int& width, int& height) const
{
    width = m_nPixelWidth;
    height = m_nPixelHeight;
    return m_pixels;
}

// Converts Windows-1251 text for ImGui and SDL and keeps the result, as labels are asked for on
// each frame. The pointer stays good for the window's lifetime: entries are not removed, and
// growth of an unordered_map does not move them. Text that can't be converted is cached and
// returned unchanged.
const char* ToolWindow::Utf8(const std::string& text)
{
    auto found = m_utf8.find(text);
    if (found == m_utf8.end()) {
        std::string converted = text;
        if (char* out = SDL_iconv_string("UTF-8", "WINDOWS-1251", text.c_str(), text.size() + 1)) {
            converted = out;
            SDL_free(out);
        }
        found = m_utf8.emplace(text, std::move(converted)).first;
    }
    return found->second.c_str();
}

} // namespace dialogs
