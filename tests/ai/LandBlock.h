#pragma once
// A square block of land in the physics scene, R to each side of its
// centre, in the land group the steering's probes strike; listed under an
// island object of that radius, the way the registry lists islands.
#include "physics/PhysActor.h"
#include "platform/rigid/Actor.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

namespace aitest {

class LandBlock {
public:
    class Island : public CAbstractInteractiveObject {
    public:
        TypeId GetTypeId() const override { return WorldTypeIds::kIsland; }
    };

    // The island object hangs under the root, which releases it.
    LandBlock(CAbstract3DObject& root, const float3& vCentre, float R) : m_land(12, false, false)
    {
        m_pIsland = new Island();
        m_pIsland->SetBoundingRadius(R);
        root.AttachChild(m_pIsland);
        m_pIsland->SetPosition(vCentre);
        WorldObjectRegistry::Register(WorldObjectRegistry::kIslands, m_pIsland);
        rigid::ShapeDesc box;
        box.type = rigid::ShapeType::Box;
        box.dimensions = {R, 20.0f, R};
        box.group = 12;
        m_land.GetSDKActor()->createShape(box);
        m_land.DisablePlaceholderShape();
        m_land.SetGlobalPosition(vCentre);
    }
    ~LandBlock() { WorldObjectRegistry::Unregister(WorldObjectRegistry::kIslands, m_pIsland); }
    LandBlock(const LandBlock&) = delete;
    LandBlock& operator=(const LandBlock&) = delete;

private:
    CPhysActor m_land;
    Island* m_pIsland = nullptr;
};

} // namespace aitest
