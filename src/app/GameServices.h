#pragma once
#include "app/seams/GameServicesSeam.h"

// The client's services as the libraries below it provide them: level kinds
// and the shared scene objects of the scene library, the decal materials,
// the ammunition types and the tracers.
class GameServices final : public GameServicesSeam {
public:
    void RegisterLayerMask(const char* pszName, uint32_t dwMask) override;
    void ReleaseIdleSceneObjects() override;
    void ReleaseAllSceneObjects() override;
    // The ammunition types once, and their impact samples at every mission switch.
    void LoadAmmoTypes() override;
    void ReleaseAmmoTypes() override;
    // The decal materials and bullet marks.
    void LoadDecalMaterials() override;
    void ReleaseDecals() override;
    // The new mission's tracer manager, under its scene root.
    void EnsureCrewAndTracers() override;
    // The mission's shell pool joins its scene root.
    void AttachBulletManager(ISceneRoot& root) override;
};
