// The map world's overlays in the map form: detection areas under
// everything, the fire ranges and the order lines at the render adapter's
// layer, and the camera's view cone over the map.
#include "screens/World.h"

#include "aircraft/CAirPlane.h"
#include "ai/AttackType.h"
#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "gui/Renderer.h"
#include "gui/Sprite.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "render/CAPID3D.h"
#include "screens/Icon.h"
#include "screens/Map.h"
#include "screens/Path.h"
#include "view/CCamera.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// Paints the map form's overlays from the icons, the stored order lines and the current camera; in
// the radar form these functions draw nothing. Detection and fire ranges are sprites scaled to a
// radius in map units and sent through the map's full transform. Lines and the cone are built as
// coloured vertices instead, uploaded through MapOverlays and drawn with an identity matrix.
// createResources must run first, since without m_pOverlays each drawing step returns early.
constexpr float kLeastFireRange = 0.000001f;

bool IsShip(const CAbstractInteractiveObject& object)
{
    return object.IsKindOf(WorldTypeIds::kNaval) || object.IsKindOf(WorldTypeIds::kSubmarine);
}

// Falls back to 4:3 while there is no render API or its ratio is not positive.
float ConeAspect() { return g_pAPI3D && g_pAPI3D->m_fAspectRatio > 0.0f ? g_pAPI3D->m_fAspectRatio : 4.0f / 3.0f; }

// A disc of the radius at the map point, through the full transform.
void DrawDisc(Renderer& renderer, const Sprite& sprite, const Rect& clip, float radius, float2 at,
              const float3x2& full)
{
    // Scale first, then shift, then the map's transform. With radius 500 at (100, 200), the
    // sprite's point (1, 0) lands on map point (600, 200) before the full transform is applied.
    const float3x2 placed = float3x2({radius, 0.0f}, {0.0f, radius}, at) * full;
    renderer.drawSprite(sprite, clip, reinterpret_cast<const float(&)[6]>(placed.m), 0xFFFFFFFF);
}

// The range a friendly unit sees at; 0 for one that does not report.
float DetectionRadius(const CAbstractInteractiveObject& object)
{
    if (const auto* pVessel = dynamic_cast<const CNavalObject*>(&object))
        return pVessel->IsRadioEnabled() && pVessel->IsRadarEnabled() ? pVessel->GetAttackDistance(NAVAL_TYPE_ALL)
                                                                      : 0.0f;
    if (const auto* pPlane = dynamic_cast<const CAirPlane*>(&object))
        return pPlane->GetMaxLookDistance();
    return 0.0f;
}

float2 PlanOf(const float3& v) { return {v.x, v.z}; }

// A plain rotation that takes both axes as equal in length; a correction for the screen's shape
// has to come after it.
float2 Turned(float2 v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace

void World::createResources() { m_pOverlays = std::make_unique<MapOverlays>(); }

// The order matters: the lines are painted over the range discs.
void World::drawAdapterLayer(Renderer& renderer)
{
    drawFireRanges(renderer);
    drawLines(renderer);
}

void World::drawDetectionAreas(Renderer& renderer)
{
    if (isRadarForm() || !m_pNavalArea || m_icons.empty() || !m_pOverlays || !m_pOverlays->detector())
        return;
    const Rect clip = clipRect();
    for (const RefPtr<Icon>& icon : m_icons) {
        const CAbstractInteractiveObject* pObject = icon->getLiveObject();
        if (!pObject || pObject->GetRelation() != RELATION_FRIEND)
            continue;
        const float radius = DetectionRadius(*pObject);
        // Units that do not report come back with radius 0 and are skipped here, as are infinite
        // values, which would spoil the matrix.
        if (radius > 0.0f && std::isfinite(radius))
            DrawDisc(renderer, *m_pOverlays->detector(), clip, radius, PlanOf(pObject->GetPosition()), m_full);
    }
}

// Draws for ships that are coloured or selected. Neutrals are left out, and so are friends with
// the radio off; an enemy needs no radio.
void World::drawFireRanges(Renderer& renderer)
{
    if (isRadarForm() || !m_pOverlays)
        return;
    const Rect clip = clipRect();
    for (const RefPtr<Icon>& icon : m_icons) {
        auto* pVessel = dynamic_cast<CNavalObject*>(icon->getLiveObject());
        if (!pVessel || !IsShip(*pVessel) || (!hasColor(pVessel) && !isSelected(pVessel)))
            continue;
        const int32_t relation = pVessel->GetRelation();
        if (relation == RELATION_NEUTRAL || (relation == RELATION_FRIEND && !pVessel->IsRadioEnabled()))
            continue;
        const auto* pAI = dynamic_cast<const NAI::CNavalAI*>(pVessel->GetAI());
        const float radius = pAI ? pAI->GetMaxFireDistance(NAI::AttackAll) : 0.0f;
        const Sprite* pSprite = m_pOverlays->fireRange(relation == RELATION_ENEMY);
        // A vessel without a naval AI has radius 0 and fails the lower limit, so it needs no test
        // of its own.
        if (pSprite && radius >= kLeastFireRange && std::isfinite(radius))
            DrawDisc(renderer, *pSprite, clip, radius, PlanOf(pVessel->GetPosition()), m_full);
    }
}

// Order lines and routes share one vertex buffer of kMaxLines quads. The order lines go in first,
// so when space runs out it is the routes that lose segments.
void World::drawLines(Renderer& renderer)
{
    // Reset before the early return, so a frame that draws nothing does not keep the previous
    // count.
    m_drawnLines = 0;
    if (isRadarForm() || !m_pOverlays)
        return;
    ColoredVertex* pOut = m_pOverlays->lineVertices();
    uint32_t quads = 0;
    for (const MapLine& line : m_lines) {
        if (quads == MapOverlays::kMaxLines)
            break;
        // Each quad takes four vertices: with two already written, the third fills vertices 8 to
        // 11.
        WriteLineQuad(line, pOut + 4 * quads++);
    }
    for (const RefPtr<Path>& path : m_paths) {
        const uint32_t color = path->color();
        for (const float4& segment : path->segments()) {
            // This leaves the segment loop only. The remaining paths stop at their first segment
            // in the same way, so nothing is written past the buffer.
            if (quads == MapOverlays::kMaxLines)
                break;
            // Path segments hold two device points in one float4 and are converted; the stored
            // order lines are in GUI coordinates already.
            const MapLine line{DeviceToGui({segment.x, segment.y}), DeviceToGui({segment.z, segment.w}), color};
            WriteLineQuad(line, pOut + 4 * quads++);
        }
    }
    if (const Sprite* pSprite = m_pOverlays->uploadLines(quads)) {
        static constexpr float kIdentity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        renderer.drawSprite(*pSprite, clipRect(), kIdentity, 0xFFFFFFFF);
        m_drawnLines = quads;
    }
}

void World::drawCameraCone(Renderer& renderer)
{
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (isRadarForm() || !m_pOverlays || !pCamera || !m_pMap)
        return;
    const float3 look3 = pCamera->GetLookVector();
    float2 look = PlanOf(look3);
    const float length = std::sqrt(look.x * look.x + look.y * look.y);
    // A camera looking straight down has no direction on the plan, so no cone is drawn. The
    // negated comparison also catches a NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    look = look * (1.0f / length);
    const float far = std::min(pCamera->GetFarDistance(), kConeReach);
    const auto* pFull = dynamic_cast<const CCamera*>(pCamera);
    // Zero for other kinds of camera, which puts both near corners on the eye point.
    const float near = pFull ? pFull->m_fNear : 0.0f;
    const float halfFov = 0.5f * pCamera->GetFieldOfView();
    const float2 eyeMap = PlanOf(pCamera->GetEyePosition());
    const float2 e = worldToScreen(eyeMap), f = worldToScreen(eyeMap + look * far);
    const float2 v = f - e;
    const float aspect = ConeAspect();
    float2 plus = Turned(v, halfFov), minus = Turned(v, -halfFov);
    // GUI units are percentages of width and height. At 4:3 a y of 30 becomes 40, and 40 percent
    // of the height is as long as 30 percent of the width, so the turned edge keeps its angle.
    plus.y *= aspect;
    minus.y *= aspect;
    const float s = near * m_pMap->getScale();
    // Near corners opaque, far ones clear: the cone fades outwards.
    const auto corner = [](float2 gui, uint32_t color) {
        // From GUI percent to clip space, with y turned over: (0, 0) becomes (-1, 1), (50, 50) the
        // centre and (100, 100) becomes (1, -1).
        return ColoredVertex{gui.x * 0.02f - 1.0f, (100.0f - gui.y) * 0.02f - 1.0f, color};
    };
    const ColoredVertex quad[4] = {corner(e + plus * s, kConeNearColor), corner(e + plus, kConeFarColor),
                                   corner(e + minus * s, kConeNearColor), corner(e + minus, kConeFarColor)};
    if (const Sprite* pSprite = m_pOverlays->uploadCone(quad)) {
        static constexpr float kIdentity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        renderer.drawSprite(*pSprite, clipRect(), kIdentity, 0xFFFFFFFF);
    }
}

} // namespace Gui
