#pragma once
#include "app/MissionTextureRef.h"
#include "core/StringA.h"

#include <memory>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
}

// The XML documents, textures and meshes loaded while one mission runs, kept
// by file name and shared by every object of the mission that asks for the
// same file; all released together with the mission. Keys are the names as
// given (byte order, no case folding), except that a searched XML name is
// keyed by its resolved path. Main thread only.
class MissionResourceCache {
public:
    MissionResourceCache();
    ~MissionResourceCache();
    MissionResourceCache(const MissionResourceCache&) = delete;
    MissionResourceCache& operator=(const MissionResourceCache&) = delete;

    // {key, document}; the document stays owned here. A missing file gives
    // {key, null}, one that does not parse {"", null}; neither is cached.
    // pFault, when given, learns why a file that exists gave no document.
    std::pair<StringA, pugi::xml_document*> GetXml(const StringA& sName, bool bSearch, StringA* pFault = nullptr);
    // The texture, with a reference for the caller; a failed load is
    // remembered as null and not tried again while the mission lives.
    MissionTextureRef GetTexture(const StringA& sName);
    // The same table, but a first load is reduced by the texture detail.
    MissionTextureRef GetScaledTexture(const StringA& sName);
    // The mesh, owned here, or null (a failed load is tried again).
    XMesh* GetMesh(const StringA& sName);

    uint32_t GetXmlCount() const noexcept { return static_cast<uint32_t>(m_aXml.size()); }
    uint32_t GetTextureCount() const noexcept { return static_cast<uint32_t>(m_aTextures.size()); }
    uint32_t GetMeshCount() const noexcept { return static_cast<uint32_t>(m_aMeshes.size()); }

private:
    struct TextureEntry {
        StringA sKey;
        API3DTexture* pTexture = nullptr;   // one reference, or null for a failed load
        IMissionAssetLoader* pLoader = nullptr;
    };
    struct MeshEntry {
        StringA sKey;
        XMesh* pMesh = nullptr;
        IMissionAssetLoader* pLoader = nullptr;
    };
    struct XmlEntry {
        StringA sKey;
        std::unique_ptr<pugi::xml_document> pDocument;
    };

    MissionTextureRef FindOrLoadTexture(const StringA& sName, bool bScaled);

    std::vector<TextureEntry> m_aTextures;
    std::vector<MeshEntry> m_aMeshes;
    std::vector<XmlEntry> m_aXml;
};
