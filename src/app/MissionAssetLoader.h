#pragma once
#include "core/StringA.h"

// Textures belong to the graphics API and meshes to the scene objects; the
// mission resource cache loads and frees them through this interface, which
// those subsystems register. Without one nothing loads.
class API3DTexture;
class XMesh;

class IMissionAssetLoader {
public:
    // A new reference to the texture, or null. bScaled asks for the
    // reduction by the launcher's texture detail.
    virtual API3DTexture* LoadTexture(const StringA& sName, bool bScaled) = 0;
    virtual void AddTextureRef(API3DTexture* pTexture) = 0;
    virtual void ReleaseTexture(API3DTexture* pTexture) = 0;
    // A mesh read from the file, owned by the caller, or null.
    virtual XMesh* LoadMesh(const StringA& sName) = 0;
    virtual void DeleteMesh(XMesh* pMesh) = 0;

protected:
    ~IMissionAssetLoader() = default;
};

inline IMissionAssetLoader*& MissionAssetLoaderSlot() noexcept {
    static IMissionAssetLoader* s_pLoader = nullptr;
    return s_pLoader;
}

// Null unregisters. Assets keep the loader that made them, so it must
// outlive every mission that used it.
inline void SetMissionAssetLoader(IMissionAssetLoader* pLoader) noexcept {
    MissionAssetLoaderSlot() = pLoader;
}

inline IMissionAssetLoader* GetMissionAssetLoader() noexcept {
    return MissionAssetLoaderSlot();
}
