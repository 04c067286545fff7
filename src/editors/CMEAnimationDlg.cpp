/*
 * Shows one animation record and edits its name and speed, while the playback buttons act on the
 * mesh's view. ShowAnimation stores the borrowed record and view pointers and fills the fields;
 * OnMessage then routes Enter in the name box, slider moves and button clicks to their handlers.
 * These return early without a record, and the slider and buttons need the view as well, so Forget
 * makes the page inert. Speed is kept in both the view and the record, and the displayed duration
 * follows from it.
 */
#include "editors/CMEAnimationDlg.h"

#include "editors/CMEMainDlg.h"
#include "editors/CMEMesh.h"
#include "editors/MeshEditorLayout.h"

#include "scene/XAnimation.h"

#include <algorithm>
#include <cstdio>
#include <string>

using meshlayout::DuRect;

namespace {

std::string Fixed2(float f)
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%.2f", static_cast<double>(f));
    return sz;
}

} // namespace

bool CMEAnimationDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreateWnd(pParent, DuRect(0, 0, 186, 170), 1104))
        return false;
    m_groups = {{7, 7, 172, 103, "Animation"}, {7, 109, 172, 24, "Animation speed"}, {7, 133, 172, 30, "Sequence"}};
    m_labels = {{14, 20, "Name:"}, {14, 37, "Type:"}, {14, 54, "Nodes:"}, {14, 71, "Keys:"}, {14, 88, "Duration ( s ):"}};
    m_name.CreateWnd(this, DuRect(58, 18, 109, 14), kNameId);
    m_type.CreateWnd(this, DuRect(58, 35, 109, 14), kTypeId);
    m_nodes.CreateWnd(this, DuRect(125, 52, 42, 14), kNodesId);
    m_keys.CreateWnd(this, DuRect(125, 69, 42, 14), kKeysId);
    m_duration.CreateWnd(this, DuRect(125, 86, 42, 14), kDurationId);
    m_slider.CreateWnd(this, DuRect(18, 118, 153, 10), kSliderId);
    m_slider.SetRange(0, kSliderRange);
    const struct {
        int id;
        const char* caption;
    } buttons[] = {{kRewindId, "RV"}, {kStepBackId, "SB"}, {kPauseId, "PAUSE"},
                   {kPlayId, "PLAY"}, {kStepForwardId, "SF"}, {kToEndId, "FF"}};
    // The count must match both the table above and m_buttons. Left edges run 12, 40, up to 152,
    // leaving 6 units between buttons 22 wide.
    for (int i = 0; i < 6; ++i) {
        m_buttons[i].CreateWnd(this, DuRect(12 + 28 * i, 142, 22, 14), buttons[i].id);
        m_buttons[i].SetWindowText(buttons[i].caption);
    }
    return true;
}

CEditEx& CMEAnimationDlg::Field(int nId)
{
    switch (nId) {
    case kTypeId: return m_type;
    case kNodesId: return m_nodes;
    case kKeysId: return m_keys;
    case kDurationId: return m_duration;
    default: return m_name;
    }
}

// Playing time at the current speed: a duration of 3 at speed 1.5 shows "2.00". Without a view, or
// at speed 0, the old text stays.
void CMEAnimationDlg::ShowDuration()
{
    if (m_pView && m_pView->GetSpeed() != 0.0f)
        m_duration.SetText(Fixed2(m_pView->GetDuration() / m_pView->GetSpeed()));
}

void CMEAnimationDlg::ShowAnimation(CMEMesh* pView, XAnimation* pAnimation, XMesh* pMesh)
{
    m_pView = pView;
    m_pAnimation = pAnimation;
    m_pMesh = pMesh;
    if (!pAnimation)
        return;
    m_name.SetText(pAnimation->m_sName.c_str());
    // Blend shape keys take precedence over ordinary ones. In both cases the node count is taken
    // from the first key, hence the check for an empty array before index 0 is read.
    if (!pAnimation->m_aBlendShapeKeys.IsEmpty()) {
        m_type.SetText("Blend Shape");
        m_keys.SetText(std::to_string(pAnimation->m_aBlendShapeKeys.GetSize()));
        m_nodes.SetText(std::to_string(pAnimation->m_aBlendShapeKeys[0].m_aTargets.GetSize()));
    } else {
        m_type.SetText("");
        m_keys.SetText(std::to_string(pAnimation->m_aKeys.GetSize()));
        m_nodes.SetText(std::to_string(pAnimation->m_aKeys.IsEmpty() ? 0u : pAnimation->m_aKeys[0].m_aTransforms.GetSize()));
    }
    // A speed of 0.001 or less plays as 1. The record itself keeps its value until the slider is
    // moved.
    const float fSpeed = pAnimation->m_fSpeed > 0.001f ? pAnimation->m_fSpeed : 1.0f;
    if (pView) {
        pView->SetSpeed(fSpeed);
        pView->SetAnimation(pAnimation->m_sName);
    }
    // Comes after the view has received the speed and the animation, because both figures are read
    // back from the view.
    ShowDuration();
    m_slider.SetRange(0, kSliderRange);
    // One unit of speed is 400 / 4 = 100 positions, so speed 1.5 puts the slider at 150; OnSlider
    // reverses this with 150 * 4 / 400.
    m_slider.SetPos(static_cast<int>(kSliderRange / kMaxSpeed * fSpeed));
}

void CMEAnimationDlg::OnSlider(int nPos)
{
    if (!m_pAnimation || !m_pView)
        return;
    const float fSpeed = static_cast<float>(nPos) * kMaxSpeed / kSliderRange;
    // Position 0 is ignored and the previous speed stays, which also keeps ShowDuration from
    // dividing by zero.
    if (fSpeed == 0.0f)
        return;
    m_pView->SetSpeed(fSpeed);
    m_pAnimation->m_fSpeed = fSpeed;
    ShowDuration();
}

void CMEAnimationDlg::OnNameEnter()
{
    if (!m_pAnimation)
        return;
    // Copied before the record is overwritten, since the main dialog is given the old name along
    // with the renamed record.
    const StringA sOld = m_pAnimation->m_sName;
    m_pAnimation->m_sName = m_name.GetWindowText().c_str();
    CMEMainDlg* pMain = MainDlg();
    if (pMain && pMain->GetMeshCount() > 0)
        pMain->UpdateAnimationName(*m_pAnimation, sOld);
}

void CMEAnimationDlg::OnButton(int nId)
{
    if (!m_pAnimation || !m_pView)
        return;
    CMEMesh& view = *m_pView;
    const bool bSelected = view.GetAnimationIndex() >= 0;
    // Phase runs from 0 to 1, so the frame step becomes a fraction of the duration: 0.04 of 2 is
    // 0.02. From phase 0.99 a step forward is then cut to 1. Without a duration the step is 0.
    const float fStep = view.GetDuration() > 0.0f ? view.GetFrameStep() / view.GetDuration() : 0.0f;
    switch (nId) {
    case kPlayId: view.Play(); return;
    case kPauseId: view.Pause(); return;
    default: break;
    }
    // Rewinding, stepping and winding to the end pause playback first, even if the view has no
    // animation selected and the phase is left alone.
    view.Pause();
    if (!bSelected)
        return;
    switch (nId) {
    case kRewindId: view.SetPhase(0.0f); break;
    case kToEndId: view.SetPhase(1.0f); break;
    case kStepBackId: view.SetPhase(std::max(0.0f, view.GetPhase() - fStep)); break;
    case kStepForwardId: view.SetPhase(std::min(1.0f, view.GetPhase() + fStep)); break;
    default: break;
    }
}

intptr_t CMEAnimationDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    if (uMsg == CEditEx::s_msgEnter && pSender == &m_name)
        OnNameEnter();
    else if (uMsg == CMESlider::s_msgHScroll && pSender == &m_slider)
        OnSlider(static_cast<int>(lParam));
    else if (uMsg == CMEButton::s_msgClicked && pSender)
        OnButton(pSender->GetDlgCtrlID());
    return 0;
}
