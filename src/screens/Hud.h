#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "world/ObjectPtr.h"

#include <sigc++/sigc++.h>

#include <cstdint>

class CAbstract3DObject;

namespace Gui {

class Hud1p;
class Hud3p;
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

    static RefPtr<Hud> create();
    ~Hud() override;

    int32_t getMode() const noexcept { return m_nMode; }
    int32_t getPrevMode() const noexcept { return m_nPrevMode; }
    // Takes the mode, remembering the one before; a mode outside 0..3 is
    // refused.
    void changeHud(int32_t nMode);

    // The two HUD widgets of the in-game screen, either may be null.
    void setHuds(Hud1p* pHud1p, Hud3p* pHud3p);
    // The static panel of the third-person HUD; null without one.
    StaticPanel* getStaticPanel() const;

    sigc::signal<void(int32_t)> signalModeChanged;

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
    Hud();
};

} // namespace Gui
