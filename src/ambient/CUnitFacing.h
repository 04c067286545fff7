#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "world/CAbstract3DObject.h"

class CLots;
class CSceneObject;
class CSwarmUnit;
class RenderList;

// The look many units share: one mesh from the scene-object registry, drawn
// once per enabled unit with that unit's world matrix and bone palette. The
// units are not owned.
class CUnitFacing : public CAbstract3DObject {
public:
    static const char TYPEID[];

    explicit CUnitFacing(CLots* pOwner = nullptr);
    ~CUnitFacing() override;

    // Gives back the hold on the shared mesh and deletes the facing.
    void Release() override;
    // Adopts the unit, posed at its mesh's first pose.
    virtual void AddUnit(CSwarmUnit* pUnit);
    // An absent unit is ignored.
    void RemoveUnit(CSwarmUnit* pUnit);

    void Transfer(EdaxArchive& ar) override;
    // The record, then the shared mesh named by m_sMesh.
    void LoadXml(XmlDocument& doc) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    CSceneObject* GetMesh() const noexcept { return m_pMesh; }
    const ARRAY<CSwarmUnit*>& GetUnits() const noexcept { return m_units; }
    CLots* GetOwner() const noexcept { return m_pOwner; }
    void SetOwner(CLots* pOwner) noexcept { m_pOwner = pOwner; }

    StringA m_sName;
    StringA m_sMesh;

protected:
    // One draw item per subset of the mesh's main level.
    virtual void SubmitSubsets(RenderList& list);
    void LoadMesh();

    CLots* m_pOwner = nullptr;
    ARRAY<CSwarmUnit*> m_units;
    CSceneObject* m_pMesh = nullptr;
    // Reused by every draw: the bone palette of the unit being drawn.
    ARRAY<float4x3> m_aPalette;
};
