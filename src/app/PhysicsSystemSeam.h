#pragma once
#include "app/seams/PhysicsSeam.h"
#include "core/StringA.h"

#include <memory>

class CBuoyancySolverObject;
class XMesh;

// The client's physics seam over the process-wide physics system.
class PhysicsSystemSeam final : public PhysicsSeam {
public:
    PhysicsSystemSeam();
    ~PhysicsSystemSeam() override;
    PhysicsSystemSeam(const PhysicsSystemSeam&) = delete;
    PhysicsSystemSeam& operator=(const PhysicsSystemSeam&) = delete;

    void Create(const GameSettings& settings) override;
    // Follows the frame's game time.
    void Step() override;
    void Reset() override;
    // Starts the system afresh and puts the buoyancy solver's object under the root.
    void SetUp(ISceneRoot* pRoot) override;
    void Shutdown() override;

    // The start-up probe: makes the library and a scene once, then releases them.
    static bool Probe(int& nError);
    // Buoyancy hull meshes come from the current mission's resource cache.
    static const XMesh* MissionHullMesh(const StringA& sPath);
    // The process-wide buoyancy solver's object in the scene graph.
    CBuoyancySolverObject* GetBuoyancySolverObject() const { return m_pSolverObject.get(); }

private:
    struct SolverObjectDeleter {
        void operator()(CBuoyancySolverObject* pObject) const;
    };
    std::unique_ptr<CBuoyancySolverObject, SolverObjectDeleter> m_pSolverObject;
};
