// The HUD context driven by bytes: view switches to any mode with or without
// a target, the binocular view opened and left, weapon buttons asked for
// with any request over rows with any buttons out of reach, the screen
// switch with any kind and pause policy while the framework shows the
// in-game screen or a dialog, lines of any length for the message log, and
// throttle steps of any size. After every call the context stays within its
// modes, the selected button is one of the six and the log stays within its
// bound; a view switch leaves the view open only in the binocular mode.
#include "core/Logger.h"
#include "gui/Box.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ToggleButton.h"
#include "naval/CNavalObject.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Small values mostly, now and then anything.
    int32_t number()
    {
        const uint8_t b = next();
        if (b < 0xF0)
            return int32_t(b % 12) - 4;
        int32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n = int32_t(uint32_t(n) << 8 | next());
        return n;
    }
    bool more() const { return m_pos < m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

class Framework : public Gui::ScreensHost::Framework {
public:
    Gui::IngameScreen* ingameScreen() const override { return screen; }
    bool isIngameScreenCurrent() const override { return ingame; }
    void returnToIngameScreen() override { ingame = true; }
    void showPauseDialog() override { ingame = false; }
    bool hasDebriefing() const override { return debriefing; }
    void showDebriefing(int) override { ingame = false; }
    void showHelpScreen() override { ingame = false; }
    void showOptionsScreen() override { ingame = false; }
    void showExitScreen() override { ingame = false; }
    bool isHelpOrPauseMenuVisible() const override { return helpOrPause; }

    Gui::IngameScreen* screen = nullptr;
    bool ingame = true;
    bool helpOrPause = false;
    bool debriefing = true;
};

class Client : public Gui::ScreensHost::Client {
public:
    void requestPause(bool pause) override { paused = pause; }
    bool isPaused() const override { return paused; }
    bool isNetworkGame() const override { return network; }

    bool paused = false;
    bool network = false;
};

void MakeWeaponRow(Gui::StaticPanel& panel, uint8_t reachable)
{
    panel.m_pWeaponRow = Gui::HBox::create();
    panel.m_weaponSlots.SetSize(0);
    for (int i = 0; i < Gui::StaticPanel::kWeaponSlotCount; ++i) {
        Gui::StaticPanel::WeaponSlot slot;
        slot.cell = Gui::TooltipGenCont::create();
        slot.button = Gui::ToggleButton::create();
        slot.button->switchPickable((reachable >> (i % 8)) & 1);
        if (i % 3 != 2 || (reachable & 0x80))
            panel.m_pWeaponRow->packStart(slot.cell.Get(), false, Gui::Box::Shrink, 0.0f, 0.0f);
        panel.m_weaponSlots.Add(slot);
    }
}

void CheckContext(const Gui::Hud& hud, const Gui::IngameScreen& screen)
{
    Check(hud.getMode() >= Gui::Hud::kNoHud && hud.getMode() <= Gui::Hud::kThirdPerson);
    const Gui::IngameScreen::BinocularView& view = screen.getBinocular();
    Check(view.weaponIndex >= 0 && view.weaponIndex <= Gui::Hud::kWeaponButtons);
    Check(Gui::Hud::messageLog().GetLength() < Gui::Hud::kMessageLogLimit + 300);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    Bytes in(data, size);
    Framework framework;
    Client client;
    Gui::ScreensHost::setFramework(&framework);
    Gui::ScreensHost::setClient(&client);
    {
        RefPtr<Gui::IngameScreen> screen = Gui::IngameScreen::create();
        framework.screen = screen.Get();
        RefPtr<Gui::Hud3p> hud3p = Gui::Hud3p::create(nullptr);
        Gui::Hud& hud = *screen->getContext();
        hud.setHuds(nullptr, hud3p.Get());
        MakeWeaponRow(*hud3p->getStaticPanel(), in.next());
        auto* pTarget = new CNavalObject();
        pTarget->navalcabin_binoculartype = uint32_t(in.number());
        for (int n = 0; in.more() && n < 300; ++n) {
            const uint8_t op = in.next();
            CNavalObject* pWith = op & 0x80 ? pTarget : nullptr;
            switch (op % 9) {
            case 0: {
                const int32_t mode = in.number();
                hud.changeHud(mode, pWith);
                // A switch closes the view and opens it again only for the
                // binocular mode; a refused one changes nothing.
                const bool open = screen->getBinocular().frame->parentContainer() != nullptr;
                Check(mode < Gui::Hud::kNoHud || mode > Gui::Hud::kThirdPerson || !open ||
                      hud.getMode() == Gui::Hud::kBinocular);
                break;
            }
            case 1: hud.enableBinocular(pWith); break;
            case 2: hud.disableBinocular(); break;
            case 3: hud.selectWeaponButton(in.number()); break;
            case 4: Gui::SwitchIngameScreen(hud, in.number(), in.number()); break;
            case 5: hud.addMessage(std::string(size_t(in.next()), char('a' + op % 26)).c_str()); break;
            case 6: hud.stepThrottle(in.number()); break;
            case 7:
                framework.ingame = !framework.ingame;
                framework.helpOrPause = op & 0x40;
                client.network = op & 0x20;
                framework.debriefing = op & 0x10;
                break;
            default: hud.setupBinocularView(in.number()); break;
            }
            CheckContext(hud, *screen);
        }
        hud.setHuds(nullptr, nullptr);
        pTarget->Release();
    }
    Gui::Hud::clearMessageLog();
    Gui::ScreensHost::setClient(nullptr);
    Gui::ScreensHost::setFramework(nullptr);
    return 0;
}
