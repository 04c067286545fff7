/*
 * Fetches textures through the graphics API and meshes from files as raw pointers, which the
 * caller gives back through ReleaseTexture and DeleteMesh.
 */
#include "app/GameAssetLoader.h"

#include "render/API3DTexture.h"
#include "render/CAPID3D.h"
#include "scene/XMesh.h"

#include <memory>

API3DTexture* GameAssetLoader::LoadTexture(const StringA& sName, bool bScaled)
{
    TextureLoadParams params;
    if (bScaled)
        params.Usage |= TextureLoadParams::USAGE_DETAIL_REDUCE;
    // This holder drops its reference on return, hence the extra AddRef below.
    RefPtr<API3DBaseTexture> pLoaded;
    m_api.GetTexture(pLoaded, sName, params);
    API3DTexture* pTexture = pLoaded ? pLoaded->AsTexture() : nullptr;
    if (pTexture)
        pTexture->AddRef();  // the caller's reference
    return pTexture;
}

void GameAssetLoader::AddTextureRef(API3DTexture* pTexture)
{
    if (pTexture)
        pTexture->AddRef();
}

void GameAssetLoader::ReleaseTexture(API3DTexture* pTexture)
{
    if (pTexture)
        pTexture->Release();
}

XMesh* GameAssetLoader::LoadMesh(const StringA& sName)
{
    auto pMesh = std::make_unique<XMesh>();
    // A failed read frees the mesh through its unique_ptr and yields null.
    if (!pMesh->LoadFromFile(sName))
        return nullptr;
    return pMesh.release();
}

void GameAssetLoader::DeleteMesh(XMesh* pMesh)
{
    delete pMesh;
}
