#pragma once
// The mesh editor's holder: it owns the main window and shows it in the
// editor layer over the running game, or hides it (the opened meshes stay
// in the scene until removed).
#include "core/StringA.h"

#include <cstdint>
#include <memory>

class CMEMainDlg;

namespace dialogs {
class EditorLayer;
}

class CMEditor {
public:
    CMEditor();
    virtual ~CMEditor();
    CMEditor(const CMEditor&) = delete;
    CMEditor& operator=(const CMEditor&) = delete;

    // Creates the main window on first use and shows it in the layer.
    void Show(dialogs::EditorLayer& layer);
    void Hide();
    bool IsShown() const noexcept { return m_pLayer != nullptr; }
    CMEMainDlg* Dialog() const noexcept { return m_pDialog.get(); }

private:
    uint32_t m_dwFlags = 0;
    StringA m_sName;
    std::unique_ptr<CMEMainDlg> m_pDialog;
    dialogs::EditorLayer* m_pLayer = nullptr;
};
