#pragma once
#include "world/CAbstract3DObject.h"

class CBuoyancySolver;

// The process-wide buoyancy solver's place in the scene graph: a child of
// the mission's scene root through which the property editor reaches the
// medium settings. The physics system owns the solver; whoever made this
// object owns it too, so releasing it only takes it out of the scene.
class CBuoyancySolverObject : public CAbstract3DObject {
public:
    static constexpr const char* kName = "buoyancy_solver";

    CBuoyancySolverObject();

    // Leaves the parent; the owner destroys the object.
    void Release() override;
    // The base fields; in editor passes also the process-wide solver's medium
    // settings, after which its effective factors take the configured ones.
    void Transfer(EdaxArchive& ar) override;
    // Nothing to do, and the parent keeps it.
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList&) override {}
    int32_t AddToRenderCycle(ICamera&, int32_t, int32_t) override { return 0; }
    void Render(ICamera&, int32_t, int32_t, bool) override {}
    void DrawQueuedItem(ICamera&, API3DEffect*, uint32_t, uint32_t) override {}

private:
    // The solver of the physics system now, or a stand-in while none exists
    // (the editor then edits values nobody reads).
    static CBuoyancySolver& Solver();
};
