#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "world/ObjectPtr.h"

#include <sigc++/sigc++.h>

#include <cstdint>

class CAbstract3DObject;
class CNavalCabin;
class CNavalObject;
class CSearchlightObject;
class CTorpedoSight;
class CRootObject;
class CWeaponObject;

namespace Gui {

class Hud1p;
class Hud3p;
class IngameScreen;
class SidePanel;
class SidePanelController;
class StaticPanel;

// The HUD context of the in-game screen: which view the player has and the
// objects the HUD serves. Scripts know it as their "Hud" object.
// Modes: 0 no HUD, 1 first-person HUD, 2 binocular view, 3 third-person HUD.
class Hud : public RefClass<0>, public sigc::trackable {
public:
    static constexpr int32_t kNoHud = 0;
    static constexpr int32_t kFirstPerson = 1;
    static constexpr int32_t kBinocular = 2;
    static constexpr int32_t kThirdPerson = 3;
    // The binocular view's saved mode when none is saved.
    static constexpr int32_t kNoSavedMode = 4;
    // Binocular kinds: 0 closed, 1 binoculars, 3 rangefinder, else periscope.
    static constexpr int32_t kBinocularClosed = 0;
    static constexpr int32_t kBinoculars = 1;
    static constexpr int32_t kRangefinder = 3;
    // Weapon button requests besides a weapon type: keep the current one,
    // the next, the previous.
    static constexpr int32_t kKeepWeapon = -3;
    static constexpr int32_t kNextWeapon = -1;
    static constexpr int32_t kPrevWeapon = -2;
    static constexpr int32_t kWeaponButtons = 6;
    // The message log is halved when it reaches this length.
    static constexpr size_t kMessageLogLimit = 8192;

    // The context of the in-game screen that holds it.
    static RefPtr<Hud> create(IngameScreen* pScreen);
    ~Hud() override;

    int32_t getMode() const noexcept { return m_nMode; }
    int32_t getPrevMode() const noexcept { return m_nPrevMode; }
    IngameScreen* getScreen() const noexcept { return m_pScreen; }

    // The two HUD widgets of the in-game screen, either may be null.
    void setHuds(Hud1p* pHud1p, Hud3p* pHud3p);
    // The static panel of the third-person HUD; null without one.
    StaticPanel* getStaticPanel() const;
    // The third-person HUD's legend and tasks toggles; null without one.
    SidePanelController* getSidePanelController() const;
    SidePanel* getSidePanel() const;

    // The links the scripts fill: each sets its own link and the focus; the
    // one without an object only clears the focus.
    void setupContext();
    void setupContext(CNavalObject* pNaval);
    // A weapon with a binocular kind opens its view.
    void setupContext(CWeaponObject* pWeapon);
    void setupContext(CNavalCabin* pCabin);
    void setupContext(CTorpedoSight* pSight);
    void setupContext(CSearchlightObject* pSearchlight);
    // The vessel and the focus.
    void setupTacticContext(CNavalObject* pNaval);
    // No vessel.
    void setupFreeContext();

    // The view switch; a mode outside 0..3 is refused. The target is the
    // vessel the binocular view looks at.
    void changeHud(int32_t nMode, CAbstract3DObject* pTarget = nullptr);
    // Opens the binocular view of the kind, or closes it with kind 0.
    void setupBinocularView(int32_t nKind);
    // Into the binocular view, remembering the mode to return to.
    void enableBinocular(CAbstract3DObject* pTarget);
    // Back to the remembered mode; nothing when none is remembered.
    void disableBinocular();
    // The sight follows the object, or hides without one.
    void updateBinocularFocus(CAbstract3DObject* pObject);
    // Picks a weapon button of the static panel: a request of the
    // constants above or a weapon type (1 light, 2 flak, 3 heavy gun).
    void selectWeaponButton(int32_t nRequest);

    // Script queries.
    int32_t getHudType() const noexcept { return m_nMode; }
    bool isBinocular() const noexcept { return m_nMode == kBinocular; }
    bool isHudVisible() const;
    bool isLookAtNavalContext() const;
    bool isCabinContext() const;
    bool isTorpedoSightContext() const;
    bool isWeaponContext() const;
    // The repair buttons of the scripts outside the third-person view act
    // on the context's vessel.
    void pressRepair(int32_t nKind);
    // The start of a throttle step: the vessel's engine setting when there
    // is a vessel.
    void stepThrottle(int32_t nStep);

    // The HUD message log: newest line first, each followed by "\n ".
    void addMessage(const StringA& sText);
    // The labels that show the log bind to this one string.
    static StringA& messageLog() noexcept;
    static void clearMessageLog();

    // Game speed. A step down: a fast clock halves, a slow one pauses as the
    // profile and the mission allow; the panel's buttons follow.
    static void applyTimeScale(StaticPanel& panel);
    // The scripts' pause and time scale: through the step above while the
    // in-game screen has a static panel, plainly on the root otherwise.
    static void pause(CRootObject& root);
    static void _setTimeScale(CRootObject& root, float fScale);
    // The scripts' speed buttons: a step down and a step up.
    void pressGuiTime1x();
    void pressGuiTime2x();

    RefPtr<Hud1p> m_pHud1p;
    RefPtr<Hud3p> m_pHud3p;
    int32_t m_nMode = kNoHud;
    int32_t m_nPrevMode = kNoHud;
    // 1 while the torpedo sight has the player's focus.
    int32_t m_nFocusMark = 0;
    // Game time of the last line added to the message log.
    float m_fLastMessageTime = 0.0f;
    ObjectPtr m_naval;
    ObjectPtr m_weapon;
    ObjectPtr m_focus;
    ObjectPtr m_cabin;
    ObjectPtr m_torpedoSight;
    ObjectPtr m_searchlight;

private:
    explicit Hud(IngameScreen* pScreen);

    // The vessel as a vessel; null when the link holds something else.
    CNavalObject* naval() const;
    // The kinds the first-person weapon panels show for the context.
    void setWeaponKinds(int32_t nMain, int32_t nSecond);
    void swapHudChild(int32_t nMode);
    void openBinocularFor(CAbstract3DObject* pTarget);
    void lendMapToFirstPerson();
    void connectTeardown();

    IngameScreen* m_pScreen;
    sigc::connection m_teardown;
};

// Swaps the in-game screen for a dialog screen of the kind and back, under
// the pause policy (0 pause and restore, 1 no pause on the way out, 2 no
// restore on the way back, 3 neither).
void SwitchIngameScreen(Hud& context, int32_t nKind, int32_t nPausePolicy);

} // namespace Gui
