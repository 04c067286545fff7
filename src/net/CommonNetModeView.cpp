/*
 * Draws player names over vessels on the in-game screen. connectLabels hooks drawPlayerLabel to
 * the display's draw signal; at each call that handler empties m_labels, has collectPlayerLabels
 * refill it and prints what it holds. Here the vessel is chosen by a pick through the centre of
 * the screen, and the place of its name by projecting a point above it with the current frame's
 * camera.
 */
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
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>

namespace Net {

namespace {

constexpr float kLabelHeight = 10.0f;
constexpr float kLabelBox = 100.0f;
// The cross-hair sits at the centre of the screen (percent).
constexpr float kCrossHair = 50.0f;
constexpr uint32_t kNavalPickMask = 8;
constexpr int32_t kLabelSide = 0;
constexpr int32_t kSeen = 2;

} // namespace

void CommonNetMode::connectLabels()
{
    // A live connection is kept, so repeated calls do not draw the names twice. An empty one, got
    // while there was no in-game screen, is tried again at the next call.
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
    // The label holds a pointer to the player's name, not a copy, so it must not be used after the
    // player is gone.
    if (Gui::ObjectInfoBar::project(at, viewProj, point))
        labels.push_back({&player.sName, point, dwColour});
}

const NetPlayer* CommonNetMode::playerUnderCrossHair(bool bEnemyOnly)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!pCamera || !pCamera->AllowsNameLabels())
        return nullptr;
    const CRootObject* pRoot = CRootObject::Current();
    CAbstract3DObject* pPicked = pRoot ? pRoot->PickUnderCursorObject(kCrossHair, kCrossHair, kNavalPickMask) : nullptr;
    auto* pNaval = dynamic_cast<CNavalObject*>(pPicked);
    // The registry is asked first, because the calls after it need a vessel that still exists.
    if (!pNaval || !IsWorldObjectAlive(pNaval) || pNaval->IsDead() || pNaval->GetSideVisibility(kLabelSide) != kSeen)
        return nullptr;
    if (bEnemyOnly && pNaval->GetRelation() != RELATION_ENEMY)
        return nullptr;
    const NetPlayer* pPlayer = findPlayerByNaval(pNaval);
    // A vessel without a player gives null, and so does the local player's own.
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
    // Drops the name pointers of the previous frame before new ones are collected.
    m_labels.clear();
    collectPlayerLabels(m_labels);
    if (m_labels.empty())
        return;
    const Gui::ParagraphStyle& style = Gui::Skin::getInstance().getParagraphStyle(kLabelStyle);
    const Gui::Rect screen{0.0f, 0.0f, 100.0f, 100.0f};
    for (const PlayerLabel& label : m_labels) {
        // The projected point is the top left corner: a point at (30, 40) gives a box from (30,
        // 40) to (130, 140). The box may reach past the screen, whose own rectangle goes along to
        // drawText.
        const Gui::Rect box{label.point.x, label.point.y, label.point.x + kLabelBox, label.point.y + kLabelBox};
        renderer.drawText(style, label.pName->c_str(), box, screen, label.dwColour);
    }
}

} // namespace Net
