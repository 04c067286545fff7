#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "physics/BuoyancyResult.h"

#include <memory>

class CBuoyancySolver;
class CPhysActor;
class WaterMesh;

namespace PVQ {
struct Shape;
}

namespace rigid {
class Shape;
}

// The wrapper of one library shape; the shape carries it in its user data.
// It gives the buoyancy code the shape's water mesh, volume and place
// against the water surface. Deleting it leaves the library shape to its
// actor.
class CPhysShape : public EdaxStruct {
public:
    // Where a shape lies against the water surface.
    enum WaterState { UnderWater = 1, AboveWater = 2, Crossing = 3 };

    CPhysShape(CPhysActor* pActor, rigid::Shape* pShape);
    ~CPhysShape() override;
    CPhysShape(const CPhysShape&) = delete;
    CPhysShape& operator=(const CPhysShape&) = delete;

    rigid::Shape* GetSDKShape() const { return m_pShape; }
    CPhysActor* GetActor() const { return m_pActor; }
    const WaterMesh* GetWaterMesh() const { return m_pWaterMesh.get(); }

    virtual void OnAttached(void* pArg) { (void)pArg; }
    // Writes the shape's current size into a description; the base writes nothing.
    virtual void SaveToDesc(PVQ::Shape& desc) const { (void)desc; }
    virtual bool CreateCCDSkeleton() { return false; }
    virtual int GetWaterState() const;
    virtual bool SolveBuoyancy(float fStep, BuoyancyResult& out);
    virtual void ComputeVolume() {}
    // Builds the water mesh once, then the volume.
    virtual void CreateWaterMesh() { ComputeVolume(); }

    StringA m_sName;
    CPhysActor* m_pActor;
    rigid::Shape* m_pShape;
    bool m_bFloating = false;
    float m_fVolume = 0.0f;
    std::unique_ptr<CBuoyancySolver> m_pBuoyancySolver;
    std::unique_ptr<WaterMesh> m_pWaterMesh;

protected:
    // Sets the water mesh when there is none yet, then the volume.
    void AdoptWaterMesh(std::unique_ptr<WaterMesh> pMesh);
};
