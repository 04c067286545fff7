#include "water/WaterTextures.h"

#include "core/FileSystem.h"
#include "render/API3DTexture.h"
#include "render/CAPID3D.h"

#include <algorithm>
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

namespace watertextures {

constexpr int32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kSystemMemoryAccess = 0x20400000;
constexpr uint32_t kLockReadOnly = 0x10000000;

TextureLoadParams ReadBackParams()
{
    TextureLoadParams params;
    params.MipLevels = 1;
    params.Format = kFormatA8R8G8B8;
    params.Filter = 3;
    params.MipFilter = 3;
    params.AccessClass = kSystemMemoryAccess;
    params.Priority = TextureLoadParams::kNoPriority;
    return params;
}

} // namespace watertextures

bool ReadWaterTexels(const StringA& sName, WaterTexels& out)
{
    if (!g_pAPI3D || sName.IsEmpty())
        return false;
    CFileSystem& files = CFileSystem::Instance();
    if (!files.IsFilePathExist(files.FindFile(sName, true), false))
        return false;
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->GetTexture(pTexture, sName, watertextures::ReadBackParams());
    if (!pTexture || pTexture == g_pAPI3D->GetDefaultTexture())
        return false;
    API3DTexture* pLevels = pTexture->AsTexture();
    API3DLevelDesc desc;
    if (!pLevels || !pTexture->GetLevelDesc(0, desc))
        return false;
    API3DLockedRect locked;
    if (!pLevels->LockRect(0, locked, nullptr, watertextures::kLockReadOnly) || !locked.pBits)
        return false;
    out.dwWidth = desc.Width;
    out.dwHeight = desc.Height;
    const size_t rowBytes = size_t(desc.Width) * 4;
    out.bgra.resize(rowBytes * desc.Height);
    const uint8_t* pRow = static_cast<const uint8_t*>(locked.pBits);
    for (uint32_t y = 0; y < desc.Height; ++y, pRow += locked.Pitch)
        std::copy(pRow, pRow + rowBytes, out.bgra.begin() + ptrdiff_t(y * rowBytes));
    pLevels->UnlockRect(0);
    return true;
}
