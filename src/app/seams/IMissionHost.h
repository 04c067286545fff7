#pragma once
#include "app/seams/IMission.h"
#include "core/RefPtr.h"

class ISceneRoot;

// The mission manager as the client drives it. Unregistered, no mission can
// be made.
class IMissionHost {
public:
    virtual ~IMissionHost() = default;
    // Creates the manager (with its first scene root).
    virtual void Create() {}
    // Loads the named mission (or the empty one); null when none could be loaded.
    virtual RefPtr<IMission> CreateMission(const StringA& sName) { (void)sName; return {}; }
    // Drops the current mission, makes a fresh root when none is left and
    // emits the release signal.
    virtual void ReleaseCurrentMission() {}
    virtual void SetMission(const RefPtr<IMission>& pMission) { (void)pMission; }
    virtual ISceneRoot* GetSceneRoot() const { return nullptr; }
    // Flags the camera of the manager's root once a new mission is in place.
    virtual void FlagRootCamera() {}
    // Removes the current mission's input blocks and registers them again.
    // Removes the current mission's input blocks from the input system, and
    // registers them again from the current input settings.
    virtual void DetachInputBlocks() {}
    virtual void AttachInputBlocks() {}
    virtual void Destroy() {}
};
