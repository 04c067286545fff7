#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "world/CAbstractInteractiveObject.h"

class CSwarm;
class CSwarmUnit;
class CUnitFacing;

// The one registry of ambient swarms. It reads swarm description files into
// template storages, builds template swarms from them, places copies in the
// world, steps the placed swarms every frame and queues the facings.
class CLots : public CAbstractInteractiveObject {
public:
    // Which template unit fills which template swarm, how many times, and
    // which facing draws it.
    struct SSwarmDesc : EdaxStruct {
        StringA m_sUnitName;
        StringA m_sSwarmName;
        StringA m_sUnitFacingName;
        uint32_t m_dwUnitCount = 0;

        void Transfer(EdaxArchive& ar) override;
    };

    // Descriptions asking for more copies than this are cut to it: a hostile
    // count must not exhaust memory.
    static constexpr uint32_t kMaxUnitCount = 4096;

    // The registry, made on first use.
    static CLots& GetLots();
    // The registry, or null before the first GetLots and after Release.
    static CLots* FindLots() noexcept;
    // Reads "swarms/<name>" of the game data into the registry; the registry.
    static CLots& Create(const StringA& sName);

    CLots(const CLots&) = delete;
    CLots& operator=(const CLots&) = delete;

    // Exact class names of the swarm kinds, units, facings and descriptions;
    // null for any other.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void Transfer(EdaxArchive& ar) override;
    // The record, then the templates built from the descriptions.
    void LoadXml(XmlDocument& doc) override;
    // Steps the placed swarms, releasing those that end; true.
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void Release() override;

    // A copy of the template swarm named sSwarmName placed at the position
    // under sNewName; null (logged) when no template bears that name.
    CSwarm* PutSwarmAtPos(const StringA& sSwarmName, const StringA& sNewName, const float3& vcPosition);
    // False (logged) when no placed swarm bears that name.
    bool EnableSwarm(const StringA& sName);
    bool DisableSwarm(const StringA& sName);

    // Takes a swarm out of the placed list (every occurrence).
    void ForgetPlaced(CSwarm* pSwarm);

    CSwarm* FindTemplateSwarm(const StringA& sName) const;
    CSwarm* FindPlacedSwarm(const StringA& sName) const;
    CSwarmUnit* FindTemplateUnit(const StringA& sName) const;
    CUnitFacing* FindFacing(const StringA& sName) const;

    const ARRAY<CSwarm*>& GetPlacedSwarms() const noexcept { return m_vecPlaced; }
    const ARRAY<CSwarm*>& GetSwarmStorage() const noexcept { return m_vecSwarmStorage; }
    const ARRAY<CUnitFacing*>& GetFacings() const noexcept { return m_vecUnitFacing; }
    const ARRAY<CSwarmUnit*>& GetUnitStorage() const noexcept { return m_vecUnitStorage; }
    const ARRAY<SSwarmDesc*>& GetDescStorage() const noexcept { return m_vecDescStorage; }

private:
    CLots();
    ~CLots() override;

    void BuildTemplates();
    bool SetSwarmEnabled(const StringA& sName, bool bEnabled);
    // A second description's load keeps the first one's records alive here:
    // swarms placed from them still point at their facings.
    void RetireStorages();
    void ReleaseStorages(ARRAY<CSwarm*>& swarms, ARRAY<CUnitFacing*>& facings, ARRAY<CSwarmUnit*>& units,
                         ARRAY<SSwarmDesc*>& descs);

    ARRAY<CSwarm*> m_vecPlaced;
    ARRAY<CSwarm*> m_vecSwarmStorage;
    ARRAY<CUnitFacing*> m_vecUnitFacing;
    ARRAY<CSwarmUnit*> m_vecUnitStorage;
    ARRAY<SSwarmDesc*> m_vecDescStorage;

    ARRAY<CSwarm*> m_retiredSwarms;
    ARRAY<CUnitFacing*> m_retiredFacings;
    ARRAY<CSwarmUnit*> m_retiredUnits;
    ARRAY<SSwarmDesc*> m_retiredDescs;
};
