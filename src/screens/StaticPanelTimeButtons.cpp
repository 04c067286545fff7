// The command block's game-speed buttons: pause, 1x, 2x and 4x. The speed
// itself is the current root's; the buttons only mirror it.
#include "screens/StaticPanel.h"

#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ToggleButton.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

constexpr int32_t kPauseButton = 0;
constexpr int32_t kNormalButton = 1;
constexpr int32_t kDoubleButton = 2;
constexpr int32_t kFourfoldButton = 3;
constexpr float kMaxScale = 4.0f;

// The speed button that shows the scale; -1 for a scale of none of them.
int32_t ButtonOfScale(float s)
{
    if (std::fabs(s) < 0.1f)
        return kPauseButton;
    if (std::fabs(s - 1.0f) < 0.1f)
        return kNormalButton;
    if (std::fabs(s - 2.0f) < 0.1f)
        return kDoubleButton;
    if (std::fabs(s - 4.0f) < 0.1f)
        return kFourfoldButton;
    return -1;
}

} // namespace

void StaticPanel::speedUp()
{
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return;
    if (pRoot->IsPaused()) {
        ScreensHost::client().requestPause(false);
        pRoot->SetTimeScale(1.0f);
    } else {
        pRoot->SetTimeScale(std::min(std::max(2.0f * pRoot->GetTimeScale(), 0.0f), kMaxScale));
    }
    refreshTimeButtons();
}

void StaticPanel::pressTimeButton(int32_t k)
{
    if (k < kPauseButton || k > kFourfoldButton)
        return;
    // The button flipped itself on the click: the flip is undone, and the
    // refresh below presses the button of the speed that results.
    ToggleButton& button = *m_buttons[size_t(k)];
    button.setDown(!button.isDown());
    if (m_pHud3p && m_pHud3p->getSelectionFrame() && m_pHud3p->getSelectionFrame()->visibleFlag())
        return;
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return;
    switch (k) {
    case kPauseButton:
        pRoot->SetTimeScale(1.0f);
        Hud::applyTimeScale(*this);
        break;
    case kNormalButton:
        if (!pRoot->IsPaused())
            pRoot->Pause();
        speedUp();
        break;
    default:
        if (pRoot->IsPaused())
            pRoot->Resume();
        pRoot->SetTimeScale(k == kDoubleButton ? 1.0f : 2.0f);
        speedUp();
        break;
    }
}

void StaticPanel::refreshTimeButtons()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    CRootObject* pRoot = CRootObject::Current();
    if (!pScreen || !pRoot)
        return;
    for (const RefPtr<Image>& cover : m_timeOverlays)
        if (cover)
            cover->hide();
    // A mission without speed-up covers the two fast buttons.
    if (std::fabs(pRoot->GetMaxTimeScale() - 1.0f) < 1e-6f) {
        for (int32_t k : {kDoubleButton, kFourfoldButton})
            if (m_timeOverlays[size_t(k)])
                m_timeOverlays[size_t(k)]->show();
    }
    const int32_t selected = ButtonOfScale(pRoot->GetTimeScale());
    if (selected < 0 || !m_buttons[size_t(selected)] || m_buttons[size_t(selected)]->isDown())
        return;
    pScreen->showSpeedText(selected);
    for (int32_t k = kPauseButton; k <= kFourfoldButton; ++k)
        if (m_buttons[size_t(k)])
            m_buttons[size_t(k)]->setDown(k == selected);
}

void StaticPanel::cancelAttack()
{
    m_bAttackArmed = false;
    resetAttackCursor();
}

void StaticPanel::resetAttackCursor()
{
    if (Cursor* pCursor = ScreensHost::framework().cursor())
        pCursor->setAppearance(Cursor::Arrow);
    m_nWeaponKind = kAllWeapons;
}

} // namespace Gui
