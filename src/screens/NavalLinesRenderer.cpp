/*
 * Draws a vessel's tactical lines (enemies, defended object, leader, route) and the turning mark
 * under it. Nothing goes through the object's own render methods: Update works out each shape and
 * hands it to the current water object as a render item. A line to an object that has not yet been
 * updated this frame waits on that object's update signal, in a numbered connection slot, so that
 * both ends are current. Each such connection serves once and is then cut. The materials follow
 * the water mode and are reloaded when it changes.
 */
#include "screens/NavalLinesRenderer.h"

#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "render/CAPID3D.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/WaypointLineRegistry.h"
#include "water/WaterObject.h"
#include "water/WaterRenderItem.h"
#include "world/CGameObject.h"

#include <sigc++/sigc++.h>

#include <algorithm>

#include <cmath>

namespace NavalChilds {

const char NavalLinesRenderer::TYPEID[] = "NavalLinesRenderer::TYPEID";

namespace {

const float4 kEnemyColour(1.0f, 0.0f, 0.0f, 1.0f);
const float4 kDefendColour(1.0f, 1.0f, 0.0f, 1.0f);
const float4 kLeaderColour(0.0f, 1.0f, 0.0f, 1.0f);
const float4 kTargetColour(0.0f, 1.0f, 0.0f, 1.0f);
const float4 kRouteColour(0.0f, 0.0f, 1.0f, 1.0f);
const float4 kMarkColour(0.0f, 1.0f, 0.0f, 0.5f);
const float3 kUp(0.0f, 1.0f, 0.0f);

// v / |v| with the divisor kept from 0: a zero vector stays zero.
float3 GuardedUnit(const float3& v)
{
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float fSign = fLength > 0.0f ? 1.0f : (fLength < 0.0f ? -1.0f : 0.0f);
    return v * (fSign / std::max(std::fabs(fLength), 1e-20f));
}

void SetRows(float4x4& m, const float3& x, const float3& y, const float3& z, const float3& t)
{
    // Row-vector layout: the three axes fill the first rows and the place the fourth, with 0, 0,
    // 0, 1 down the last column.
    const float3 rows[4] = {x, y, z, t};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
        m.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
}

float2 SeaPoint(const CAbstract3DObject& object)
{
    // Height is dropped, so the y of the result is the world's z. The route's points and the line
    // ends use the same form.
    const float3 p = object.GetPosition();
    return {p.x, p.z};
}

NAI::CNavalAI* AIOf(const CNavalObject& vessel)
{
    return dynamic_cast<NAI::CNavalAI*>(vessel.GetAI());
}

int32_t HudMode()
{
    const Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen();
    const Gui::Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    return pHud ? pHud->getMode() : Gui::Hud::kNoHud;
}

RefPtr<API3DBaseTexture> LoadTexture(const char* pszName)
{
    RefPtr<API3DBaseTexture> pTexture;
    // Without a graphics device the texture stays null.
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(pTexture, pszName, TextureLoadParams{});
    return pTexture;
}

} // namespace

NavalLinesRenderer::NavalLinesRenderer()
{
    m_pTypeId = TYPEID;
    // findLinesRenderer looks for the child by this name.
    m_sName = kName;
    for (int i = 0; i < kTextureCount; ++i)
        m_textures[i] = LoadTexture(kTextureNames[i]);
    // Given its unit while a mission loads, the renderer builds its effects
    // with the load rather than in the first frame that draws a line.
    if (CurrentFrame().bMissionLoading)
        if (const CWaterObject* pWater = CWaterObject::GetCurrent(); pWater && pWater->IsInitializedFlag())
            loadMaterials(pWater->m_dwWaterMode);
}

NavalLinesRenderer::~NavalLinesRenderer()
{
    // The connected slots call into this renderer, and the signals belong to other objects that
    // may live on after it.
    for (sigc::connection& c : m_lineConnections)
        c.disconnect();
}

int32_t NavalLinesRenderer::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)camera, (void)nVisibility, (void)nLod;
    // Render and DrawQueuedItem below are empty as well, because the shapes reach the screen
    // through the water's render items.
    return 0;
}

void NavalLinesRenderer::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    (void)camera, (void)nVisibility, (void)nLod, (void)bCollect;
}

void NavalLinesRenderer::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera, (void)pEffect, (void)dwWord, (void)dwSubset;
}

void NavalLinesRenderer::OnAttached(CAbstract3DObject* pParent)
{
    // The mark's size is measured once, on attaching; hull parts added later do not change it.
    if (const auto* pVessel = dynamic_cast<const CNavalObject*>(pParent))
        m_fSelectionSize = selectionSizeOf(*pVessel);
}

float NavalLinesRenderer::selectionSizeOf(const CNavalObject& vessel)
{
    // Starting at -1 lets the first mesh in whatever its size; a hull without meshes gives -0.4.
    float h = -1.0f;
    for (auto* pNode = vessel.hull_part.GetHead(); pNode; pNode = pNode->pNext) {
        const auto* pMesh = dynamic_cast<const CGameObject*>(pNode->value.m_pObject);
        if (!pMesh)
            continue;
        const AABB& box = pMesh->GetMeshBox();
        const float3 e = box.m_vcMin - box.m_vcMax;
        // A part counts only if its smaller horizontal side exceeds the half diagonal kept so far.
        // A box of 10 x 6 x 40 gives h = 20.8 and a result of 8.3; the next part must then be more
        // than 20.8 wide and long to replace it.
        if (std::min(std::fabs(e.x), std::fabs(e.z)) > h)
            h = 0.5f * std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    }
    return 0.4f * h;
}

NavalLinesRenderer* NavalLinesRenderer::findLinesRenderer(const CNavalObject* pVessel)
{
    if (!pVessel)
        return nullptr;
    for (uint32_t i = 0; i < pVessel->GetChildCount(); ++i) {
        CAbstract3DObject* pChild = pVessel->GetChild(i);
        // The name alone does not prove the class, so the type id is compared before the static
        // cast. The first child of that name settles the search.
        if (pChild->GetName() == StringA(kName))
            return pChild->GetTypeId() == TYPEID ? static_cast<NavalLinesRenderer*>(pChild) : nullptr;
    }
    return nullptr;
}

void NavalLinesRenderer::setEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
    // Switching off without a registry has no buoys to hide, so the registry is not asked for in
    // that case.
    if (WaypointLineRegistry::exists() || bEnabled)
        WaypointLineRegistry::instance().showBuoys(vessel(), bEnabled);
}

int NavalLinesRenderer::connectedSlots() const
{
    int n = 0;
    for (const sigc::connection& c : m_lineConnections)
        n += c.connected() ? 1 : 0;
    return n;
}

CNavalObject* NavalLinesRenderer::vessel() const
{
    // Looked up at each call, and null when there is no parent or it is not a vessel; the handlers
    // that run later depend on that test.
    return dynamic_cast<CNavalObject*>(m_pParent);
}

bool NavalLinesRenderer::shouldDraw(const CNavalObject* pVessel) const
{
    return m_bEnabled && pVessel && !pVessel->IsDead() && pVessel->IsRadioEnabled() && HudMode() == kTacticalView;
}

bool NavalLinesRenderer::Update(const float4x3& mParentWorld)
{
    CNavalObject* pVessel = vessel();
    // The conditions are tested every frame, and since items are pushed anew each frame, lines and
    // mark vanish as soon as one fails.
    if (shouldDraw(pVessel)) {
        if (NAI::CNavalAI* pAI = AIOf(*pVessel)) {
            drawEnemyLines(*pAI);
            // The handler takes no target: when it runs it asks the AI again, as the order may
            // have changed while it waited.
            if (CAbstractInteractiveObject* pDefended = pAI->GetDefendedTarget())
                drawOrDefer(*pDefended, kDefendSlot, [this] { drawDefendLine(); });
            if (const NAI::CNavalAI* pLeader = pAI->GetLeader(); pLeader && pLeader->GetNavalObject())
                drawOrDefer(*pLeader->GetNavalObject(), kLeaderSlot, [this] { drawLeaderLine(); });
            drawRoute(*pVessel, *pAI);
        }
        pushSelectionMark(*pVessel);
    }
    return CAbstract3DObject::Update(mParentWorld);
}

template <class Handler>
void NavalLinesRenderer::drawOrDefer(CAbstractInteractiveObject& target, int nSlot, Handler handler)
{
    // A target already updated this frame has its final position, so the line can be drawn now.
    // Otherwise it would end where the target stood a frame ago.
    if (target.IsUpdatedThisFrame()) {
        handler();
        return;
    }
    // A slot holds one connection: an older one would draw its line twice.
    disconnect(nSlot);
    // track_obj ties the slot to this renderer, so sigc++ drops it when the renderer is destroyed.
    m_lineConnections[nSlot] = target.signalUpdate.connect(sigc::track_obj(handler, *this));
}

void NavalLinesRenderer::drawEnemyLines(const NAI::CNavalAI& ai)
{
    // The cap also keeps the slot numbers in range, as an enemy uses at most one slot.
    const uint32_t n = std::min(ai.CountAliveObjects(), kMaxEnemyLines);
    int nSlot = kFirstEnemySlot - 1;
    for (uint32_t i = 0; i < n; ++i) {
        const NAI::EnemyEntry* pEntry = ai.GetAliveEntry(i);
        CAbstractInteractiveObject* pEnemy = pEntry ? pEntry->Get() : nullptr;
        if (!pEnemy)
            continue;
        if (pEnemy->IsUpdatedThisFrame()) {
            // -1 says that no connection has to be cut afterwards.
            drawEnemyLine(-1, pEnemy);
            continue;
        }
        // Only waiting enemies use up slots. If the second of three is already updated, the first
        // takes kFirstEnemySlot and the third the one after it.
        ++nSlot;
        disconnect(nSlot);
        m_lineConnections[nSlot] = pEnemy->signalUpdate.connect(
            sigc::bind(sigc::mem_fun(*this, &NavalLinesRenderer::drawEnemyLine), nSlot, pEnemy));
    }
}

void NavalLinesRenderer::drawEnemyLine(int nSlot, CAbstractInteractiveObject* pEnemy)
{
    lineToObject(*pEnemy, kEnemyColour, true);
    // Cut after one use; Update connects again next frame if it still has to wait.
    if (nSlot >= 0)
        disconnect(nSlot);
}

void NavalLinesRenderer::drawDefendLine()
{
    // Every call ends the connection, so that none stays behind on a target
    // no longer defended.
    disconnect(kDefendSlot);
    const CNavalObject* pVessel = vessel();
    const NAI::CNavalAI* pAI = pVessel ? AIOf(*pVessel) : nullptr;
    if (const CAbstractInteractiveObject* pDefended = pAI ? pAI->GetDefendedTarget() : nullptr)
        lineToObject(*pDefended, kDefendColour, true);
}

void NavalLinesRenderer::drawLeaderLine()
{
    // Cut first, before the checks, so the connection ends even if there is no longer a leader to
    // draw to.
    disconnect(kLeaderSlot);
    const CNavalObject* pVessel = vessel();
    const NAI::CNavalAI* pAI = pVessel ? AIOf(*pVessel) : nullptr;
    const NAI::CNavalAI* pLeader = pAI ? pAI->GetLeader() : nullptr;
    if (pLeader && pLeader->GetNavalObject())
        lineToObject(*pLeader->GetNavalObject(), kLeaderColour, false);
}

void NavalLinesRenderer::disconnect(int nSlot)
{
    m_lineConnections[nSlot].disconnect();
}

void NavalLinesRenderer::lineToObject(const CAbstract3DObject& target, const float4& colour, bool bArrow)
{
    if (const CNavalObject* pVessel = vessel())
        pushLineItem(SeaPoint(*pVessel), SeaPoint(target), colour, bArrow);
}

void NavalLinesRenderer::drawRoute(CNavalObject& vessel, const NAI::CNavalAI& ai)
{
    // Kind 1 is a single line to the target position, kind 2 a chain through the route's points;
    // any other kind draws nothing.
    const int32_t nKind = ai.GetRouteKind();
    if (nKind == 1) {
        pushLineItem(SeaPoint(vessel), ai.GetTargetPos(), kTargetColour, true);
        return;
    }
    if (nKind != 2)
        return;
    const WaypointLineRegistry::Buoys* pBuoys =
        WaypointLineRegistry::exists() ? WaypointLineRegistry::instance().findBuoys(&vessel) : nullptr;
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    // The chain starts at the vessel: with points P and Q the lines run vessel to P, then P to Q.
    float2 previous = SeaPoint(vessel);
    size_t i = 0;
    for (const NAI::WayPoint& point : ai.GetRoute()) {
        const float2 p = point.m_vPosition;
        pushLineItem(previous, p, kRouteColour, true);
        // Buoy i belongs to waypoint i. Points beyond the end of the buoy list still get their
        // line.
        if (pBuoys && i < pBuoys->size()) {
            CAbstractInteractiveObject* pBuoy = (*pBuoys)[i];
            // The point's y is the world's z. The buoy is set at the water's height there, or at 0
            // without water.
            const float3 at(p.x, pWater ? pWater->GetWaterHeight(p.x, p.y) : 0.0f, p.y);
            float4x3 m = float4x3::Identity();
            m.m[0][0] = m.m[1][1] = m.m[2][2] = kBuoyScale;
            m.SetTranslation(at);
            pBuoy->SetLocalMatrix(m);
            // The physics actor is put at the same place, so that the body stands where the buoy
            // is drawn.
            if (CPhysActor* pActor = pBuoy->GetPhysModel() ? pBuoy->GetPhysModel()->GetActor(0) : nullptr)
                pActor->SetGlobalPosition(at);
        }
        previous = p;
        ++i;
    }
}

void NavalLinesRenderer::pushSelectionMark(const CNavalObject& vessel)
{
    const float3 d = vessel.GetDirection();
    // The horizontal vector square to the heading; with the heading it spans the plane in which
    // the mark turns.
    const float3 s = GuardedUnit(Cross(d, kUp));
    const float phi = kMarkTurnRate * CurrentFrame().fRealTime;
    const float c = std::cos(phi), sn = std::sin(phi), m = m_fSelectionSize;
    float4x4 mWorld;
    // Both axes turn by phi together: at 0 they are d and s, after a quarter turn s and -d. The
    // size m scales all three axes.
    SetRows(mWorld, (d * c + s * sn) * m, (d * -sn + s * c) * m, kUp * m, vessel.GetPosition());
    pushItem(mWorld, kMarkColour, kMarkTexture, true);
}

bool NavalLinesRenderer::lineMatrix(const float2& from, const float2& to, float4x4& out)
{
    const float dx = to.x - from.x, dz = to.y - from.y;
    const float fLength = std::sqrt(dx * dx + dz * dz);
    // Too short a line has no usable direction; the caller gets false and the matrix is left
    // untouched.
    if (fLength < kShortestLine)
        return false;
    const float3 d = GuardedUnit(float3(dx, 0.0f, dz));
    const float3 s = GuardedUnit(Cross(d, kUp));
    // The first axis is half the line, so -1 and 1 along it reach the two ends. From (0, 0) to
    // (30, 40) the length is 50, the axis (15, 0, 20) and the centre (15, 0, 20). The line lies at
    // height 0 whatever the heights of its ends.
    SetRows(out, d * (fLength * 0.5f), s * 3.0f, float3(0.0f, 3.0f, 0.0f),
            float3((from.x + to.x) * 0.5f, 0.0f, (from.y + to.y) * 0.5f));
    return true;
}

void NavalLinesRenderer::pushLineItem(const float2& from, const float2& to, const float4& colour, bool bArrow)
{
    float4x4 mWorld;
    // The flag is tested here again because a waiting handler can run after the lines were
    // switched off, past the check in Update.
    if (m_bEnabled && lineMatrix(from, to, mWorld))
        pushItem(mWorld, colour, bArrow ? kArrowTexture : kLineTexture, false);
}

std::array<const char*, 3> NavalLinesRenderer::materialNames(uint32_t dwWaterMode, bool bMark)
{
    // Mode 1 fills the first two places and uses the same pair for lines and mark; the other modes
    // fill only the third. The order must match the three material fields set in pushItem.
    if (dwWaterMode == 1)
        return {"Environment/WATER/WaypointPathD%t%s", "Environment/WATER/WaypointPathF%t%s", nullptr};
    if (dwWaterMode == 3)
        return {nullptr, nullptr,
                bMark ? "Environment/sea3/details/Selection" : "Environment/sea3/details/WaypointPath"};
    // Every mode other than 1 and 3 ends up here.
    return {nullptr, nullptr, bMark ? "Environment/sea4/details/Selection" : "Environment/sea4/details/WaypointPath"};
}

void NavalLinesRenderer::loadMaterials(uint32_t dwWaterMode)
{
    // Cheap to call for each item, as an unchanged mode returns at once. Without a device the mode
    // is not recorded either, so a later call tries again.
    if (dwWaterMode == m_dwMaterialMode || !g_pAPI3D)
        return;
    m_dwMaterialMode = dwWaterMode;
    for (bool bMark : {false, true}) {
        const std::array<const char*, 3> names = materialNames(dwWaterMode, bMark);
        std::array<RefPtr<API3DMaterial>, 3>& materials = bMark ? m_markMaterials : m_lineMaterials;
        for (size_t i = 0; i < names.size(); ++i) {
            // Reset even where the new mode has no name, or a material of the previous mode would
            // stay in the items.
            materials[i].Reset();
            if (!names[i])
                continue;
            StringA sName(names[i]);
            // Only the mode 1 names carry the %t%s pattern, so only they go through the effect
            // cache's name resolution.
            if (dwWaterMode == 1)
                sName = g_pAPI3D->GetEffectCache().ResolveShaderModelFileName(0, sName);
            materials[i] = g_pAPI3D->GetMaterial(sName, nullptr);
        }
    }
}

void NavalLinesRenderer::pushItem(const float4x4& mWorld, const float4& colour, Texture eTexture, bool bMark)
{
    CWaterObject* pWater = CWaterObject::GetCurrent();
    if (!pWater || !pWater->IsInitializedFlag())
        return;
    // Asked for at each item, so a changed water mode takes effect with the next line or mark.
    loadMaterials(pWater->m_dwWaterMode);
    const std::array<RefPtr<API3DMaterial>, 3>& materials = bMark ? m_markMaterials : m_lineMaterials;
    WaterRenderItem item;
    item.pDynamicMaterial = materials[0];
    item.pFlatMaterial = materials[1];
    item.pSeaMaterial = materials[2];
    item.aTextures.SetSize(1);
    item.aTextures[0] = m_textures[eTexture];
    item.mWorld = mWorld;
    item.vcColor = colour;
    // The item holds for what was current at this call; to stay visible a shape has to be pushed
    // again by a later Update.
    pWater->AddRenderItem(item);
}

} // namespace NavalChilds
