/*
 * Carries a match's texts, death bar, statistics and mouse query to the in-game screen and the
 * input system. Calls that need the screen look it up anew and do nothing while there is none, so
 * no pointer to it is kept between calls. TranslatedFormat works apart from the class and chooses
 * between a key and its translation.
 */
#include "net/MatchDisplay.h"

#include "config/Dictionary.h"
#include "config/InputSystem.h"
#include "gui/PBar2.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"

#include <cctype>

namespace Net {

namespace {

Gui::IngameScreen* Screen()
{
    return Gui::ScreensHost::framework().ingameScreen();
}

// The conversions of a format, in order ("%%" is none).
StringA Conversions(const StringA& sFormat)
{
    StringA sOut;
    const char* p = sFormat.c_str();
    for (; *p; ++p)
        if (*p == '%') {
            // For "%%" this stands on the second sign, and the loop's own step then passes it.
            ++p;
            if (*p == '%')
                continue;
            // Flags, width and precision do not count: "%5.2f of %d" gives "fd", the same as "%f
            // of %d".
            while (*p && !std::isalpha(static_cast<unsigned char>(*p)))
                ++p;
            // The text ended inside a conversion; without the break the loop would step past the
            // terminator.
            if (!*p)
                break;
            sOut += StringA(p, 1);
        }
    return sOut;
}

} // namespace

StringA TranslatedFormat(const char* pszKey)
{
    const StringA sKey(pszKey);
    const StringA& sText = Gui::Dictionary::Instance().Translate(sKey);
    // Kind and order must both agree. For the key "%s: %d" a translation "%d: %s" gives "ds"
    // against "sd", so the key itself is returned.
    return Conversions(sText) == Conversions(sKey) ? sText : sKey;
}

bool MatchDisplay::isIngameCurrent() const
{
    return Gui::ScreensHost::framework().isIngameScreenCurrent();
}

void MatchDisplay::makeIngameCurrent()
{
    if (!isIngameCurrent())
        Gui::ScreensHost::framework().returnToIngameScreen();
}

bool MatchDisplay::isLeftButtonDown() const
{
    const InputSystem* pInput = InputSystem::Instance();
    return pInput && pInput->GetInputValue(kLeftMouseButton) != 0;
}

void MatchDisplay::showHint(const StringA& sText, float fSeconds, float2 position, const StringA& sStyle)
{
    // A negative time reaches the screen as 0, while 3.5 passes unchanged.
    if (Gui::IngameScreen* pScreen = Screen())
        pScreen->showMessage(sText, sStyle == kHintStyle, position, fSeconds < 0.0f ? 0.0f : fSeconds, true, true,
                             0xFFFFFFFFu);
}

void MatchDisplay::clearHints()
{
    if (Gui::IngameScreen* pScreen = Screen())
        pScreen->clearHints();
}

void MatchDisplay::addListLine(const StringA& sText)
{
    // The HUD's message log, which both HUDs show and which scrolls on;
    // a free-standing text would stay in the middle of the screen.
    if (Gui::IngameScreen* pScreen = Screen())
        if (Gui::Hud* pHud = pScreen->getContext())
            pHud->addMessage(sText);
}

void MatchDisplay::setDeathBar(float fShare, bool bShown)
{
    Gui::IngameScreen* pScreen = Screen();
    if (!pScreen)
        return;
    Gui::PBar2& bar = pScreen->getRespawnBar();
    // Set before the bar is shown, so it does not appear with its previous share.
    bar.setScaler(fShare);
    bShown ? bar.show() : bar.hide();
}

void MatchDisplay::attachStatistics()
{
    if (Gui::IngameScreen* pScreen = Screen())
        pScreen->attachNetStatistics();
}

sigc::connection MatchDisplay::connectDraw(sigc::slot<void(Gui::Renderer&)> draw)
{
    Gui::IngameScreen* pScreen = Screen();
    return pScreen ? pScreen->m_signalRender.connect(std::move(draw)) : sigc::connection();
}

} // namespace Net
