#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

class CSwarm;
class CUnitFacing;

// One member of a swarm: its own and its drawn pose, the node poses of its
// facing's mesh, an enabled flag and links to its swarm and facing (not
// owned). Every kind carries this one type id.
class CSwarmUnit : public EdaxStruct {
public:
    static const char TYPEID[];

    CSwarmUnit() = default;
    CSwarmUnit(CSwarm* pSwarm, CUnitFacing* pFacing) : m_pSwarm(pSwarm), m_pFacing(pFacing) {}
    ~CSwarmUnit() override = default;
    CSwarmUnit(const CSwarmUnit&) = delete;
    CSwarmUnit& operator=(const CSwarmUnit&) = delete;

    // A unit of the same kind with this unit's links, filled by the kind's copy.
    CSwarmUnit* Clone() const;
    // Name, poses, flag, enable distance, links; a unit with a facing starts
    // from the first pose of the facing's first animation.
    void CopyFrom(const CSwarmUnit& other);
    virtual void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    // World = local x parent; false once the unit is gone.
    virtual bool Update(const float4x3& mParentWorld);
    // Leaves its swarm and facing and deletes itself.
    virtual void Destroy();
    virtual void SetLocalMatrix(const float4x3& m) { m_mxLocal = m; }
    virtual void SetWorldMatrix(const float4x3& m) { m_mxWorld = m; }
    // CopyFrom, then the kind's own fields.
    virtual void CopyKindFrom(const CSwarmUnit& other) { CopyFrom(other); }

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;

    // Animation nAnimation of the facing's mesh at a normalised time into the node locals.
    void SampleNodes(int nAnimation, float fTime);
    // Node worlds from the node locals through the facing mesh's tree.
    void ComputeNodeWorlds();

    bool IsEnabled() const noexcept { return m_bEnabled; }
    const float4x3& GetLocalMatrix() const noexcept { return m_mxLocal; }
    const float4x3& GetWorldMatrix() const noexcept { return m_mxWorld; }
    float GetEnableDistanceSq() const noexcept { return m_fEnableDistanceSq; }
    CSwarm* GetSwarm() const noexcept { return m_pSwarm; }
    CUnitFacing* GetFacing() const noexcept { return m_pFacing; }
    const ARRAY<float4x3>& GetNodeLocals() const noexcept { return m_aNodeLocals; }
    const ARRAY<float4x3>& GetNodeWorlds() const noexcept { return m_aNodeWorlds; }

    StringA m_sName;
    float m_fEnableDistance = 0.0f;

protected:
    virtual CSwarmUnit* CreateEmpty() const { return new CSwarmUnit; }
    // The first pose of the facing mesh's first animation, locals and worlds alike.
    void TakeFirstPose();

    float m_fEnableDistanceSq = 0.0f;
    float4x3 m_mxLocal = float4x3::Identity();
    float4x3 m_mxWorld = float4x3::Identity();
    CSwarm* m_pSwarm = nullptr;
    CUnitFacing* m_pFacing = nullptr;
    bool m_bEnabled = false;
    ARRAY<float4x3> m_aNodeLocals;
    ARRAY<float4x3> m_aNodeWorlds;

    friend class CSwarm;
    friend class CUnitFacing;
};
