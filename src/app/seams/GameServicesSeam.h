#pragma once
#include <cstdint>

class ISceneRoot;

// The remaining services the client starts, resets and ends: layer masks,
// decals, ammunition, crews and tracers, the scene-object registry,
// profiles and the input bindings.
class GameServicesSeam {
public:
    virtual ~GameServicesSeam() = default;
    virtual void RegisterLayerMask(const char* pszName, uint32_t dwMask) { (void)pszName; (void)dwMask; }
    virtual void LoadDecalMaterials() {}
    virtual void ReleaseDecals() {}
    virtual void LoadAmmoTypes() {}
    virtual void ReleaseAmmoTypes() {}
    // The global crew and the tracer manager exist after this.
    virtual void EnsureCrewAndTracers() {}
    virtual void AttachBulletManager(ISceneRoot& root) { (void)root; }
    virtual void ReleaseIdleSceneObjects() {}
    virtual void ReleaseAllSceneObjects() {}
    virtual void ReleaseCurrentProfile() {}
    // Saves the current profile and the profile list.
    virtual void DestroyProfileManager() {}
    // New input settings from the profile's bindings, or the defaults.
};
