#pragma once
// The particle editor's holder: it owns the main window over the particle
// system's library and shows it in the editor layer over the running game,
// or hides it (the particle ground stays where it was placed).
#include <memory>

class CPEMainDlg;
class ParticleSystem;

namespace dialogs {
class EditorLayer;
}

class CPEditor {
public:
    explicit CPEditor(ParticleSystem* pSystem);
    ~CPEditor();
    CPEditor(const CPEditor&) = delete;
    CPEditor& operator=(const CPEditor&) = delete;

    // Creates the main window on first use and shows it in the layer.
    void Show(dialogs::EditorLayer& layer);
    void Hide();
    bool IsShown() const noexcept { return m_pLayer != nullptr; }
    CPEMainDlg* Dialog() const noexcept { return m_pDialog.get(); }

private:
    ParticleSystem* m_pSystem;
    std::unique_ptr<CPEMainDlg> m_pDialog;
    dialogs::EditorLayer* m_pLayer = nullptr;
};
