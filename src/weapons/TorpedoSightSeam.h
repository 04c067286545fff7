#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstract3DObject;
class CAbstractInteractiveObject;
class CTorpedoSight;

// What the torpedo sight needs of the in-game screens, the GUI and the
// camera policies above it: the HUD's view mode and context, the message
// line, the target marker, the binocular overlay and the fixed camera on
// the sight. Inert until the screens register; the game then runs without
// a HUD, in the normal view.
class TorpedoSightSeam {
public:
    // The HUD's view modes.
    static constexpr int32_t kViewNormal = 1;
    static constexpr int32_t kViewBinocular = 2;
    static constexpr int32_t kViewTactical = 3;

    static void Register(TorpedoSightSeam* pSeam) noexcept;
    static TorpedoSightSeam& Get() noexcept;

    virtual ~TorpedoSightSeam() = default;

    virtual int32_t GetHudMode() const { return kViewNormal; }
    // The HUD context's torpedo-sight flag: the HUD marks the sight's
    // target while it is set.
    virtual void SetSightContext(bool bOn) { (void)bOn; }
    // The message line: shown with a text and colour, or hidden.
    virtual void ShowMessageLine(const StringA& sText, uint32_t dwColor)
    {
        (void)sText;
        (void)dwColor;
    }
    virtual void HideMessageLine() {}
    // The sight's hit-or-miss marker on its target, with the skin image
    // ("TorpedoSprite" or "TorpedoMissSprite"); hidden, or given up with
    // the sight.
    virtual void ShowTargetMarker(CTorpedoSight& sight, CAbstractInteractiveObject& target, const char* pszImage)
    {
        (void)sight;
        (void)target;
        (void)pszImage;
    }
    virtual void HideTargetMarker(CTorpedoSight& sight) { (void)sight; }
    virtual void ReleaseTargetMarker(CTorpedoSight& sight) { (void)sight; }
    // The binocular sight's overlay ("Binocular.BitmapTorpedoSight", 100 x
    // 100) added to or taken off the in-game screen.
    virtual void ShowBinocularImage(CTorpedoSight& sight, bool bShow)
    {
        (void)sight;
        (void)bShow;
    }
    // The current camera takes the fixed policy on the object at the offset.
    virtual void SetFixedCameraPolicy(CAbstract3DObject& object, const float3& vcOffset)
    {
        (void)object;
        (void)vcOffset;
    }
};
