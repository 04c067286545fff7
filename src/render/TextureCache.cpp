/*
 * Looks up textures by normalised path and decides whether a cached one fits the request or the
 * file must be loaded. GetTexture resolves the name, tries the map under two keys, compares load
 * parameters and only then asks the source to create a texture. SetSource has to come first, as
 * without a source GetTexture returns null.
 */
#include "render/TextureCache.h"

#include "core/Logger.h"
#include "render/DeviceLockGuard.h"
#include "render/CacheKey.h"

RefPtr<API3DBaseTexture> TextureCache::Find(const StringA& sKey) const
{
    const auto it = m_mapTextures.find(NormaliseCacheKey(sKey));
    return it == m_mapTextures.end() ? RefPtr<API3DBaseTexture>() : it->second;
}

RefPtr<API3DBaseTexture> TextureCache::StoreTexture(const RefPtr<API3DBaseTexture>& pTexture, const StringA& sKey)
{
    // The lock must be recursive: GetTexture holds it while the source creates a texture, and that
    // texture stores itself through here.
    DeviceLockGuard guard(m_Lock, LockActive());
    const StringA key = NormaliseCacheKey(sKey);
    // A texture already under the key is replaced; the map drops its reference, but other holders
    // keep theirs.
    if (pTexture && !key.IsEmpty())
        m_mapTextures[key] = pTexture;
    return pTexture;
}

StringA TextureCache::FindTextureFile(const StringA& sName)
{
    const StringA sDds = RemoveFileExtension(sName) + ".dds";
    return m_pSource ? m_pSource->FindFile(sDds) : sDds;
}

bool TextureCache::GetTextureImageInfo(const StringA& sName, uint32_t& dwKind, TextureFileInfo& info, StringA& sPath)
{
    StringA sError;
    if (m_pSource && m_pSource->FileExists(sName)) {
        if (m_pSource->ReadImageInfo(sName, dwKind, info, sError)) {
            sPath = sName;
            return true;
        }
    }
    const StringA sFound = FindTextureFile(sName);
    // Checked separately so that a reader's error about a ".dds" that doesn't exist isn't reported
    // as a damaged file.
    const bool bFoundExists = m_pSource && m_pSource->FileExists(sFound);
    StringA sFoundError;
    if (m_pSource && m_pSource->ReadImageInfo(sFound, dwKind, info, sFoundError)) {
        sPath = sFound;
        return true;
    }
    Logger& logger = Logger::Instance();
    // When both files exist and both fail, the reason given is that of the ".dds".
    if (bFoundExists && !sFoundError.IsEmpty())
        sError = sFoundError;
    if (!sError.IsEmpty()) {
        // The file is there but its reader refused it: say why.
        if (logger.IsEnabled(Logger::Error))
            logger.Log(Logger::Error, "API3D", __LINE__, "Unable to read texture %s: %s", sName.c_str(), sError.c_str());
        return false;
    }
    if (logger.GetThreshold() <= 3)
        logger.Log(3, "API3D", __LINE__, "Unable to find texture: %s", sName.c_str());
    return false;
}

RefPtr<API3DBaseTexture> TextureCache::GetTexture(const StringA& sName, const TextureLoadParams& params)
{
    if (sName.IsEmpty() || !m_pSource)
        return m_pSource ? m_pSource->GetDefaultTexture() : RefPtr<API3DBaseTexture>();
    DeviceLockGuard guard(m_Lock, LockActive());
    StringA sPath = m_pSource->FindFile(RemoveFileExtension(sName) + ".dds");
    if (!m_pSource->FileExists(sPath))
        sPath = sName;
    // Without the extension, "a.tga" and "a.dds" in one folder share an entry.
    const StringA sKey = RemoveFileExtension(sPath);
    RefPtr<API3DBaseTexture> cached = Find(sKey);
    if (!cached)
        cached = Find(FindTextureFile(sKey));
    RefPtr<API3DBaseTexture> fallback;
    if (cached) {
        // The cheap test comes first: a hit here avoids opening the file.
        if (!ParamsDiffer(params, cached->m_Params))
            return cached;
        uint32_t dwKind = 0;
        TextureFileInfo info{};
        StringA sFile = m_pSource->FileExists(sPath) ? sPath : FindTextureFile(sPath);
        TextureLoadParams wanted = params;
        // The detail-reduce bit is taken from the cached texture, so a difference in that bit
        // alone doesn't force a reload.
        wanted.Usage = (wanted.Usage & ~TextureLoadParams::USAGE_DETAIL_REDUCE) |
                       (cached->m_Params.Usage & TextureLoadParams::USAGE_DETAIL_REDUCE);
        // If the file's header can't be read, the comparison uses the unresolved parameters.
        TextureLoadParams resolved = wanted;
        StringA sError;
        if (m_pSource->ReadImageInfo(sFile, dwKind, info, sError))
            resolved = ResolveTextureParams(wanted, info, m_pSource->GetTextureDetail());
        if (ParamsMatch(resolved, cached->m_Params))
            return cached;
        // A second candidate under the ".dds" path. Even when its parameters differ, it is
        // returned below if the file's description can't be read.
        fallback = Find(FindTextureFile(sKey));
        if (fallback && ParamsMatch(resolved, fallback->m_Params))
            return fallback;
    }
    uint32_t dwKind = 0;
    TextureFileInfo info{};
    StringA sFile;
    if (!GetTextureImageInfo(sPath, dwKind, info, sFile))
        return fallback;
    if (dwKind != 3 && dwKind != 4 && dwKind != 5)
        return m_pSource->GetDefaultTexture();
    return m_pSource->CreateFromFile(dwKind, sPath, params);
}

void TextureCache::PurgeUnusedTextures()
{
    // The loading screen may draw meanwhile: hold the device lock.
    DeviceLockGuard guard(m_Lock, LockActive());
    for (auto it = m_mapTextures.begin(); it != m_mapTextures.end();) {
        // A count of 1 is the map's own reference. Erasing returns the next iterator, so the loop
        // advances only when it keeps an entry.
        if (it->second && it->second->GetRefCount() <= 1)
            it = m_mapTextures.erase(it);
        else
            ++it;
    }
}

void TextureCache::Clear()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    // Textures still held elsewhere live on but can't be found any more, so the next request loads
    // them anew.
    m_mapTextures.clear();
}
