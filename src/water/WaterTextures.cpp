#include "water/WaterTextures.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

void ResolveWaterTexturePath(StringA& sName)
{
    if (!sName.IsEmpty() && g_pAPI3D)
        sName = g_pAPI3D->FindTextureFile(sName);
}

RefPtr<API3DBaseTexture> LoadWaterTexture(const StringA& sName)
{
    RefPtr<API3DBaseTexture> pTexture;
    if (!sName.IsEmpty() && g_pAPI3D)
        g_pAPI3D->GetTexture(pTexture, sName, TextureLoadParams());
    return pTexture;
}
