/*
 * Keeps a sight or marker on a tracked world object and pins it to a border when the object is out
 * of view. Each frame takes the mark point from the target, checks the range, refreshes the text
 * when due, turns the point into GUI coordinates by its angles from the view direction, then
 * rotates, sizes and draws the sprite. When the target is gone, the mark keeps its last point for
 * a grace time and then hides.
 */
#include "screens/ObjectTargetHighlight.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "gui/AnimatedImage.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "naval/CNavalObject.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/ReelScreen.h"
#include "screens/ScreensHost.h"
#include "screens/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Gui {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kQuarterTurn = 1.57075f;
// The periscope's circle: marks beyond this radius stand on the outer one.
constexpr float kPeriscopeRadius = 30.0f;
constexpr float kPeriscopeEdge = 33.0f;
constexpr int32_t kPeriscopeKind = 2;

// The label speaks the tactical map's unit: kilometres while its world
// counts speeds in km/h, cables otherwise.
bool MapIsMetric()
{
    const IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    const Map* pMap = pScreen ? pScreen->getMap() : nullptr;
    return !pMap || pMap->getWorld().speedFactor() == World::kMetricSpeed;
}

const char* AnimationOf(int32_t nKind, int32_t nWillHit)
{
    switch (nKind) {
    case ObjectTargetHighlight::kVesselMark:
        return "TriangleSprite";
    case ObjectTargetHighlight::kTorpedoSight:
        return nWillHit != 0 ? "TorpedoSprite" : "TorpedoMissSprite";
    case ObjectTargetHighlight::kGunSight:
        return "PricelSprite";
    case ObjectTargetHighlight::kRocketSight:
        return "PricelRocket";
    default:
        return nullptr;
    }
}

float CameraAspect()
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    return pCamera ? pCamera->GetAspect() : 1.0f;
}

// Moves the value into the range; true when it moved.
bool Clamp(float& fValue, float fLow, float fHigh)
{
    const float fClamped = std::clamp(fValue, fLow, fHigh);
    const bool bMoved = fClamped != fValue;
    fValue = fClamped;
    return bMoved;
}

} // namespace

// 0 is green, 1 red and 2 blue; a relation outside the table gives white rather than a read past
// its end.
uint32_t RelationColour(int32_t nRelation)
{
    static constexpr uint32_t kColours[] = {0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu};
    return nRelation >= 0 && nRelation < 3 ? kColours[nRelation] : 0xFFFFFFFFu;
}

RefPtr<ObjectTargetHighlight> ObjectTargetHighlight::create()
{
    return adoptNew(new ObjectTargetHighlight);
}

ObjectTargetHighlight::~ObjectTargetHighlight() = default;

void ObjectTargetHighlight::init()
{
    GenericContainer::init();
    // A film scene hides every mark.
    if (IngameScreen* pScreen = ScreensHost::framework().ingameScreen())
        pScreen->getReelScreen().signalExpanded.connect(sigc::mem_fun(*this, &Widget::hide));
    const float fAspect = CameraAspect();
    m_pSprite = AnimatedImage::create();
    m_pSprite->setBitmap("PricelSprite", false);
    m_pSprite->setColor(0xFFFFFFFFu);
    m_pSprite->setSizeRequest(-1.0f, fAspect * m_fHeight);
    addChildAnchored(m_pSprite.Get(), _PIVOT::BottomCenter, 0.0f, false);
    setSizeRequest(m_fWidth * 1.1f, fAspect * m_fHeight);
}

void ObjectTargetHighlight::setSightKind(int32_t nKind, int32_t nWillHit)
{
    // A negative nWillHit keeps the last answer and does not by itself cause a change. The test
    // also spares setting the same animation again.
    if (nKind == m_nKind && (nWillHit < 0 || nWillHit == m_nWillHit))
        return;
    m_nKind = nKind;
    if (nWillHit >= 0)
        m_nWillHit = nWillHit;
    if (const char* pszAnimation = AnimationOf(m_nKind, m_nWillHit); pszAnimation && m_pSprite)
        m_pSprite->setBitmap(pszAnimation, false);
}

void ObjectTargetHighlight::setTarget(CAbstractInteractiveObject* pTarget)
{
    // Null is ignored, so the old target cannot be cleared this way, and repeating the same target
    // neither restarts its label nor recolours it.
    if (!pTarget || pTarget == m_target.Get())
        return;
    m_fNextLabel = 0.0f;
    if (m_pSprite)
        m_pSprite->setColor(RelationColour(pTarget->GetRelation()));
    m_nLostTimer = -1;
    m_target.Reset(pTarget);
}

// Takes off at most one turn, which is enough for the difference of two atan2 results: 4.0 becomes
// about -2.283 and -4.0 about 2.283.
float ObjectTargetHighlight::wrapAngle(float fAngle)
{
    if (std::fabs(fAngle) > kPi)
        fAngle = (fAngle > 0.0f ? 1.0f : -1.0f) * (std::fabs(fAngle) - kTwoPi);
    return fAngle;
}

void ObjectTargetHighlight::formatDistance(char* pszOut, size_t nSize, float fMetres, bool bMetric)
{
    Dictionary& dictionary = Dictionary::Instance();
    if (bMetric)
        std::snprintf(pszOut, nSize, "%.1f%s", double(fMetres * 0.001f), dictionary.Translate("km").c_str());
    else
        std::snprintf(pszOut, nSize, "%.1f%s", double(fMetres * 0.0053995680f), dictionary.Translate("cab").c_str());
}

bool ObjectTargetHighlight::updateMarkPoint(float fGameTime)
{
    if (const auto* pTarget = static_cast<const CAbstractInteractiveObject*>(m_target.Get())) {
        // Set afresh on each call, so the raise below does not add up. Gun and rocket sights stay
        // on the position itself, while other marks rise by half the target's height, up to
        // kMaxRaise.
        m_vcMarkPoint = pTarget->GetPosition();
        if (m_nKind != kGunSight && m_nKind != kRocketSight)
            m_vcMarkPoint.y += std::min(pTarget->GetPhysicsBounds().Size().y * 0.5f, kMaxRaise);
        return true;
    }
    // m_nLostTimer is -1 while no loss is being timed, the deadline in whole seconds while it
    // runs, and 0 once the mark has been hidden. Truncation can end the wait up to a second early.
    if (m_nLostTimer == -1) {
        m_nLostTimer = int32_t(fGameTime + kLostSeconds);
    } else if (m_nLostTimer > 0 && fGameTime > float(m_nLostTimer)) {
        m_nLostTimer = 0;
        hide();
        return false;
    }
    return true;
}

void ObjectTargetHighlight::refreshLabel(float fDistance)
{
    if (!m_pLabel) {
        m_pLabel = Label::create();
        m_pLabel->setStyle("ObjectInfoText");
        m_pLabel->setText("-");
        addChildAnchored(m_pLabel.Get(), _PIVOT::TopCenter, 1.0f, false);
    }
    // Names are short: what does not fit is cut.
    char szText[256];
    formatDistance(szText, sizeof szText, fDistance, MapIsMetric());
    const auto* pNaval = dynamic_cast<const CNavalObject*>(m_target.Get());
    if (m_nLabelMode > 1 && m_target.Get()) {
        // The length is measured rather than taken from snprintf, which returns the length it
        // wanted to write, not what fitted; adding that up could pass the end of the buffer.
        size_t nUsed = std::strlen(szText);
        std::snprintf(szText + nUsed, sizeof szText - nUsed, "\n%s", pNaval ? pNaval->GetName().c_str() : "");
        if (pNaval && pNaval->IsDead()) {
            nUsed = std::strlen(szText);
            std::snprintf(szText + nUsed, sizeof szText - nUsed, "\n%s",
                          Dictionary::Instance().Translate("Dead").c_str());
        }
    }
    m_pLabel->setText(szText);
    m_fNextLabel = CurrentFrame().fGameTime + kLabelRefreshSeconds;
}

// True means the point was moved to a border because the target is out of view. Needs a camera,
// which render checks before calling.
bool ObjectTargetHighlight::place(float2& point, float fAspect) const
{
    const ICamera& camera = *CurrentFrame().pCamera;
    const float3 d = m_vcMarkPoint - camera.GetEyePosition();
    const float3 v = camera.GetLookVector();
    // Both angles are taken off the view direction. Pitch is measured from straight up, so a lower
    // target gives a larger value, just as GUI y grows downwards.
    const float fYaw = wrapAngle(std::atan2(d.z, d.x) - std::atan2(v.z, v.x));
    const float fPitch = wrapAngle(std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y) -
                                   std::atan2(std::sqrt(v.x * v.x + v.z * v.z), v.y));
    const float fView = camera.GetFieldOfView();
    // The edge of the view lies half the field of view from the centre: with a view of 1.0 and an
    // aspect of 1.5, a yaw of 0.375 is half of 0.75 and gives x = 75.
    point = {50.0f * (1.0f + fYaw / (fView * fAspect * 0.5f)), 50.0f * (1.0f + fPitch / (fView * 0.5f))};
    const IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    const Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    if (pHud && pHud->getMode() == Hud::kBinocular) {
        if (pScreen->getBinocular().kind == kPeriscopeKind) {
            const float dx = point.x - 50.0f, dy = point.y - 50.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (!(r > kPeriscopeRadius))
                return false;
            point = {50.0f + kPeriscopeEdge * dx / (r * fAspect), 50.0f + kPeriscopeEdge * dy / r};
            return true;
        }
        // Both clamps run into variables first; written directly in the return, the || would skip
        // the second once the first had moved the point.
        const bool bX = Clamp(point.x, m_fWidth * 0.5f + 9.999999f, 90.0f - m_fWidth * 0.5f);
        const bool bY = Clamp(point.y, m_fHeight * 0.5f + 19.999998f, 80.0f - m_fHeight * 0.5f);
        return bX || bY;
    }
    const bool bX = Clamp(point.x, m_fWidth, 100.0f - m_fWidth);
    const bool bY = Clamp(point.y, m_fHeight, 100.0f - m_fHeight);
    return bX || bY;
}

void ObjectTargetHighlight::render(Renderer& renderer)
{
    beginFrame();
    const FrameValues& frame = CurrentFrame();
    if (!updateMarkPoint(frame.fGameTime) || !frame.pCamera)
        return;
    const float3 d = m_vcMarkPoint - frame.pCamera->GetEyePosition();
    const float fDistanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    if (fDistanceSq > m_fMaxDistance * m_fMaxDistance || !ScreensHost::framework().ingameScreen())
        return;
    if (frame.fGameTime > m_fNextLabel && m_nLabelMode > 0)
        refreshLabel(std::sqrt(fDistanceSq));
    const float fAspect = frame.pCamera->GetAspect();
    float2 point;
    const bool bOffScreen = place(point, fAspect);
    const bool bTurned = m_bRotateOffScreen && bOffScreen;
    // An off-screen point is already on the border here, so its direction from the centre gives
    // the turn. Directly below the centre the angle is about zero.
    if (m_bRotateOffScreen)
        m_pSprite->rotate(bOffScreen ? std::atan2(point.y - 50.0f, point.x - 50.0f) - kQuarterTurn : 0.0f);
    if (m_bHideOffScreen && bOffScreen)
        return;
    const float h = fAspect * m_fHeight * m_fScale, w = m_fWidth * m_fScale;
    if (m_vAppliedSize.x != w || m_vAppliedSize.y != h) {
        m_vAppliedSize = {w, h};
        m_pSprite->setSizeRequest(-1.0f, h);
        setSizeRequest(w * 1.1f, h * 1.1f);
    }
    // A mark that is not turned is lifted by m_fHeight; a turned one stays on its border point.
    if (!bTurned)
        point.y -= m_fHeight;
    drawAt(point, renderer);
}

} // namespace Gui
