#include "water/Sea4Helper.h"

#include "render/API3DEffect.h"
#include "water/HeightDesignerDX10.h"

std::unique_ptr<HeightDesigner> CSea4Helper::MakeDesigner() const { return std::make_unique<HeightDesignerDX10>(); }

void CSea4Helper::BindSceneDepth(API3DEffect& effect, ICamera& camera)
{
    (void)camera;
    // The scene's depth as the water object's depth pass drew it (texture 3).
    effect.SetTextureParameter(effect.GetParameterByName("DEPTH_BUFFER", API3DHANDLE::None()),
                               GetTextures()[3].Get());
}
