#pragma once
#include "config/ISceneRoot.h"

#include <sigc++/sigc++.h>

// The scene root and the world objects belong to the game object model and
// the game client; missions reach them only through this interface, which the
// client registers at start-up. Until then missions have no root and track
// no objects.
class CAbstract3DObject;
class CMission;

class IMissionSceneGraph {
public:
    // Creates the client's main camera and a root of that name using it,
    // adds the root to the client's roots and binds it as current.
    virtual ISceneRoot* CreateRoot(const char* pszName) = 0;
    // Detaches the root's environment, releases the root (and then the
    // environment when it belonged to it), resets the client's current values
    // and deletes the cameras of the root.
    virtual void DestroyRoot(ISceneRoot* pRoot) = 0;
    // Binds the root's clock and camera as the current values.
    virtual void BindRoot(ISceneRoot* pRoot, bool bMoveCamera) = 0;

    // The root's back pointer to its mission.
    virtual CMission* GetRootMission(ISceneRoot* pRoot) = 0;
    virtual void SetRootMission(ISceneRoot* pRoot, CMission* pMission) = 0;

    // Calls the slot once when the object is destroyed.
    virtual sigc::connection TrackRelease(CAbstract3DObject* pObject, sigc::slot<void()> slot) = 0;
    virtual CAbstract3DObject* GetParent(CAbstract3DObject* pObject) = 0;
    virtual bool IsRootChild(ISceneRoot* pRoot, CAbstract3DObject* pObject) = 0;
    virtual void DetachFromRoot(ISceneRoot* pRoot, CAbstract3DObject* pObject) = 0;
    // The object's own Release (which also ends its children).
    virtual void ReleaseObject(CAbstract3DObject* pObject) = 0;

protected:
    ~IMissionSceneGraph() = default;
};

inline IMissionSceneGraph*& MissionSceneGraphSlot() noexcept {
    static IMissionSceneGraph* s_pSceneGraph = nullptr;
    return s_pSceneGraph;
}

// Null unregisters.
inline void SetMissionSceneGraph(IMissionSceneGraph* pSceneGraph) noexcept {
    MissionSceneGraphSlot() = pSceneGraph;
}

inline IMissionSceneGraph* GetMissionSceneGraph() noexcept {
    return MissionSceneGraphSlot();
}
