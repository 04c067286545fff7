#pragma once
// Shows a ToolForm in a window of its own (own OpenGL context, Dear ImGui)
// beside whatever else the program shows: group boxes of edits, buttons,
// sliders and list boxes, and a File menu. Its file chooser lists the files
// of a folder by the request's extension and takes a typed path.
// A ToolScript drives it without a person, frame by frame.
#include "platform/dialogs/ToolForm.h"

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace dialogs {

struct ToolAction {
    enum class Kind { Command, Slide, Select, SetText, Close };
    int frame = 0;
    Kind kind = Kind::Command;
    int id = 0;
    int value = 0;
    std::string text;
};

struct ToolScript {
    std::vector<ToolAction> actions;
    // What the file chooser is answered, in turn (empty: cancelled).
    std::deque<std::string> fileAnswers;
};

class ToolWindow {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kFontSize = 15.0f;

    ToolWindow(ToolForm& form, ToolScript script = {}, std::function<void(const std::string&)> log = {});
    ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    bool Open();
    // Runs frames until the window is closed (or the script's last frame
    // has passed with nobody to close it); false when it could not open.
    bool Run();
    // Asks for a file: the script's next answer, or the chooser shown in
    // the window until the user confirms or cancels.
    std::string ChooseFile(const FileRequest& request);
    // The pixels of the last frame drawn (RGBA rows, the bottom row first).
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;
    int FramesDrawn() const noexcept { return m_nFrames; }

private:
    void Close();
    void ApplyScript(int frame);
    void DrawFrame();
    void DrawMenu();
    void DrawControl(ToolControl& control);
    void DrawChooser();
    // Events raised while drawing wait for the frame's end: a handler may
    // open the chooser, which draws frames of its own.
    void Fire(ToolEvent event, int id);
    void Queue(ToolEvent event, int id) { m_pending.emplace_back(event, id); }
    void DispatchPending();
    const char* Utf8(const std::string& text);
    void Log(const std::string& text) const;

    ToolForm& m_form;
    ToolScript m_script;
    std::function<void(const std::string&)> m_log;
    SDL_Window* m_pWindow = nullptr;
    void* m_pGlContext = nullptr;
    bool m_bVideoStarted = false;
    bool m_bImGuiStarted = false;
    bool m_bClosed = false;
    int m_nFrames = 0;
    const FileRequest* m_pRequest = nullptr;
    bool m_bChooserDone = false;
    std::string m_sChooserAnswer;
    std::vector<char> m_chooserPath;
    std::vector<std::pair<ToolEvent, int>> m_pending;
    std::vector<uint8_t> m_pixels;
    int m_nPixelWidth = 0;
    int m_nPixelHeight = 0;
    std::unordered_map<std::string, std::string> m_utf8;
    std::unordered_map<int, std::vector<char>> m_editBuffers;
};

} // namespace dialogs
