#pragma once
// The in-game editor windows over the game's window: the layer starts on the
// device's GL context, sees the window's messages before the game (keeping
// those an editor window holds), draws after the GUI step and stops before
// the device goes. With -editorcontrols on the command line it shows the
// window of editor controls. For its whole life it is the registered editor
// side of the reflected records, so every record's fields can be shown in a
// property tree and edited in pop-ups, which the layer draws once started.
// Scroll Lock shows and hides the mesh editor, Pause the particle editor.
#include "editors/CEdaxFieldEditor.h"

#include "platform/dialogs/EditorLayer.h"

#include <cstdint>
#include <memory>

class CMEditor;
class CPEditor;
class ParticleSystem;
class EditorControlsWindow;

class EditorLayerHost {
public:
    EditorLayerHost();
    ~EditorLayerHost();
    EditorLayerHost(const EditorLayerHost&) = delete;
    EditorLayerHost& operator=(const EditorLayerHost&) = delete;

    // The one the game client draws after its GUI step; null when none.
    static EditorLayerHost* Current() noexcept { return s_pCurrent; }
    static bool WantsControls(int argc, char** argv);

    void Start(bool bShowControls);
    void Stop();
    // Nothing to do (and nothing drawn) without an editor window.
    void Frame(float fElapsed);
    // True when an editor window keeps the message from the game.
    bool HandleMessage(unsigned uMsg, uintptr_t wParam, intptr_t lParam);
    dialogs::EditorLayer& Layer() noexcept { return m_layer; }
    // The mesh editor's debug key: Scroll Lock.
    static constexpr uintptr_t kMeshEditorKey = 0x91;
    void ToggleMeshEditor();
    CMEditor* MeshEditor() const noexcept { return m_pMeshEditor.get(); }
    // The particle editor's debug key: Pause.
    static constexpr uintptr_t kParticleEditorKey = 0x13;
    // The library the particle editor edits (set before the key is used).
    void SetParticleSystem(ParticleSystem* pSystem) noexcept { m_pParticleSystem = pSystem; }
    void ToggleParticleEditor();
    CPEditor* ParticleEditor() const noexcept { return m_pParticleEditor.get(); }
    CEdaxFieldEditor& FieldEditor() noexcept { return m_fieldEditor; }

private:
    static EditorLayerHost* s_pCurrent;
    dialogs::EditorLayer m_layer;
    CEdaxFieldEditor m_fieldEditor;
    std::unique_ptr<EditorControlsWindow> m_pControls;
    std::unique_ptr<CMEditor> m_pMeshEditor;
    ParticleSystem* m_pParticleSystem = nullptr;
    std::unique_ptr<CPEditor> m_pParticleEditor;
};
