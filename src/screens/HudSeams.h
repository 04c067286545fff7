#pragma once
#include "core/RefPtr.h"
#include "screens/ObjectTargetHighlight.h"
#include "weapons/TorpedoSightSeam.h"

#include <cstdint>
#include <map>

class CAbstractInteractiveObject;
class CWeaponObject;

namespace Gui {

class Hud;
class Image;

// What the libraries below ask of the in-game screen's HUD context, for the
// program to register: each answers as "no HUD" while the GUI has none.
namespace HudSeams {

// The in-game screen's context; null before the GUI has one.
Hud* CurrentHud();
bool IsBinocularView();
void CloseBinocularView();
// The vessel the HUD serves.
CAbstractInteractiveObject* GetPlayerUnit();
bool IsTacticView();
// The rain is heard from a station of the player's vessel and at a weapon.
bool IsRainHeard();
// False without an active weapon selection; else whether it is this one.
bool GetSelectedWeapon(bool& bIsThis, const CWeaponObject* pWeapon);
// The mission's result: 1 completed, 2 failed.
void ShowResultScreen(int nMode);

} // namespace HudSeams

// The torpedo sight's view of the HUD: the view mode, the focus mark and
// the binocular sight's overlay.
class HudTorpedoSightSeam final : public TorpedoSightSeam {
public:
    HudTorpedoSightSeam();
    ~HudTorpedoSightSeam() override;

    int32_t GetHudMode() const override;
    void SetSightContext(bool bOn) override;
    void ShowBinocularImage(CTorpedoSight& sight, bool bShow) override;
    // Each sight's hit-or-miss mark with its distance, on the in-game
    // screen while the sight shows it.
    void ShowTargetMarker(CTorpedoSight& sight, CAbstractInteractiveObject& target, const char* pszImage) override;
    void HideTargetMarker(CTorpedoSight& sight) override;
    void ReleaseTargetMarker(CTorpedoSight& sight) override;
    ObjectTargetHighlight* findTargetMarker(const CTorpedoSight& sight) const;

private:
    RefPtr<Image> m_pOverlay;
    std::map<const CTorpedoSight*, RefPtr<ObjectTargetHighlight>> m_markers;
};

} // namespace Gui
