/*
 * Keeps the view of the tactical map and passes map objects on to the world that holds them. The
 * view methods change scale, rotation, pan or D and then call refresh(), which does nothing while
 * the map is hidden and otherwise rebuilds A, hands D to the world and recomputes B and C.
 * setRepresentation() switches between the map and radar forms, which share one scale field, so
 * the map form's scale is parked in m_fMapScale meanwhile. init() must have run before the view is
 * changed, since it creates the world and the layers used here.
 */
#include "screens/Map.h"

#include "config/StartParameters.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "gui/AnimatedImage.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/StretchingContainer.h"
#include "gui/WidgetFactory.h"
#include "render/CAPID3D.h"
#include "screens/Land.h"
#include "screens/MapCommandSignals.h"
#include "screens/MapSpace.h"
#include "screens/ScreensHost.h"
#include "screens/World.h"
#include "weapons/CBulletManager.h"
#include "world/CRootObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Gui {

namespace {

// The file's list, read into a temporary record.
struct RepresentationList : EdaxStruct {
    ARRAY<Representation> representation;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, representation, "representation"); }
};

bool Finite(float2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

RefPtr<Map> Map::create() { return adoptNew(new Map); }

Map::Map() : m_pCommands(std::make_unique<MapCommandSignals>())
{
    // The signal may be absent, and sigc::hide drops its argument, which onMissionLoaded() does
    // not take.
    if (auto* pLoaded = ScreensHost::framework().missionLoadedSignal())
        pLoaded->connect(sigc::hide(sigc::mem_fun(*this, &Map::onMissionLoaded)));
    reset();
}

Map::~Map() = default;

void Map::init()
{
    Bin::init();
    m_pWorld = World::create();
    m_pWorld->setMap(this);
    // The unit groups' first attach joins the world to the HUD.
    m_pCommands->attached.connect(sigc::mem_fun(*m_pWorld, &World::connectHudSignals));
    m_pCommands->selectionChanged.connect(sigc::mem_fun(*m_pWorld, &World::selectUnits));
    m_pLayers = StretchingContainer::create();
    m_pBackground = Image::create();
    m_pBackground->setBitmap(StringA(), false);
    m_pBackground->setSizeRequest(100.0f, 100.0f);
    RefPtr<GenericContainer> backBox = GenericContainer::create();
    backBox->addChildAnchored(m_pBackground.Get(), _PIVOT::Center, 0.0f, false);
    m_pCone = AnimatedImage::create();
    m_pCone->switchPickable(false);
    RefPtr<GenericContainer> coneBox = GenericContainer::create();
    coneBox->addChildAnchored(m_pCone.Get(), _PIVOT::Center, 0.0f, false);
    coneBox->moveChild(m_pCone.Get(), {0.3f, 0.0f});
    m_pLayers->addChild(backBox.Get(), 0.0f);
    m_pLayers->addChild(coneBox.Get(), 1.0f);
    m_pLayers->addChild(m_pWorld.Get(), 2.0f);
    setChild(m_pLayers.Get());
    signalPan.connect(sigc::mem_fun(*this, &Map::pan));
    signalRotate.connect(sigc::mem_fun(*this, &Map::rotate));
    signalZoom.connect(sigc::mem_fun(*this, &Map::zoom));
    XmlDocument doc(kRepresentationsFile, false);
    if (doc.IsOpen())
        readRepresentations(doc);
    // The map starts hidden; setRepresentation() shows it once a form is chosen.
    hide();
}

void Map::readRepresentations(XmlDocument& doc)
{
    RepresentationList list;
    list.representation.SetSize(2);
    list.LoadXml(doc);
    // The position in the file decides the slot, and setRepresentation() uses the kind as the
    // index, so the map form has to come first and the radar form second. Further records are
    // ignored.
    const uint32_t count = std::min<uint32_t>(list.representation.GetSize(), 2);
    for (uint32_t i = 0; i < count; ++i)
        m_representations[i] = list.representation[i];
}

void Map::reset()
{
    // The parked scale is reset too, or leaving the radar form would bring back the old one. The
    // form in use and D are kept.
    m_fScale = m_fMapScale = kResetScale;
    m_fIconReference = kResetIconReference;
    m_vPan = {0.0f, 0.0f};
    m_fRotation = 0.0f;
    forgetPointer();
    m_bRecomputing = false;
    m_bRadarOff = false;
    // The constructor calls reset() before init() has created the world.
    if (m_pWorld)
        m_pWorld->clear();
}

void Map::onMissionLoaded()
{
    // The reset comes first because it clears the world, to which the outline is then added.
    reset();
    // A scene with land shows its outline, placed by the land itself.
    if (Land::sceneLand())
        setLand(kFlatLand, nullptr, nullptr);
}

void Map::applyScale(float scale)
{
    if (std::isfinite(scale))
        m_fScale = std::clamp(scale, kMinScale, kMaxScale);
}

void Map::setScale(float scale)
{
    applyScale(scale);
    refresh();
}

void Map::setRotate(float angle)
{
    if (std::isfinite(angle))
        m_fRotation = angle;
    refresh();
}

void Map::setCenter(float2 pan)
{
    if (Finite(pan))
        m_vPan = pan;
    refresh();
}

void Map::pan(float2 delta)
{
    if (Finite(delta) && Finite(m_vPan + delta))
        m_vPan += delta;
    refresh();
}

void Map::rotate(float delta)
{
    if (std::isfinite(delta) && std::isfinite(m_fRotation + delta))
        m_fRotation += delta;
    refresh();
}

void Map::zoom(float steps)
{
    if (!std::isfinite(steps))
        return;
    const float2 cursor = cursorPosition();
    const float2 before = m_pWorld->screenToWorld(cursor);
    // Many steps overflow to infinity: that is simply the limit.
    m_fScale = std::clamp(m_fScale * std::pow(kZoomStep, steps), kMinScale, kMaxScale);
    if (getRepresentationKind() == Representation::kMap) {
        // The world takes the view of the refresh before: two bring it up to date.
        refresh();
        refresh();
        const float2 after = m_pWorld->screenToWorld(cursor);
        // B takes a world point w to the rotated value of scale * w + pan. Adding scale * (after -
        // before) to the pan therefore puts the point that was under the cursor back there,
        // whatever the rotation. The scale is the clamped one: from 1/8000, eight steps give a
        // factor of about 8.16, which is cut to 8 by kMaxScale.
        const float2 shift = (after - before) * m_fScale;
        if (Finite(shift))
            m_vPan += shift;
    }
    refresh();
}

void Map::update(float2 position, float2 direction, float2 lookDirection)
{
    if (getRepresentationKind() == Representation::kRadar) {
        if (Finite(position) && Finite(direction) && Finite(lookDirection)) {
            const float heading = std::atan2(direction.x, direction.y);
            // The left factor applies first: the followed object moves to the origin, then the
            // plane turns about it. Values that are not finite leave D and the cone as they were.
            m_D = Translation(-position) * Rotation(heading);
            m_pCone->rotate(heading - std::atan2(lookDirection.x, lookDirection.y) - std::numbers::pi_v<float> / 4.0f);
        }
    } else {
        m_D = float3x2::Identity();
    }
    refresh();
}

int32_t Map::getRepresentationKind()
{
    // Asking for the kind can change state: with no form chosen yet this selects the map form,
    // which also shows the map.
    if (!m_pRepresentation)
        setRepresentation(Representation::kMap);
    return m_pRepresentation->kind;
}

void Map::setRepresentation(int32_t kind)
{
    if (kind != Representation::kMap && kind != Representation::kRadar)
        return;
    if (m_pRepresentation && m_pRepresentation->kind == kind)
        return;
    // Set before the calls into the world below, so a nested getRepresentationKind() finds a form
    // and does not start another switch.
    m_pRepresentation = &m_representations[kind];
    const Representation& look = *m_pRepresentation;
    if (look.kind == Representation::kRadar) {
        // Saved before the radar scale overwrites it. A zoom made in the radar form is lost on the
        // way back, while the map form returns at the scale it had.
        m_fMapScale = m_fScale;
        m_fScale = kRadarScale;
    } else {
        m_fScale = m_fMapScale;
        m_D = float3x2::Identity();
    }
    m_pWorld->setGridColor(look.gridColor);
    m_pWorld->setStencilColor(look.navalAreaColor);
    // Drawn opaque: the GUI effect multiplies by the tint's alpha.
    m_pCone->setBitmap(look.name + ".CameraDirection");
    m_pCone->setColor(0xFFFFFFFF);
    m_pBackground->setBitmap(look.name + ".Back");
    m_pBackground->setColor(0xFFFFFFFF);
    m_pBackground->setSizeRequest(100.0f, 100.0f);
    if (look.kind == Representation::kRadar) {
        m_pWorld->hideStencil();
        m_vPan = {0.0f, 0.0f};
        // With the refresh below this makes two, for the same reason as in zoom(): D goes to the
        // world before B and C are recomputed.
        refresh();
    } else {
        m_pWorld->showStencil();
        m_pWorld->centerOnUnits();
    }
    refresh();
    show();
}

void Map::refresh()
{
    if (!visibleFlag())
        return;
    limitTimeScale();
    m_bRecomputing = true;
    // A has to be current before recomputeView(), which multiplies it into C.
    placeOnScreen();
    m_pWorld->setViewTransform(m_D);
    recomputeView();
    m_bRecomputing = false;
}

// A from the clip rectangle as it stands: the panels that hold the map move
// it without resizing it, and a layout runs only on a change of size.
void Map::placeOnScreen()
{
    const Rect clip = clipRect();
    float2 centre{(clip.left + clip.right) * 0.5f, (clip.top + clip.bottom) * 0.5f};
    if (m_pRepresentation && m_pRepresentation->kind == Representation::kRadar)
        centre.x += 0.2f;
    const float f = std::max(clip.width(), clip.height()) / 100.0f;
    m_fIconReference = 4.0f * f;
    // Converts GUI units of 0 to 100 into screen coordinates of -1 to 1 with y upwards. In the map
    // form a clip rectangle from (0, 80) to (20, 100) has its centre at (10, 90), giving the
    // offset (-0.8, -0.8) and f = 0.2. The aspect ratio in the y entry keeps both axes at the same
    // length in pixels.
    m_A = float3x2({-f, 0.0f}, {0.0f, screenAspect() * f}, {centre.x / 50.0f - 1.0f, 1.0f - centre.y / 50.0f});
}

void Map::limitTimeScale()
{
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return;
    CAbstractInteractiveObject* pEnemy = nullptr;
    // The search for an enemy runs only while bullets are live. In a fight, debug_input leaves the
    // limit and the buttons untouched.
    const bool fighting = CBulletManager::GetLiveBulletCount() > 0 && FindVisibleEnemy(pEnemy);
    if (fighting) {
        const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
        if (pParams && pParams->debug_input)
            return;
        pRoot->LimitTimeScale(kFightTimeScale);
    } else {
        pRoot->LimitTimeScale(kFreeTimeScale);
    }
    if (m_pPanel)
        m_pPanel->refreshTimeButtons();
}

void Map::limitPan()
{
    const float s = m_fScale, e = 1.0f / s;
    // 1 / s is the view's half width in world units, added on the side panned to so that the edge
    // of the view stays within the world. At s = 0.001 it is 1000, so the pan stops at 0.001 *
    // (12964 - 1000) = 11.964. The smallest scale gives 10000, which still leaves room.
    const float sign = m_vPan.x < 0.0f ? -1.0f : 1.0f;
    if (std::fabs(m_vPan.x / s + sign * e) > kWorldHalfExtent)
        m_vPan.x = sign * s * (kWorldHalfExtent - e);
    const float h = e * (1.0f - 0.1852f * screenAspect());
    if (m_vPan.y / s + h > kWorldHalfExtent)
        m_vPan.y = (kWorldHalfExtent - h) * s;
    if (m_vPan.y / s - h < -kWorldHalfExtent)
        m_vPan.y = (h - kWorldHalfExtent) * s;
}

void Map::recomputeView()
{
    limitPan();
    const float s = m_fScale, c = std::cos(m_fRotation), n = std::sin(m_fRotation);
    const float2 p = m_vPan;
    // The translation is the pan turned by the rotation, so m_vPan itself stays in unrotated map
    // axes, as limitPan() and zoom() expect.
    m_B = float3x2({s * c, s * n}, {-s * n, s * c}, {p.x * c - p.y * n, p.x * n + p.y * c});
    m_C = m_B * m_A;
}

float Map::screenAspect() const
{
    return g_pAPI3D && g_pAPI3D->m_fAspectRatio > 0.0f ? g_pAPI3D->m_fAspectRatio : 4.0f / 3.0f;
}

void Map::add(CAbstractInteractiveObject* pObject)
{
    if (!IsWorldObjectAlive(pObject) || pObject->GetObjectType() == OBJECT_TYPE_NONE)
        return;
    // Visibility is tested first, so that a hidden map is not shown by getRepresentationKind()
    // choosing a form. The map plane is the world's x and z.
    if (!visibleFlag() || (getRepresentationKind() == 1 && m_bRadarOff))
        return;
    const float3 position = pObject->GetPosition();
    const float3 direction = pObject->GetDirection();
    m_pWorld->addIcon(HeadingPlacement({position.x, position.z}, {direction.x, direction.z}), pObject->GetObjectType(),
                      pObject->GetRelation(), pObject);
}

void Map::add(float2 position, float2 direction, int32_t type, int32_t relation)
{
    if (type == OBJECT_TYPE_NONE || !Finite(position) || !visibleFlag() ||
        (getRepresentationKind() == 1 && m_bRadarOff))
        return;
    m_pWorld->addIcon(HeadingPlacement(position, direction), type, relation, nullptr);
}

void Map::addNavalPath(const std::vector<float2>& points, int32_t relation, CAbstractInteractiveObject* pVessel)
{
    if (getRepresentationKind() == Representation::kRadar)
        return;
    // One bad point rejects the whole route before the world is touched.
    for (const float2& point : points)
        if (!Finite(point))
            return;
    m_pWorld->addNavalPath(points, relation, pVessel);
}

void Map::setLand(const StringA& name, const float3x2* pTransform, CAbstractInteractiveObject* pIsland)
{
    if (name.IsEmpty() || (pTransform && !IsFinite(*pTransform)))
        return;
    m_pWorld->addLand(pTransform ? Land::create(name, this, *pTransform, pIsland) : Land::create(name, this));
}

void Map::clearDynamicObjects()
{
    if (visibleFlag())
        m_pWorld->clearDynamicObjects();
}

} // namespace Gui
