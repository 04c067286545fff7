/*
 * Creates the mesh editor's main window on the first Show, places it in the given layer and takes
 * it out on Hide, keeping the dialog for the next Show.
 */
#include "editors/CMEditor.h"

#include "editors/CMEMainDlg.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/EditorLayer.h"

#include <algorithm>

namespace {
// Where the window first stands: right of the game's view, kept on the screen.
constexpr dialogs::Point kPlace{800, -20};
} // namespace

CMEditor::CMEditor() = default;

CMEditor::~CMEditor()
{
    // Takes the window out of the layer before it is destroyed, while m_pDialog still points to
    // it.
    Hide();
    if (m_pDialog)
        m_pDialog->DestroyWindow();
    m_pDialog.reset();
}

void CMEditor::Show(dialogs::EditorLayer& layer)
{
    if (!m_pDialog) {
        m_pDialog = std::make_unique<CMEMainDlg>();
        m_pDialog->Create(&layer);
    }
    const dialogs::Rect rect = m_pDialog->GetWindowRect();
    const int nScreenWidth = dialogs::Desktop::Instance().ScreenWidth();
    // On a 1024 pixel screen a 300 pixel window gets x = min(800, 724) = 724, and y = -20 becomes
    // 0.
    const dialogs::Point place{std::max(0, std::min(kPlace.x, nScreenWidth - rect.Width())), std::max(0, kPlace.y)};
    layer.AddWindow(CMEMainDlg::kTitle, *m_pDialog, place);
    m_pLayer = &layer;
}

void CMEditor::Hide()
{
    if (m_pLayer && m_pDialog)
        m_pLayer->RemoveWindow(*m_pDialog);
    m_pLayer = nullptr;
}
