#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

class CLots;
class CSwarmUnit;

// A named group of ambient units with its own placement and an enabled flag.
// It owns its units and steps them every frame; the registry owns the swarm.
class CSwarm : public EdaxStruct {
public:
    static const char TYPEID[];

    explicit CSwarm(CLots* pOwner = nullptr);
    ~CSwarm() override;
    CSwarm(const CSwarm&) = delete;
    CSwarm& operator=(const CSwarm&) = delete;

    // Steps the units, destroying those whose update says they are gone;
    // true while the swarm lives. A disabled swarm steps nothing.
    virtual bool Update(const float4x3& mParentWorld);
    virtual void SetTransform(const float4x3& m);
    // A new swarm of the same kind and owner filled by the kind's copy.
    CSwarm* Clone() const;
    // Name and transform, the other's units cloned in place of ours, its flag.
    void CopyFrom(const CSwarm& other);
    virtual void SetEnabled(bool bEnabled);
    bool IsEnabled() const noexcept { return m_bEnabled; }
    virtual void AddUnit(CSwarmUnit* pUnit);
    // An absent unit is ignored.
    void RemoveUnit(CSwarmUnit* pUnit);
    // Leaves the registry's placed list, destroys the units, deletes itself.
    virtual void Release();
    // The kind's own fields, then CopyFrom.
    virtual void CopyKindFrom(const CSwarm& other) { CopyFrom(other); }

    void Transfer(EdaxArchive& ar) override;

    const StringA& GetName() const noexcept { return m_sName; }
    void SetName(const StringA& sName) { m_sName = sName; }
    const float4x3& GetTransform() const noexcept { return m_mxTransform; }
    const ARRAY<CSwarmUnit*>& GetUnits() const noexcept { return m_units; }
    uint32_t GetUnitCount() const noexcept { return m_units.GetSize(); }
    CLots* GetOwner() const noexcept { return m_pOwner; }
    void SetOwner(CLots* pOwner) noexcept { m_pOwner = pOwner; }

    StringA m_sName;

protected:
    // An empty swarm of this kind for Clone.
    virtual CSwarm* CreateEmpty() const { return new CSwarm(m_pOwner); }
    void DestroyUnits();

    CLots* m_pOwner = nullptr;
    ARRAY<CSwarmUnit*> m_units;
    float4x3 m_mxTransform = float4x3::Identity();
    bool m_bEnabled = true;
};
