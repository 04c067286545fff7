#pragma once
// Makes the layer's ImGui context current for a scope and restores the one
// before (the launcher's, or none).
#include "platform/dialogs/EditorLayer.h"

#include <imgui.h>

namespace dialogs {

class EditorLayer::ContextScope {
public:
    explicit ContextScope(ImGuiContext* context) : m_previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(m_previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* m_previous;
};

} // namespace dialogs
