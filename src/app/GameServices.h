#pragma once
#include "app/seams/GameServicesSeam.h"

// The client's services as the libraries below it provide them: level kinds
// and the shared scene objects of the scene library.
class GameServices final : public GameServicesSeam {
public:
    void RegisterLayerMask(const char* pszName, uint32_t dwMask) override;
    void ReleaseIdleSceneObjects() override;
    void ReleaseAllSceneObjects() override;
};
