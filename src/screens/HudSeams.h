#pragma once
#include "core/RefPtr.h"
#include "screens/ObjectTargetHighlight.h"
#include "weapons/TorpedoSightSeam.h"

#include <cstdint>
#include <map>

class CAbstractInteractiveObject;
class CRootObject;
class CWeaponObject;

namespace Gui {

class Hud;
class Image;
class Label;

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
// The Pause command while the in-game screen with its static panel is the
// current screen: a paused root runs again, a running one pauses, both
// through the panel's game-speed step. False elsewhere: the client pauses
// by itself then.
bool PauseFromHud(CRootObject& root);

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
    // The sight's one line of text under its picture ("No target
    // selected"), shown in the colour given.
    void ShowMessageLine(const StringA& sText, uint32_t dwColor) override;
    void HideMessageLine() override;
    Label* messageLine() const noexcept { return m_pMessageLine.Get(); }
    // The view through the sight: the current camera looks from the
    // sight's camera mount.
    void SetFixedCameraPolicy(CAbstract3DObject& object, const float3& vcOffset) override;

private:
    RefPtr<Image> m_pOverlay;
    RefPtr<Label> m_pMessageLine;
    std::map<const CTorpedoSight*, RefPtr<ObjectTargetHighlight>> m_markers;
};

} // namespace Gui
