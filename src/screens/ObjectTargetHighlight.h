#pragma once
#include "core/Vector.h"
#include "screens/OverlayMark.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;

namespace Gui {

class AnimatedImage;
class Label;

// A sight mark drawn over an object of the 3D view on the in-game screen: a
// sprite tinted by the object's side, optionally labelled with the distance
// and the object's name, kept at the display's edge (or on the periscope's
// circle) while the object is out of view, and optionally turned towards it.
// It places itself every frame from the camera's angles to the object.
class ObjectTargetHighlight : public OverlayMark {
public:
    // Sight kinds.
    static constexpr int32_t kVesselMark = 1;
    static constexpr int32_t kTorpedoSight = 2;
    static constexpr int32_t kGunSight = 3;
    static constexpr int32_t kRocketSight = 4;
    // A lost target keeps its mark this long (whole seconds of game time).
    static constexpr float kLostSeconds = 3.0f;
    static constexpr float kLabelRefreshSeconds = 0.5f;
    static constexpr float kMaxRaise = 10.0f;

    static RefPtr<ObjectTargetHighlight> create();
    ~ObjectTargetHighlight() override;

    void init() override;
    void render(Renderer& renderer) override;

    // A negative will-hit keeps the current one.
    void setSightKind(int32_t nKind, int32_t nWillHit);
    void setTarget(CAbstractInteractiveObject* pTarget);
    CAbstract3DObject* getTarget() const noexcept { return m_target.Get(); }

    // The text of a distance in metres: kilometres in metric units, else
    // cables (185.2 m).
    static void formatDistance(char* pszOut, size_t nSize, float fMetres, bool bMetric);
    // An angle brought into (-pi, pi].
    static float wrapAngle(float fAngle);

    float m_fWidth = 10.0f;
    float m_fHeight = 6.0f;
    bool m_bHideOffScreen = true;
    bool m_bRotateOffScreen = false;
    // 0 none, 1 distance, 2 or more distance and name.
    int32_t m_nLabelMode = 0;
    // 0 idle, -1 armed, else the whole game second after which it hides.
    int32_t m_nLostTimer = 0;
    int32_t m_nWillHit = 0;
    float m_fNextLabel = 0.0f;
    int32_t m_nKind = 0;
    float3 m_vcMarkPoint{0.0f, 0.0f, 0.0f};
    float m_fMaxDistance = 7000.0f;
    float m_fScale = 1.0f;

    AnimatedImage* getSprite() const noexcept { return m_pSprite.Get(); }
    Label* getLabel() const noexcept { return m_pLabel.Get(); }

protected:
    ObjectTargetHighlight() = default;

private:
    // False when nothing is to be drawn this frame.
    bool updateMarkPoint(float fGameTime);
    void refreshLabel(float fDistance);
    // The point from the camera's angles, moved on screen when off it;
    // true when moved.
    bool place(float2& point, float fAspect) const;

    ObjectPtr m_target;
    RefPtr<Label> m_pLabel;
    RefPtr<AnimatedImage> m_pSprite;
    float2 m_vAppliedSize{-1.0f, -1.0f};
};

// The relation colour of a side (friend green, enemy red, neutral blue).
uint32_t RelationColour(int32_t nRelation);

} // namespace Gui
