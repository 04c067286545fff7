/*
 * Turns an effect description into text for three edit fields and back, and turns clicks on four
 * buttons into play messages. Enter in a field tells the parent that data changed; whoever handles
 * that calls ReadEffect, which takes all three fields at once. Clicks skip the parent and go
 * straight to the top window.
 */
#include "editors/CPEEmitterDlg.h"

#include "editors/ParticleEditorLayout.h"

#include "view/ParticleEffectDesc.h"

#include <cstdio>
#include <cstdlib>

using pelayout::DuRect;

namespace {

struct PEPlayButton {
    int id;
    dialogs::Rect rect;
    const char* text;
};

// Create and Button pair row i with m_buttons[i], so the table and that array must keep the same
// length.
const PEPlayButton kPEPlayButtons[4] = {{CPEEmitterDlg::kLoopId, DuRect(13, 94, 74, 14), "Loop play"},
                                        {CPEEmitterDlg::kEmitId, DuRect(95, 94, 76, 14), "Emit period"},
                                        {CPEEmitterDlg::kEmitOnceId, DuRect(13, 111, 74, 14), "Emit once"},
                                        {CPEEmitterDlg::kStopId, DuRect(95, 111, 76, 14), "Stop play"}};

} // namespace

bool CPEEmitterDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreatePage(pParent, kTemplateId, 186, 160))
        return false;
    AddGroup(7, 7, 172, 72, "General");
    AddGroup(7, 81, 172, 50, "Batch play");
    AddLabel(13, 22, "Name:");
    AddLabel(13, 40, "Life time:");
    AddLabel(13, 58, "Periods:");
    m_name.CreateWnd(this, DuRect(60, 20, 110, 14), kNameId);
    m_lifeTime.CreateWnd(this, DuRect(60, 38, 110, 14), kLifeTimeId);
    m_periods.CreateWnd(this, DuRect(60, 56, 110, 14), kPeriodsId);
    for (size_t i = 0; i < 4; ++i) {
        m_buttons[i].CreateWnd(this, kPEPlayButtons[i].rect, kPEPlayButtons[i].id);
        m_buttons[i].SetWindowText(kPEPlayButtons[i].text);
    }
    return true;
}

CEditEx& CPEEmitterDlg::Field(int nId) noexcept
{
    // Any id other than the life time's or the periods' gives the name field.
    return nId == kLifeTimeId ? m_lifeTime : nId == kPeriodsId ? m_periods : m_name;
}

CMEButton& CPEEmitterDlg::Button(int nId) noexcept
{
    for (size_t i = 0; i < 4; ++i)
        if (kPEPlayButtons[i].id == nId)
            return m_buttons[i];
    // An unknown id falls back to the loop button.
    return m_buttons[0];
}

void CPEEmitterDlg::ShowEffect(const ParticleEffectDesc& effect)
{
    // 64 bytes hold even the largest float under "%f": a sign, 39 digits, the point and 6 decimals
    // make 47 characters.
    char text[64];
    m_name.SetText(effect.name.c_str());
    std::snprintf(text, sizeof text, "%f", static_cast<double>(effect.period_time));
    m_lifeTime.SetText(text);
    std::snprintf(text, sizeof text, "%d", effect.periods);
    m_periods.SetText(text);
}

void CPEEmitterDlg::ReadEffect(ParticleEffectDesc& effect) const
{
    effect.name = m_name.GetWindowText().c_str();
    // Text that does not start with a number reads as 0, and trailing text is ignored: "1.5s"
    // gives 1.5.
    effect.period_time = static_cast<float>(std::atof(m_lifeTime.GetWindowText().c_str()));
    effect.periods = std::atoi(m_periods.GetWindowText().c_str());
}

intptr_t CPEEmitterDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t)
{
    if (uMsg == CEditEx::s_msgEnter) {
        NotifyParent(s_msgDataChanged, 0);
        return 0;
    }
    if (uMsg != CMEButton::s_msgClicked || !pSender)
        return 0;
    // Play commands go to the top-level window: the editor's main window.
    dialogs::Wnd* pTop = this;
    // Ends at the window that has no parent.
    while (pTop->GetParent())
        pTop = pTop->GetParent();
    switch (pSender->GetDlgCtrlID()) {
    case kLoopId: pTop->SendMessage(s_msgPlayLoop, this, 0); break;
    case kEmitId: pTop->SendMessage(s_msgPlayEmit, this, 0); break;
    case kEmitOnceId: pTop->SendMessage(s_msgPlayEmitOnce, this, 0); break;
    case kStopId: pTop->SendMessage(s_msgStopPlay, this, 0); break;
    default: break;
    }
    return 0;
}
