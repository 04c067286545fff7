#pragma once
// The particle editor's effect page: the effect's name, life time and
// periods, and the buttons that play the selected effect on the particle
// ground (looped, as periodic bursts, once) or stop it. Edits are announced
// to the host panel; play commands go to the editor's main window.
#include "editors/CEditEx.h"
#include "editors/CMEButton.h"
#include "editors/CPEPage.h"

#include "core/StringA.h"

#include "platform/dialogs/WindowMessages.h"

#include <cstdint>

struct ParticleEffectDesc;

class CPEEmitterDlg : public CPEPage {
public:
    static inline const unsigned s_msgDataChanged = dialogs::RegisterWindowMessage("CPEEmitterDlg::s_msgDataChanged");
    static inline const unsigned s_msgPlayLoop = dialogs::RegisterWindowMessage("CPEEmitterDlg::s_msgPlayLoop");
    static inline const unsigned s_msgPlayEmit = dialogs::RegisterWindowMessage("CPEEmitterDlg::s_msgPlayEmit");
    static inline const unsigned s_msgPlayEmitOnce =
        dialogs::RegisterWindowMessage("CPEEmitterDlg::s_msgPlayEmitOnce");
    static inline const unsigned s_msgStopPlay = dialogs::RegisterWindowMessage("CPEEmitterDlg::s_msgStopPlay");
    static constexpr int kTemplateId = 105;
    static constexpr int kNameId = 1023, kLifeTimeId = 1016, kPeriodsId = 1021;
    static constexpr int kLoopId = 1030, kEmitId = 10035, kEmitOnceId = 10036, kStopId = 1032;

    bool Create(dialogs::Wnd* pParent);
    void ShowEffect(const ParticleEffectDesc& effect);
    // Name, period time and periods from the fields.
    void ReadEffect(ParticleEffectDesc& effect) const;

    CEditEx& Field(int nId) noexcept;
    CMEButton& Button(int nId) noexcept;

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    CEditEx m_name;
    CEditEx m_lifeTime;
    CEditEx m_periods;
    CMEButton m_buttons[4];
};
