#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"

#include <sigc++/sigc++.h>

#include <cstdint>

namespace Gui {

// The HUD context of the in-game screen: which view the player has.
// Modes: 0 no HUD, 1 first-person HUD, 2 binocular view, 3 third-person HUD.
class Hud : public RefClass<0>, public sigc::trackable {
public:
    static constexpr int32_t kNoHud = 0;
    static constexpr int32_t kFirstPerson = 1;
    static constexpr int32_t kBinocular = 2;
    static constexpr int32_t kThirdPerson = 3;

    static RefPtr<Hud> create() { return RefPtr<Hud>(new Hud); }

    int32_t getMode() const noexcept { return m_nMode; }
    int32_t getPrevMode() const noexcept { return m_nPrevMode; }
    // Takes the mode, remembering the one before; a mode outside 0..3 is
    // refused.
    void changeHud(int32_t nMode);

    sigc::signal<void(int32_t)> signalModeChanged;

private:
    Hud() = default;

    int32_t m_nMode = kNoHud;
    int32_t m_nPrevMode = kNoHud;
};

} // namespace Gui
