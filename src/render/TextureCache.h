#pragma once
// The texture cache of the graphics API: textures by the path of their file
// without extension, keys normalised, with the lookup that prefers a ".dds"
// beside any name, reuses a texture loaded with equivalent parameters, and
// loads through the back end otherwise.

#include "core/RecursiveSpinLock.h"
#include "core/RefPtr.h"
#include "render/API3DResource.h"

#include <atomic>
#include <map>

// What the cache needs of the back end and the game data.
class ITextureSource {
public:
    virtual ~ITextureSource() = default;
    // The resolved path of a name (searching the game-data folders).
    virtual StringA FindFile(const StringA& sName) = 0;
    virtual bool FileExists(const StringA& sPath) = 0;
    // Resource kind 3 (2D), 4 (volume) or 5 (cube) and the file's description;
    // false with the reader's reason when the file cannot be read.
    virtual bool ReadImageInfo(const StringA& sPath, uint32_t& dwKind, TextureFileInfo& info, StringA& sError) = 0;
    // Creates a texture of that kind from the file; it stores itself in the cache.
    virtual RefPtr<API3DBaseTexture> CreateFromFile(uint32_t dwKind, const StringA& sPath,
                                                    const TextureLoadParams& params) = 0;
    virtual RefPtr<API3DBaseTexture> GetDefaultTexture() = 0;
    // The launcher's texture detail (0 low, 1 medium, 2 high).
    virtual int32_t GetTextureDetail() = 0;
};

class TextureCache {
public:
    // Every operation but the empty-name answer runs under the device lock
    // while bLockEnabled is set.
    TextureCache(RecursiveSpinLock& lock, const std::atomic<int32_t>& bLockEnabled)
        : m_Lock(lock), m_bLockEnabled(bLockEnabled)
    {
    }

    void SetSource(ITextureSource* pSource) { m_pSource = pSource; }

    RefPtr<API3DBaseTexture> GetTexture(const StringA& sName, const TextureLoadParams& params);
    // "<name without extension>.dds" resolved through the game-data folders.
    StringA FindTextureFile(const StringA& sName);
    // Stores under the key (an empty key stores nothing) and hands it back.
    RefPtr<API3DBaseTexture> StoreTexture(const RefPtr<API3DBaseTexture>& pTexture, const StringA& sKey);
    RefPtr<API3DBaseTexture> Find(const StringA& sKey) const;
    // Drops every texture that nothing but the cache holds.
    void PurgeUnusedTextures();
    void Clear();
    size_t GetSize() const { return m_mapTextures.size(); }
    // False (with the "Unable to find texture" line at level 3) when neither
    // the name nor its ".dds" form can be read.
    bool GetTextureImageInfo(const StringA& sName, uint32_t& dwKind, TextureFileInfo& info, StringA& sPath);

private:
    bool LockActive() const { return m_bLockEnabled.load(std::memory_order_relaxed) != 0; }

    RecursiveSpinLock& m_Lock;
    const std::atomic<int32_t>& m_bLockEnabled;
    ITextureSource* m_pSource = nullptr;
    std::map<StringA, RefPtr<API3DBaseTexture>> m_mapTextures;
};
