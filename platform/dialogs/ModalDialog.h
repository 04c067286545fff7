#pragma once
#include "platform/dialogs/DialogForm.h"
#include "platform/dialogs/DialogScript.h"

#include <functional>
#include <string>
#include <unordered_map>

struct SDL_Window;
union SDL_Event;

namespace dialogs {

using LogSink = std::function<void(const std::string& text)>;

// Shows a form in a window of its own with its own OpenGL context, before any
// other window of the program exists, and returns when it is answered: OK or
// Enter gives Ok; Cancel, Escape or closing the window gives Cancel.
class ModalDialog {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kFontSize = 16.0f;
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 250;

    ModalDialog(DialogForm& form, DialogScript script = {}, LogSink log = {});
    ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    DialogResult Run();

private:
    bool OpenWindow(DialogEnvironment& environment);
    void ProbeEnvironment(DialogEnvironment& environment) const;
    void StartImGui();
    void Close();
    void HandleEvent(const SDL_Event& event);
    void ApplyScript(int frame);
    void DrawFrame();
    void DrawCombo(ComboBox& combo, float labelWidth);
    void Select(ComboBox& combo, int index);
    void End(DialogResult result);
    const char* Utf8(const std::string& text);
    void Log(const std::string& text) const;

    DialogForm& m_form;
    DialogScript m_script;
    LogSink m_log;
    SDL_Window* m_pWindow = nullptr;
    void* m_pGlContext = nullptr;
    bool m_bVideoStarted = false;
    bool m_bImGuiStarted = false;
    bool m_bEnded = false;
    DialogResult m_result = DialogResult::Cancel;
    std::unordered_map<std::string, std::string> m_utf8;
};

} // namespace dialogs
