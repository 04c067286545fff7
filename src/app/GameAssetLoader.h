#pragma once
#include "app/MissionAssetLoader.h"

class CAPID3D;

// The mission resource cache's loader in the running game: textures through
// the graphics API's cache, meshes read by the scene library's mesh reader.
class GameAssetLoader final : public IMissionAssetLoader {
public:
    explicit GameAssetLoader(CAPID3D& api) : m_api(api) {}

    API3DTexture* LoadTexture(const StringA& sName, bool bScaled) override;
    void AddTextureRef(API3DTexture* pTexture) override;
    void ReleaseTexture(API3DTexture* pTexture) override;
    XMesh* LoadMesh(const StringA& sName) override;
    void DeleteMesh(XMesh* pMesh) override;

private:
    CAPID3D& m_api;
};
