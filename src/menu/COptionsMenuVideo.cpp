// The options screen's VIDEO/AUDIO page: the working copy of the launcher
// settings, taken from the live record at each load.
#include "menu/COptionsMenu.h"

#include "config/StartupSettings.h"
#include "menu/ClientLink.h"

namespace Gui {

StartupSettings* COptionsMenu::liveStartupSettings()
{
    ClientLink* pLink = Framework::clientLink();
    return pLink ? pLink->startupSettings() : nullptr;
}

void COptionsMenu::buildVideoAudioPage() {}

void COptionsMenu::loadVideoAudio()
{
    const StartupSettings* pLive = liveStartupSettings();
    if (pLive)
        m_startup = std::make_unique<StartupSettings>(*pLive);
}

void COptionsMenu::onResolutionChanged() {}

void COptionsMenu::onVideoBoxChanged(uint32_t) {}

void COptionsMenu::onBrightnessChanged() {}

void COptionsMenu::onVSyncToggled() {}

void COptionsMenu::onVolumeChanged(uint32_t) {}

} // namespace Gui
