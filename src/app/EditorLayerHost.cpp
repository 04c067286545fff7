#include "app/EditorLayerHost.h"

#include "editors/CMEditor.h"
#include "editors/CPEditor.h"
#include "editors/EditorControlsWindow.h"

#include "core/Logger.h"

#include "platform/window/Dxut.h"
#include "platform/window/Messages.h"

#include <cstring>

namespace {
constexpr const char* kEditorLayerLog = "app\\EditorLayerHost";
constexpr dialogs::Point kControlsPlace{20, 20};
} // namespace

EditorLayerHost* EditorLayerHost::s_pCurrent = nullptr;

EditorLayerHost::EditorLayerHost() { EdaxEditor::Register(&m_fieldEditor); }

EditorLayerHost::~EditorLayerHost() {
    Stop();
    if (EdaxEditor::Get() == &m_fieldEditor)
        EdaxEditor::Register(nullptr);
}

bool EditorLayerHost::WantsControls(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-editorcontrols") == 0)
            return true;
    return false;
}

void EditorLayerHost::Start(bool bShowControls) {
    const dxut::BackBufferDesc backBuffer = dxut::GetBackBufferDesc();
    if (!m_layer.Start(dxut::GetHWND(), true, backBuffer.width, backBuffer.height))
        return;
    s_pCurrent = this;
    Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Editor layer started (%dx%d)",
                           backBuffer.width, backBuffer.height);
    if (!bShowControls)
        return;
    m_pControls = std::make_unique<EditorControlsWindow>();
    m_pControls->Create();
    m_layer.AddWindow(EditorControlsWindow::kTitle, *m_pControls, kControlsPlace);
}

void EditorLayerHost::Stop() {
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    if (m_pControls)
        m_layer.RemoveWindow(*m_pControls);
    m_pMeshEditor.reset();
    m_pParticleEditor.reset();
    m_layer.Stop();
    m_pControls.reset();
}

void EditorLayerHost::Frame(float fElapsed) {
    if (m_layer.HasWindows())
        m_layer.Frame(fElapsed);
}

void EditorLayerHost::ToggleMeshEditor() {
    if (!m_layer.IsStarted())
        return;
    if (!m_pMeshEditor)
        m_pMeshEditor = std::make_unique<CMEditor>();
    if (m_pMeshEditor->IsShown()) {
        m_pMeshEditor->Hide();
        Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Mesh editor hidden");
        return;
    }
    m_pMeshEditor->Show(m_layer);
    Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Mesh editor shown");
}

void EditorLayerHost::ToggleParticleEditor() {
    if (!m_layer.IsStarted() || !m_pParticleSystem)
        return;
    if (!m_pParticleEditor)
        m_pParticleEditor = std::make_unique<CPEditor>(m_pParticleSystem);
    if (m_pParticleEditor->IsShown()) {
        m_pParticleEditor->Hide();
        Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Particle editor hidden");
        return;
    }
    m_pParticleEditor->Show(m_layer);
    Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Particle editor shown");
}

bool EditorLayerHost::HandleMessage(unsigned uMsg, uintptr_t wParam, intptr_t lParam) {
    if (uMsg == dxut::WM_KEYDOWN && wParam == kMeshEditorKey) {
        ToggleMeshEditor();
        return true;
    }
    if (uMsg == dxut::WM_KEYDOWN && wParam == kParticleEditorKey) {
        ToggleParticleEditor();
        return true;
    }
    return m_layer.HasWindows() && m_layer.HandleMessage(uMsg, wParam, lParam);
}
