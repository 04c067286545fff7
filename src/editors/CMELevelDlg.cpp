/*
 * Edits a level record's name and its first level-of-detail entry directly in the mesh's data.
 * ShowLevel borrows the record and fills the boxes; Enter in a box reaches OnMessage, which writes
 * the text to the record and lets the main dialog update itself. With no record set, the edit
 * handlers do nothing.
 */
#include "editors/CMELevelDlg.h"

#include "editors/CMEMainDlg.h"
#include "editors/MeshEditorLayout.h"

#include "scene/XLevel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using meshlayout::DuRect;

bool CMELevelDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreateWnd(pParent, DuRect(0, 0, 186, 155), 5))
        return false;
    m_groups = {{7, 7, 172, 141, "Level"}};
    m_labels = {{14, 22, "Name:"}, {14, 38, "State:"}, {14, 54, "Camera:"}, {14, 70, "Size"}};
    m_name.CreateWnd(this, DuRect(58, 20, 109, 14), kNameId);
    m_state.CreateWnd(this, DuRect(58, 36, 109, 14), kStateId);
    m_camera.CreateWnd(this, DuRect(58, 52, 109, 14), kCameraId);
    m_size.CreateWnd(this, DuRect(57, 68, 109, 14), kSizeId);
    return true;
}

CEditEx& CMELevelDlg::Field(int nId)
{
    switch (nId) {
    case kStateId: return m_state;
    case kCameraId: return m_camera;
    case kSizeId: return m_size;
    default: return m_name;
    }
}

void CMELevelDlg::ShowLevel(XLevel* pLevel, XMesh* pMesh, CMEMesh* pView)
{
    m_pLevel = pLevel;
    m_pMesh = pMesh;
    m_pView = pView;
    if (!pLevel)
        return;
    m_name.SetText(pLevel->m_sName.c_str());
    if (pLevel->m_aLods.IsEmpty())
        return;
    const XLodInfo& lod = pLevel->m_aLods[0];
    m_state.SetText(lod.m_sName.c_str());
    m_camera.SetText(lod.m_sTarget.c_str());
    char szSize[64];
    // Three decimals are shown, so 1.23456 appears as "1.235" while the record keeps its full
    // value.
    std::snprintf(szSize, sizeof(szSize), "%.3f", static_cast<double>(lod.m_fDistance));
    m_size.SetText(szSize);
}

void CMELevelDlg::OnNameChanged()
{
    if (!m_pLevel)
        return;
    // The old name must be copied before the assignment, because UpdateLevel receives it next to
    // the already renamed level.
    const StringA sOld = m_pLevel->m_sName;
    m_pLevel->m_sName = m_name.GetWindowText().c_str();
    if (CMEMainDlg* pMain = MainDlg())
        pMain->UpdateLevel(*m_pLevel, sOld);
}

void CMELevelDlg::OnDetailChanged(int nId)
{
    if (!m_pLevel)
        return;
    // A level without entries gets its first one here, so index 0 below is valid whichever of the
    // three boxes was edited.
    if (m_pLevel->m_aLods.IsEmpty())
        m_pLevel->m_aLods.AddNew();
    XLodInfo& lod = m_pLevel->m_aLods[0];
    const std::string text = Field(nId).GetWindowText();
    if (nId == kStateId)
        lod.m_sName = text.c_str();
    else if (nId == kCameraId)
        lod.m_sTarget = text.c_str();
    else
    {
        // Unreadable text (and what is no finite number) gives 0.
        const float fSize = static_cast<float>(std::strtod(text.c_str(), nullptr));
        // Reading stops at the first character that does not fit, so "12abc" gives 12, while
        // "1e999" overflows to infinity and is stored as 0.
        lod.m_fDistance = std::isfinite(fSize) ? fSize : 0.0f;
    }
    // The name has not changed here, so the current one also serves as the old one.
    if (CMEMainDlg* pMain = MainDlg())
        pMain->UpdateLevel(*m_pLevel, m_pLevel->m_sName);
}

intptr_t CMELevelDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    (void)lParam;
    if (uMsg != CEditEx::s_msgEnter || !pSender)
        return 0;
    if (pSender == &m_name)
        OnNameChanged();
    else if (pSender == &m_state || pSender == &m_camera || pSender == &m_size)
        OnDetailChanged(pSender->GetDlgCtrlID());
    return 0;
}
