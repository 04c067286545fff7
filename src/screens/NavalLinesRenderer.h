#pragma once
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "world/CAbstract3DObject.h"

#include <sigc++/connection.h>

#include <array>
#include <cstdint>

class CAbstractInteractiveObject;
class CNavalObject;
struct WaterRenderItem;

namespace NAI {
class CNavalAI;
}

namespace NavalChilds {

// What a unit under the player's command was ordered to do, drawn flat on
// the sea in the tactical view: red arrows to the enemies it attacks, a
// yellow arrow to what it defends, a green line to its group's leader, its
// route and a green mark turning under it. A child of the vessel named
// "ATTK"; every frame it hands its lines to the water object as render
// items and moves the vessel's waypoint buoys onto its waypoints. It is
// never drawn in the scene's own passes.
class NavalLinesRenderer : public CAbstract3DObject {
public:
    static const char TYPEID[];
    static constexpr const char* kName = "ATTK";
    // Connection slots: the defend line, the leader line, then the enemy
    // lines deferred to their targets' updates.
    static constexpr int kDefendSlot = 0;
    static constexpr int kLeaderSlot = 1;
    static constexpr int kFirstEnemySlot = 2;
    static constexpr int kSlotCount = 16;
    static constexpr uint32_t kMaxEnemyLines = 14;
    // The tactical view of the HUD context.
    static constexpr int32_t kTacticalView = 3;
    // The mark turns this fast, in radians per second of real time.
    static constexpr float kMarkTurnRate = 1.2f;
    // Segments shorter than this are not drawn.
    static constexpr float kShortestLine = 0.001f;
    static constexpr float kBuoyScale = 4.0f;

    enum Texture { kLineTexture, kArrowTexture, kMarkTexture, kTextureCount };
    static constexpr const char* kTextureNames[kTextureCount] = {"gui\\line.dds", "gui\\maparrow.dds",
                                                                 "gui\\shipmark.dds"};

    NavalLinesRenderer();
    ~NavalLinesRenderer() override;

    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override { (void)lights; }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    void OnAttached(CAbstract3DObject* pParent) override;

    // Switches the lines, and the vessel's buoys with them.
    void setEnabled(bool bEnabled);
    bool isEnabled() const noexcept { return m_bEnabled; }
    float getSelectionSize() const noexcept { return m_fSelectionSize; }
    // The vessel's renderer, or null.
    static NavalLinesRenderer* findLinesRenderer(const CNavalObject* pVessel);

    // 0.4 x the half-diagonal of the first widest hull part's mesh box;
    // -0.4 for a vessel without hull parts.
    static float selectionSizeOf(const CNavalObject& vessel);
    // The quad of a line from one sea point (x, z) to another: its half
    // length along the line, 3 across, 3 up, centred at height 0. False for
    // a line shorter than kShortestLine.
    static bool lineMatrix(const float2& from, const float2& to, float4x4& out);
    // The material names of the line (or the mark) in a water mode, per
    // slot (dynamic, flat, sea); empty where the slot is unused. Mode 1's
    // names still hold the shader-model conversions.
    static std::array<const char*, 3> materialNames(uint32_t dwWaterMode, bool bMark);
    // Connections held at present (for the checks of stale connections).
    int connectedSlots() const;

private:
    CNavalObject* vessel() const;
    bool shouldDraw(const CNavalObject* pVessel) const;
    void drawEnemyLines(const NAI::CNavalAI& ai);
    void drawRoute(CNavalObject& vessel, const NAI::CNavalAI& ai);
    void pushSelectionMark(const CNavalObject& vessel);
    // Draws now when the target has moved this frame, else during its own
    // update; the slot keeps the connection.
    template <class Handler>
    void drawOrDefer(CAbstractInteractiveObject& target, int nSlot, Handler handler);
    void drawEnemyLine(int nSlot, CAbstractInteractiveObject* pEnemy);
    void drawDefendLine();
    void drawLeaderLine();
    void disconnect(int nSlot);
    void lineToObject(const CAbstract3DObject& target, const float4& colour, bool bArrow);
    void pushLineItem(const float2& from, const float2& to, const float4& colour, bool bArrow);
    void pushItem(const float4x4& mWorld, const float4& colour, Texture eTexture, bool bMark);
    void loadMaterials(uint32_t dwWaterMode);

    bool m_bEnabled = false;
    float m_fSelectionSize = 1.0f;
    std::array<sigc::connection, kSlotCount> m_lineConnections;
    RefPtr<API3DBaseTexture> m_textures[kTextureCount];
    // The materials of the water mode they were looked up for: lines, mark.
    uint32_t m_dwMaterialMode = 0;
    std::array<RefPtr<API3DMaterial>, 3> m_lineMaterials;
    std::array<RefPtr<API3DMaterial>, 3> m_markMaterials;
};

} // namespace NavalChilds
