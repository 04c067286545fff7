#include "editors/CPEditor.h"

#include "editors/CPEMainDlg.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/EditorLayer.h"

#include <algorithm>

namespace {
// Where the window first stands: at the right edge, kept on the screen.
constexpr dialogs::Point kPEPlace{1000, 0};
} // namespace

CPEditor::CPEditor(ParticleSystem* pSystem) : m_pSystem(pSystem) {}

CPEditor::~CPEditor()
{
    Hide();
    if (m_pDialog)
        m_pDialog->DestroyWindow();
    m_pDialog.reset();
}

void CPEditor::Show(dialogs::EditorLayer& layer)
{
    if (!m_pDialog) {
        m_pDialog = std::make_unique<CPEMainDlg>();
        m_pDialog->Create(m_pSystem);
    } else {
        // The library may have been read anew since the window was last shown.
        m_pDialog->FillTree();
    }
    const dialogs::Rect rect = m_pDialog->GetWindowRect();
    const int nScreenWidth = dialogs::Desktop::Instance().ScreenWidth();
    const dialogs::Point place{std::max(0, std::min(kPEPlace.x, nScreenWidth - rect.Width())), kPEPlace.y};
    layer.AddWindow(CPEMainDlg::kTitle, *m_pDialog, place);
    m_pLayer = &layer;
}

void CPEditor::Hide()
{
    if (m_pLayer && m_pDialog)
        m_pLayer->RemoveWindow(*m_pDialog);
    m_pLayer = nullptr;
}
