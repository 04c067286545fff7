#pragma once
#include "app/seams/PhysicsSeam.h"
#include "core/StringA.h"

class XMesh;

// The client's physics seam over the process-wide physics system.
class PhysicsSystemSeam final : public PhysicsSeam {
public:
    void Create(const GameSettings& settings) override;
    // Follows the frame's game time.
    void Step() override;
    void Reset() override;
    void SetUp(ISceneRoot* pRoot) override;
    void Shutdown() override;

    // The start-up probe: makes the library and a scene once, then releases them.
    static bool Probe(int& nError);
    // Buoyancy hull meshes come from the current mission's resource cache.
    static const XMesh* MissionHullMesh(const StringA& sPath);
};
