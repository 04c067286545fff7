#include "net/CommonNetMode.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "gui/GuiRect.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "naval/CNavalObject.h"
#include "net/MatchDisplay.h"
#include "net/NetSystem.h"
#include "screens/ObjectInfoBar.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Net {

namespace {

constexpr float kLabelHeight = 10.0f;
constexpr float kLabelBox = 100.0f;
// The cross-hair sits at the centre of the screen (percent).
constexpr float kCrossHair = 50.0f;
constexpr uint32_t kNavalPickMask = 8;
constexpr int32_t kLabelSide = 0;
constexpr int32_t kSeen = 2;
// The camera's orbit: ahead of the vessel by three seconds of its course,
// a little above the horizon.
constexpr float kLeadSeconds = 3.0f;
constexpr float kNoExtentRadius = 30.0f;
constexpr float kFocusElevation = 0.1f;

float LargestExtent(CNavalObject& naval)
{
    AABB box;
    naval.GetBounds(box);
    if (!box.IsValid())
        return 0.0f;
    const float3 size = box.m_vcMax - box.m_vcMin;
    return std::max({size.x, size.y, size.z, 0.0f});
}

} // namespace

void CommonNetMode::focusCameraOnNaval(const float3& vcPoint, CNavalObject* pNaval, int32_t nBlend)
{
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    if (!pCamera)
        return;
    float3 centre{vcPoint.x, 0.0f, vcPoint.z};
    float fRadius = kNoExtentRadius;
    if (pNaval) {
        const float3 at = pNaval->GetPosition();
        const float3 velocity = pNaval->GetVelocity();
        centre = {at.x + velocity.x * kLeadSeconds, 0.0f, at.z + velocity.z * kLeadSeconds};
        if (const float fExtent = LargestExtent(*pNaval); fExtent > 0.0f && std::isfinite(fExtent))
            fRadius = 1.5f * fExtent;
    }
    CCameraPolicy_CurveLockOn::CURVE_KEY key;
    key.fElevation = kFocusElevation;
    key.fDistance = (fRadius + 10.0f) * 1.2f;
    if (nBlend > 0) {
        const float3 look = pCamera->GetLookVector();
        key.fHeading = std::atan2(look.x, look.z) / (2.0f * std::numbers::pi_v<float>);
    }
    auto* pPolicy = new CCameraPolicy_CurveLockOn(CurrentFrame().fGameTime, false);
    pPolicy->m_root.Reset(CRootObject::Current());
    pPolicy->m_target.SetPoint(centre);
    *pPolicy->m_aKeys.AddNew() = key;
    pCamera->PushPolicy(pPolicy, float(std::max(nBlend, 0)));
}

void CommonNetMode::connectLabels()
{
    if (!m_labelDraw.connected())
        m_labelDraw = m_pDisplay->connectDraw(sigc::mem_fun(*this, &CommonNetMode::drawPlayerLabel));
}

void CommonNetMode::addLabel(std::vector<PlayerLabel>& labels, const NetPlayer& player, uint32_t dwColour)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    float4x4 viewProj;
    if (!player.pNaval || !pCamera || !pCamera->GetViewProjection(viewProj))
        return;
    // The matrix works on points relative to the world origin.
    const float3 at = player.pNaval->GetPosition() + float3{0.0f, kLabelHeight, 0.0f} - CurrentFrame().vcOrigin;
    float2 point;
    if (Gui::ObjectInfoBar::project(at, viewProj, point))
        labels.push_back({&player.sName, point, dwColour});
}

const NetPlayer* CommonNetMode::playerUnderCrossHair(bool bEnemyOnly)
{
    const CRootObject* pRoot = CRootObject::Current();
    CAbstract3DObject* pPicked = pRoot ? pRoot->PickUnderCursorObject(kCrossHair, kCrossHair, kNavalPickMask) : nullptr;
    auto* pNaval = dynamic_cast<CNavalObject*>(pPicked);
    if (!pNaval || !IsWorldObjectAlive(pNaval) || pNaval->IsDead() || pNaval->GetSideVisibility(kLabelSide) != kSeen)
        return nullptr;
    if (bEnemyOnly && pNaval->GetRelation() != RELATION_ENEMY)
        return nullptr;
    const NetPlayer* pPlayer = findPlayerByNaval(pNaval);
    return pPlayer && pPlayer != getLocalPlayer() ? pPlayer : nullptr;
}

void CommonNetMode::collectPlayerLabels(std::vector<PlayerLabel>& labels)
{
    if (const NetPlayer* pPlayer = playerUnderCrossHair(false))
        addLabel(labels, *pPlayer, kEnemyLabelColour);
}

void CommonNetMode::drawPlayerLabel(Gui::Renderer& renderer)
{
    if (system().isIdle() || m_players.empty())
        return;
    m_labels.clear();
    collectPlayerLabels(m_labels);
    if (m_labels.empty())
        return;
    const Gui::ParagraphStyle& style = Gui::Skin::getInstance().getParagraphStyle(kLabelStyle);
    const Gui::Rect screen{0.0f, 0.0f, 100.0f, 100.0f};
    for (const PlayerLabel& label : m_labels) {
        const Gui::Rect box{label.point.x, label.point.y, label.point.x + kLabelBox, label.point.y + kLabelBox};
        renderer.drawText(style, label.pName->c_str(), box, screen, label.dwColour);
    }
}

} // namespace Net
