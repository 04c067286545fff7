// The editor layer's answers to the desktop's requests for a person: message
// boxes (one at a time, in the order asked) and the file chooser, which lists
// the files of a folder that the request's filter lets through and takes a
// typed path.
#include "platform/dialogs/EditorLayer.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace dialogs {
namespace {

// Bytes in the path field's buffer, the closing zero included: a path of up to 1023 bytes fits,
// and a longer one is cut.
constexpr size_t kPathCapacity = 1024;

// The extensions of a "Text|*.a;*.b|" filter ("" for "*.*").
std::vector<std::string> FilterExtensions(const std::string& filter)
{
    std::vector<std::string> extensions;
    const size_t bar = filter.find('|');
    if (bar == std::string::npos)
        return extensions;
    const size_t end = filter.find('|', bar + 1);
    // For "Text|*.a;*.b|" the bars are at 4 and 12, so this takes the 7 characters "*.a;*.b".
    // Without a second bar the patterns run to the end of the filter.
    const std::string patterns = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    size_t at = 0;
    // The step past the last pattern leaves at one beyond the size, which ends the loop: for 7
    // characters it goes 0, 4, 8.
    while (at <= patterns.size()) {
        const size_t semicolon = std::min(patterns.find(';', at), patterns.size());
        std::string pattern = patterns.substr(at, semicolon - at);
        const size_t dot = pattern.rfind('.');
        // A pattern without a dot, or one ending in ".*", adds nothing. If the list stays empty,
        // Passes lets every name through.
        if (dot != std::string::npos && pattern.substr(dot) != ".*")
            extensions.push_back(pattern.substr(dot));
        at = semicolon + 1;
    }
    return extensions;
}

// Compares the end of the name with each extension, letter case included.
bool Passes(const std::string& name, const std::vector<std::string>& extensions)
{
    if (extensions.empty())
        return true;
    for (const std::string& extension : extensions)
        if (name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    return false;
}

// The folder to list for the text in the path field: the text itself if it names a folder, else
// the part up to its last slash. "maps/le" gives "maps/" when no such folder exists; text without
// a slash gives ".".
std::string FolderOfTyped(const std::string& typed)
{
    std::string path = typed;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return path;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

// The handlers only store a request; DrawMessageBox and DrawFileChooser show it and call its
// answer. Both hold this, so the layer has to outlive their use.
void EditorLayer::InstallPromptHandlers()
{
    Desktop& desktop = Desktop::Instance();
    desktop.SetMessageHandler([this](const std::string& text, const std::string& caption, Desktop::Buttons buttons,
                                     Desktop::Icon, Desktop::MessageAnswer answer) {
        m_messages.push_back({text, caption, buttons, std::move(answer)});
    });
    desktop.SetFileHandler([this](const FileRequest& request, Desktop::FileAnswer answer) {
        // There is room for one file request: one still waiting gets an empty path, as from
        // Cancel, before the new one replaces it.
        if (m_fileAnswer)
            m_fileAnswer(std::string());
        m_fileRequest = request;
        m_fileAnswer = std::move(answer);
        std::string start = request.initialFolder;
        std::replace(start.begin(), start.end(), '\\', '/');
        if (!start.empty() && start.back() != '/')
            start += '/';
        // Zero filling, and copying at most 1023 bytes, keeps the text terminated for the input
        // field.
        m_filePath.assign(kPathCapacity, '\0');
        std::copy_n(start.begin(), std::min(start.size(), kPathCapacity - 1), m_filePath.begin());
    });
}

void EditorLayer::DrawMessageBox()
{
    if (m_messages.empty())
        return;
    PendingMessage& message = m_messages.front();
    // Placed only when it appears, so the user can drag it afterwards. In a layer of 800 by 600
    // its corner starts at 250, 250.
    ImGui::SetNextWindowPos(ImVec2(m_nWidth / 2.0f - 150.0f, m_nHeight / 2.0f - 50.0f), ImGuiCond_Appearing);
    const std::string title = message.caption + "##editor_message";
    ImGui::Begin(Utf8(title), nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    ImGui::TextUnformatted(Utf8(message.text));
    Desktop::Answer answer = Desktop::Answer::Cancel;
    bool bAnswered = false;
    const auto button = [&](const char* pszText, Desktop::Answer value, bool bSameLine) {
        if (bSameLine)
            ImGui::SameLine();
        if (ImGui::Button(pszText)) {
            answer = value;
            bAnswered = true;
        }
    };
    switch (message.buttons) {
    case Desktop::Buttons::Ok: button("OK", Desktop::Answer::Ok, false); break;
    case Desktop::Buttons::OkCancel:
        button("OK", Desktop::Answer::Ok, false);
        button("Cancel", Desktop::Answer::Cancel, true);
        break;
    case Desktop::Buttons::YesNo:
        button("Yes", Desktop::Answer::Yes, false);
        button("No", Desktop::Answer::No, true);
        break;
    }
    ImGui::End();
    if (!bAnswered)
        return;
    // The answer is moved out before the erase ends the reference, and called last, so a callback
    // that asks for another message finds this one already off the queue.
    Desktop::MessageAnswer onAnswer = std::move(message.answer);
    m_messages.erase(m_messages.begin());
    if (onAnswer)
        onAnswer(answer);
}

void EditorLayer::DrawFileChooser()
{
    if (!m_fileAnswer)
        return;
    ImGui::SetNextWindowPos(ImVec2(m_nWidth / 2.0f - 200.0f, m_nHeight / 2.0f - 150.0f), ImGuiCond_Appearing);
    const std::string title = (m_fileRequest.title.empty() ? std::string("Open") : m_fileRequest.title) + "##editor_file";
    ImGui::Begin(Utf8(title), nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetNextItemWidth(380.0f);
    bool bOk = ImGui::InputText("##path", m_filePath.data(), m_filePath.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    // Read after the field is drawn, so the list below follows what was typed in this very frame.
    const std::string typed(m_filePath.data());
    const std::string folder = FolderOfTyped(typed);
    const std::vector<std::string> extensions = FilterExtensions(m_fileRequest.filter);
    ImGui::BeginChild("##files", ImVec2(380.0f, 200.0f), true);
    std::error_code error;
    // With an error code a missing or unreadable folder doesn't throw: the list stays empty or
    // ends early.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const bool bFolder = it->is_directory(error);
        if (!bFolder && !Passes(name, extensions))
            continue;
        const std::string shown = bFolder ? name + "/" : name;
        // A click only fills the field. A folder keeps its slash, so clicking "old" in "maps"
        // gives "maps/old/", and the next frame lists that folder.
        if (ImGui::Selectable(shown.c_str())) {
            std::string chosen = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + shown;
            m_filePath.assign(kPathCapacity, '\0');
            std::copy_n(chosen.begin(), std::min(chosen.size(), kPathCapacity - 1), m_filePath.begin());
        }
    }
    ImGui::EndChild();
    // The button comes first in the expression: after Enter had set bOk, the short circuit would
    // leave it undrawn.
    bOk = ImGui::Button("OK") || bOk;
    ImGui::SameLine();
    const bool bCancel = ImGui::Button("Cancel");
    ImGui::End();
    if (!bOk && !bCancel)
        return;
    // Emptied before the call, so that the callback can ask for another file; clearing afterwards
    // would wipe out the new request's answer.
    Desktop::FileAnswer answer = std::move(m_fileAnswer);
    m_fileAnswer = {};
    answer(bOk ? std::string(m_filePath.data()) : std::string());
}

} // namespace dialogs
