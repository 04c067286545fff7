/*
 * Turns texture names into paths, cached textures or raw pixels in memory for the water records.
 * The pixel path finds the file, caps the level count to what its size allows, loads it in a
 * lockable four-byte format and copies each level out row by row. The one-level reader is a thin
 * wrapper over the many-level one. Without a graphics API names stay unchanged and loads give
 * nothing.
 */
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

TextureLoadParams ReadBackParams(uint32_t dwLevels)
{
    TextureLoadParams params;
    params.MipLevels = dwLevels == 0 ? TextureLoadParams::kFromFile : int32_t(dwLevels);
    params.Format = kFormatA8R8G8B8;
    params.Filter = 3;
    params.MipFilter = 3;
    params.AccessClass = kSystemMemoryAccess;
    params.Priority = TextureLoadParams::kNoPriority;
    return params;
}

bool ReadLevel(API3DBaseTexture& texture, uint32_t dwLevel, WaterTexels& out)
{
    API3DTexture* pLevels = texture.AsTexture();
    API3DLevelDesc desc;
    if (!pLevels || !texture.GetLevelDesc(dwLevel, desc))
        return false;
    API3DLockedRect locked;
    if (!pLevels->LockRect(dwLevel, locked, nullptr, kLockReadOnly) || !locked.pBits)
        return false;
    out.dwWidth = desc.Width;
    out.dwHeight = desc.Height;
    // Rows are packed to four bytes a texel, while the source pointer advances by the locked
    // pitch, which may be larger: a width of 5 copies 20 bytes even if the pitch is 32.
    const size_t rowBytes = size_t(desc.Width) * 4;
    out.bgra.resize(rowBytes * desc.Height);
    const uint8_t* pRow = static_cast<const uint8_t*>(locked.pBits);
    for (uint32_t y = 0; y < desc.Height; ++y, pRow += locked.Pitch)
        std::copy(pRow, pRow + rowBytes, out.bgra.begin() + ptrdiff_t(y * rowBytes));
    pLevels->UnlockRect(dwLevel);
    return true;
}

} // namespace watertextures

bool ReadWaterTexels(const StringA& sName, WaterTexels& out)
{
    std::vector<WaterTexels> levels;
    if (!ReadWaterTextureLevels(sName, 1, levels))
        return false;
    // Level 0 is sure to exist here, because the call above succeeds only with a non-empty list.
    out = std::move(levels[0]);
    return true;
}

bool ReadWaterTextureLevels(const StringA& sName, uint32_t dwLevels, std::vector<WaterTexels>& out)
{
    out.clear();
    if (!g_pAPI3D || sName.IsEmpty())
        return false;
    CFileSystem& files = CFileSystem::Instance();
    const StringA sFound = files.FindFile(sName, true);
    if (!files.IsFilePathExist(sFound, false))
        return false;
    // More levels than the file's size allows would fail the whole texture.
    uint32_t dwKind = 0;
    TextureFileInfo info{};
    StringA sError;
    // A request of 0 skips the cap, since it already means the file's own levels. If the image
    // header cannot be read, the requested count stands. Capping each side at 2^30 keeps the casts
    // to int32_t in range.
    if (dwLevels > 0 && g_pAPI3D->ReadImageInfo(sFound, dwKind, info, sError))
        dwLevels = std::min(dwLevels, uint32_t(FullChain(int32_t(std::min(info.Width, 1u << 30)),
                                                          int32_t(std::min(info.Height, 1u << 30)))));
    RefPtr<API3DBaseTexture> pTexture;
    g_pAPI3D->GetTexture(pTexture, sFound, watertextures::ReadBackParams(dwLevels));
    if (!pTexture || pTexture == g_pAPI3D->GetDefaultTexture())
        return false;
    out.resize(pTexture->GetLevelCount());
    // The list ends at the first unreadable level, so the levels kept are always consecutive from
    // 0. A failure at level 2 leaves two entries and still succeeds; a failure at level 0 leaves
    // none and returns false.
    for (uint32_t i = 0; i < out.size(); ++i)
        if (!watertextures::ReadLevel(*pTexture, i, out[i])) {
            out.resize(i);
            break;
        }
    return !out.empty();
}
