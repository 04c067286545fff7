/*
 * Runs the editor windows on top of the game's window and decides which input they keep from the
 * game. Start brings up the layer and makes this host the current one; after that HandleMessage
 * sees window messages, turns debug keys into toggles and offers the rest to the layer, while
 * Frame draws the windows and updates the keyboard and mouse holds. The layer only refers to the
 * windows, which the host owns, so each is taken out of the layer before it is destroyed. Stop
 * undoes all of this.
 */
#include "app/EditorLayerHost.h"

#include "editors/CMEditor.h"
#include "editors/CPEditor.h"
#include "editors/CObjectEditor.h"
#include "editors/CShortScriptEdit.h"
#include "editors/EditorControlsWindow.h"

#include "physics/PhysicsAPI.h"
#include "world/CRootObject.h"

#include "config/InputHold.h"
#include "core/Logger.h"

#include "platform/dialogs/Desktop.h"
#include "platform/window/Dxut.h"
#include "platform/window/Messages.h"

#include <cstring>

namespace {
constexpr const char* kEditorLayerLog = "app\\EditorLayerHost";
constexpr dialogs::Point kControlsPlace{20, 20};
// Every collision group answers the editor's pick.
constexpr uint32_t kPickAnyGroup = 0xFFFFFFFFu;
// A modal loop waits this long for input before drawing again.
constexpr int kModalWaitMs = 15;

// Lists what a modal dialog withholds from the game; other messages, such as those about the
// window itself, can still pass.
bool IsInputMessage(unsigned uMsg) {
    switch (uMsg) {
    case dxut::WM_MOUSEMOVE:
    case dxut::WM_LBUTTONDOWN:
    case dxut::WM_LBUTTONUP:
    case dxut::WM_RBUTTONDOWN:
    case dxut::WM_RBUTTONUP:
    case dxut::WM_MBUTTONDOWN:
    case dxut::WM_MBUTTONUP:
    case dxut::WM_MOUSEWHEEL:
    case dxut::WM_KEYDOWN:
    case dxut::WM_KEYUP:
    case dxut::WM_SYSKEYDOWN:
    case dxut::WM_SYSKEYUP:
    case dxut::WM_CHAR:
        return true;
    default:
        return false;
    }
}
} // namespace

EditorLayerHost* EditorLayerHost::s_pCurrent = nullptr;

EditorLayerHost::EditorLayerHost() { EdaxEditor::Register(&m_fieldEditor); }

EditorLayerHost::~EditorLayerHost() {
    // Runs in the destructor's body, while the layer and the field editor still exist as members.
    Stop();
    // Another field editor registered in the meantime is left in place.
    if (EdaxEditor::Get() == &m_fieldEditor)
        EdaxEditor::Register(nullptr);
}

// Starts at 1 because argv[0] is the program's name; the match is exact, case included.
bool EditorLayerHost::WantsControls(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-editorcontrols") == 0)
            return true;
    return false;
}

void EditorLayerHost::Start(bool bShowControls) {
    const dxut::BackBufferDesc backBuffer = dxut::GetBackBufferDesc();
    // If the layer does not start, the host never becomes the current one, and the toggles stay
    // without effect since they test IsStarted().
    if (!m_layer.Start(dxut::GetHWND(), true, backBuffer.width, backBuffer.height))
        return;
    s_pCurrent = this;
    // The game's frame waits while a modal dialog runs: its own frames are
    // shown on the game's window, which goes on taking its messages.
    m_layer.SetModalPump({[] { return dxut::WaitAndDispatchEvent(kModalWaitMs); }, [] { dxut::Present(); }});
    Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Editor layer started (%dx%d)",
                           backBuffer.width, backBuffer.height);
    if (!bShowControls)
        return;
    m_pControls = std::make_unique<EditorControlsWindow>();
    m_pControls->Create();
    m_layer.AddWindow(EditorControlsWindow::kTitle, *m_pControls, kControlsPlace);
}

// The order matters: windows leave the layer and the editors are destroyed before the layer stops.
// The null tests cover editors that were never opened.
void EditorLayerHost::Stop() {
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    if (m_pControls)
        m_layer.RemoveWindow(*m_pControls);
    m_pMeshEditor.reset();
    m_pParticleEditor.reset();
    CloseObjectEditor();
    if (m_pScriptBox)
        m_layer.RemoveWindow(*m_pScriptBox);
    m_pScriptBox.reset();
    m_layer.Stop();
    m_pControls.reset();
    // Without this release a hold set by the last Frame would outlive the editors and keep the
    // game deaf to input.
    InputHold::SetKeyboardHeld(false);
    InputHold::SetMouseHeld(false);
}

void EditorLayerHost::Frame(float fElapsed) {
    // The release handler only sets the flag and removes the window; the editor itself is
    // destroyed here, outside the object's signal.
    if (m_bObjectGone)
        CloseObjectEditor();
    if (m_layer.HasWindows())
        m_layer.Frame(fElapsed);
    // What an editor window takes is not the game's as well.
    InputHold::SetKeyboardHeld(m_layer.HasWindows() && m_layer.WantsKeyboard());
    InputHold::SetMouseHeld(m_layer.HasWindows() && m_layer.WantsMouse());
}

// The editor is made at the first use and only hidden afterwards, so later toggles show the same
// one.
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
    if (uMsg == dxut::WM_MOUSEMOVE) {
        // The casts to 16 signed bits keep positions left of or above the window negative: an
        // lParam of 0x0064FFF6 gives x = -10 and y = 100. Stored before the modal test, so the
        // position stays current during a dialog.
        m_nCursorX = static_cast<int16_t>(lParam & 0xFFFF);
        m_nCursorY = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    }
    // A modal dialog holds every input until it is answered.
    if (m_layer.IsModal())
        return m_layer.HandleMessage(uMsg, wParam, lParam) || IsInputMessage(uMsg);
    // A debug key's character (the script box's key has one) is not typed.
    if (uMsg == dxut::WM_CHAR && m_bDebugKeyDown) {
        m_bDebugKeyDown = false;
        return true;
    }
    if (uMsg == dxut::WM_KEYDOWN) {
        const bool bDebugKey = HandleDebugKey(wParam);
        // Only the script box's key types a character, which follows it.
        m_bDebugKeyDown = bDebugKey && wParam == kScriptBoxKey;
        if (bDebugKey)
            return true;
    }
    return m_layer.HasWindows() && m_layer.HandleMessage(uMsg, wParam, lParam);
}

// True means the key is used up, even when its toggle does nothing, for example because the layer
// has not started.
bool EditorLayerHost::HandleDebugKey(uintptr_t wParam) {
    switch (wParam) {
    case kMeshEditorKey: ToggleMeshEditor(); return true;
    case kObjectEditorKey: ToggleObjectEditor(PickedObject()); return true;
    case kScriptBoxKey: ToggleScriptBox(); return true;
    case kParticleEditorKey: ToggleParticleEditor(); return true;
    default: return false;
    }
}

// Falls back to the scene root when there is no physics, no usable window size or no hit; the
// result is null only without a root.
CAbstract3DObject* EditorLayerHost::PickedObject() const {
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot || !PhysicsAPI::HasInstance())
        return pRoot;
    const dxut::BackBufferDesc backBuffer = dxut::GetBackBufferDesc();
    if (backBuffer.width <= 0 || backBuffer.height <= 0)
        return pRoot;
    // The scene's pick takes percent of the screen.
    const float fX = 100.0f * static_cast<float>(m_nCursorX) / static_cast<float>(backBuffer.width);
    const float fY = 100.0f * static_cast<float>(m_nCursorY) / static_cast<float>(backBuffer.height);
    CAbstract3DObject* pPicked = pRoot->PickUnderCursorObject(fX, fY, kPickAnyGroup);
    return pPicked ? pPicked : pRoot;
}

void EditorLayerHost::ToggleObjectEditor(CAbstract3DObject* pObject) {
    if (!m_layer.IsStarted())
        return;
    // An open editor is closed whatever object was passed, so moving to another object takes two
    // presses: one to close, one to open.
    if (m_pObjectEditor) {
        CloseObjectEditor();
        Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Object editor closed");
        return;
    }
    if (!pObject)
        pObject = CRootObject::Current();
    if (!pObject) {
        Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "No scene for the object editor");
        return;
    }
    m_bObjectGone = false;
    // The editor works on a reference to the object, which is why the release signal is connected
    // below.
    m_pObjectEditor = std::make_unique<CObjectEditor>(*pObject);
    m_pObjectEditor->Create(nullptr, kObjectEditorPlace);
    m_layer.AddWindow(CObjectEditor::kTitle, *m_pObjectEditor, kObjectEditorPlace);
    // The record may go with its object (a sinking, the mission's end): its
    // windows are taken away at once and the editor closes before the next frame.
    m_objectReleased = pObject->signalRelease.connect([this] {
        m_bObjectGone = true;
        if (m_pObjectEditor)
            m_layer.RemoveWindow(*m_pObjectEditor);
    });
    Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Object editor shown for \"%s\"",
                           pObject->GetEditorCaption().c_str());
}

// Disconnects first, so that a later release of the object no longer calls back into this host.
// With no editor open it only clears the connection and the flag.
void EditorLayerHost::CloseObjectEditor() {
    m_objectReleased.disconnect();
    m_bObjectGone = false;
    if (!m_pObjectEditor)
        return;
    m_layer.RemoveWindow(*m_pObjectEditor);
    m_pObjectEditor.reset();
}

void EditorLayerHost::ToggleScriptBox() {
    if (!m_layer.IsStarted())
        return;
    if (!m_pScriptBox) {
        m_pScriptBox = std::make_unique<CShortScriptEdit>();
        m_pScriptBox->Create(nullptr, kScriptBoxPlace);
    }
    // The box counts as shown only if it is visible and also has width in the layer; otherwise the
    // key shows it again instead of hiding it.
    if (m_pScriptBox->IsVisible() && m_layer.ClientArea(*m_pScriptBox).Width() > 0) {
        m_layer.RemoveWindow(*m_pScriptBox);
        m_pScriptBox->ShowWindow(false);
        Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Script box hidden");
        return;
    }
    dialogs::TopLevelStyle style;
    style.title = CShortScriptEdit::kTitle;
    style.resizable = true;
    style.closable = true;
    // Half the template's size in whole pixels: a 301x200 template gives a minimum of 150x100.
    style.minSize = {m_pScriptBox->TemplateWidth() / 2, m_pScriptBox->TemplateHeight() / 2};
    m_pScriptBox->ShowWindow(true);
    m_layer.AddWindow(style, *m_pScriptBox, kScriptBoxPlace);
    // Focus goes straight to the text field, so typing can begin at once; the character of the
    // opening key is dropped in HandleMessage and does not land there.
    dialogs::Desktop::Instance().SetFocus(&m_pScriptBox->TextBox());
    Logger::Instance().Log(Logger::Notice, kEditorLayerLog, __LINE__, "Script box shown");
}
