#pragma once
// The in-game editor windows over the game's window: the layer starts on the
// device's GL context, sees the window's messages before the game (keeping
// those an editor window holds), draws after the GUI step and stops before
// the device goes. With -editorcontrols on the command line it shows the
// window of editor controls. For its whole life it is the registered editor
// side of the reflected records, so every record's fields can be shown in a
// property tree and edited in pop-ups, which the layer draws once started.
// Debug keys show and hide the editors: Scroll Lock the mesh editor, the menu
// key the object editor over the object under the cursor (the scene root
// when none), the key left of 1 the script box, Insert the particle editor
// (Pause is the game's own).
// Modal dialogs run in frames of their own while the game waits. The keys
// and the mouse an editor window holds are kept from the game's input.
#include "editors/CEdaxFieldEditor.h"

#include "platform/dialogs/EditorLayer.h"

#include <sigc++/connection.h>

#include <cstdint>
#include <memory>

class CAbstract3DObject;
class CMEditor;
class CPEditor;
class ParticleSystem;
class CObjectEditor;
class CShortScriptEdit;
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
    // The particle editor's debug key: Insert, which the game leaves free
    // (Pause pauses the game, and the editor's preview plays on game time).
    static constexpr uintptr_t kParticleEditorKey = 0x2D;
    // The library the particle editor edits (set before the key is used).
    void SetParticleSystem(ParticleSystem* pSystem) noexcept { m_pParticleSystem = pSystem; }
    void ToggleParticleEditor();
    CPEditor* ParticleEditor() const noexcept { return m_pParticleEditor.get(); }
    CEdaxFieldEditor& FieldEditor() noexcept { return m_fieldEditor; }
    // The object editor's debug key: the menu key.
    static constexpr uintptr_t kObjectEditorKey = 0x5D;
    // The script box's debug key: the one left of 1.
    static constexpr uintptr_t kScriptBoxKey = 0xC0;
    // Where the two first stand on the game's window.
    static constexpr dialogs::Point kObjectEditorPlace{20, 20};
    static constexpr dialogs::Point kScriptBoxPlace{40, 60};
    // Opens the editor over the object (the scene root when null), or
    // closes the open one.
    void ToggleObjectEditor(CAbstract3DObject* pObject);
    CObjectEditor* ObjectEditor() const noexcept { return m_pObjectEditor.get(); }
    void ToggleScriptBox();
    CShortScriptEdit* ScriptBox() const noexcept { return m_pScriptBox.get(); }

private:
    bool HandleDebugKey(uintptr_t wParam);
    // The object under the game window's cursor, or the scene root.
    CAbstract3DObject* PickedObject() const;
    void CloseObjectEditor();

    static EditorLayerHost* s_pCurrent;
    dialogs::EditorLayer m_layer;
    CEdaxFieldEditor m_fieldEditor;
    std::unique_ptr<EditorControlsWindow> m_pControls;
    std::unique_ptr<CMEditor> m_pMeshEditor;
    ParticleSystem* m_pParticleSystem = nullptr;
    std::unique_ptr<CPEditor> m_pParticleEditor;
    std::unique_ptr<CObjectEditor> m_pObjectEditor;
    sigc::connection m_objectReleased;
    // The edited object went: the editor closes before the next frame.
    bool m_bObjectGone = false;
    std::unique_ptr<CShortScriptEdit> m_pScriptBox;
    // The script box's key went down: its character, next, is not typed.
    bool m_bDebugKeyDown = false;
    // The game window's cursor, in its pixels.
    int m_nCursorX = 0;
    int m_nCursorY = 0;
};
