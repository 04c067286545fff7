#pragma once
#include "water/Sea3Helper.h"

// The helper of the Direct3D 10 sea: its effects come from Environment/Sea4,
// its designer is always HeightDesignerDX10, and its screen pass also reads
// the scene's depth (DEPTH_BUFFER).
class CSea4Helper : public CSea3Helper {
protected:
    std::unique_ptr<HeightDesigner> MakeDesigner() const override;
    const char* EffectFolder() const override { return "Environment/Sea4"; }
    void BindSceneDepth(API3DEffect& effect, ICamera& camera) override;
};
