/*
 * Loads XML documents, textures and meshes on first request and serves the stored result
 * afterwards. Each kind has its own vector sorted by key: a lookup is a binary search, and a miss
 * loads the file and inserts an entry at its sorted place. Documents are owned outright, while
 * textures and meshes go back in the destructor to the loader that made them, so that loader must
 * outlive the cache.
 */
#include "app/MissionResourceCache.h"

#include "core/FileSystem.h"
#include "core/SystemUtils.h"
#include "core/XmlDocument.h"
#include "platform/os/PathResolver.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace {

// Entries are kept sorted by key; the first entry not below the key.
template <class Entry>
auto LowerBound(std::vector<Entry>& aEntries, const StringA& sKey) {
    // With keys "a" and "c", asking for "b" gives the entry "c"; that is why Find compares the key
    // again and Insert can put "b" right there.
    return std::lower_bound(aEntries.begin(), aEntries.end(), sKey,
                            [](const Entry& entry, const StringA& key) { return entry.sKey < key; });
}

template <class Entry>
Entry* Find(std::vector<Entry>& aEntries, const StringA& sKey) {
    auto it = LowerBound(aEntries, sKey);
    return it != aEntries.end() && it->sKey == sKey ? &*it : nullptr;
}

template <class Entry>
Entry& Insert(std::vector<Entry>& aEntries, Entry&& entry) {
    // Does not check for an equal key, so callers try Find first. The returned reference lasts
    // only until the next insert into the same vector.
    auto it = LowerBound(aEntries, entry.sKey);
    return *aEntries.insert(it, std::move(entry));
}

std::unique_ptr<pugi::xml_document> ParseFile(const StringA& sPath, StringA& sFault) {
    // load_buffer parses its own copy of the text, so this buffer may go when the function
    // returns.
    std::unique_ptr<char[]> pText(ReadTextFile(sPath.c_str()));
    if (!pText) {
        sFault = XmlDocument::kUnreadableFault;
        return nullptr;
    }
    auto pDocument = std::make_unique<pugi::xml_document>();
    // Engine text already: no encoding guess may convert it.
    const pugi::xml_parse_result result =
        pDocument->load_buffer(pText.get(), std::strlen(pText.get()), XmlDocument::kParseOptions, pugi::encoding_utf8);
    if (!result) {
        sFault = XmlDocument::DescribeParseFault(result);
        return nullptr;
    }
    if (!pDocument->first_child()) {
        sFault = "the document holds no element";
        return nullptr;
    }
    return pDocument;
}

} // namespace

MissionResourceCache::MissionResourceCache() = default;

MissionResourceCache::~MissionResourceCache() {
    for (TextureEntry& entry : m_aTextures)
        if (entry.pTexture && entry.pLoader)
            entry.pLoader->ReleaseTexture(entry.pTexture);
    for (MeshEntry& entry : m_aMeshes)
        if (entry.pLoader)
            entry.pLoader->DeleteMesh(entry.pMesh);
}

std::pair<StringA, pugi::xml_document*> MissionResourceCache::GetXml(const StringA& sName, bool bSearch,
                                                                     StringA* pFault) {
    if (sName.IsEmpty())
        return {StringA(), nullptr};
    const StringA sKey = bSearch ? CFileSystem::Instance().FindFile(sName, true) : sName;
    // Looked up before the disk is asked, so a loaded document is still served after its file has
    // gone.
    if (XmlEntry* pEntry = Find(m_aXml, sKey))
        return {sKey, pEntry->pDocument.get()};
    if (!os::PathExists(sKey.View()))
        return {sKey, nullptr};
    StringA sFault;
    std::unique_ptr<pugi::xml_document> pDocument = ParseFile(sKey, sFault);
    if (!pDocument) {
        if (pFault)
            *pFault = sFault;
        return {StringA(), nullptr};
    }
    // Later inserts may move the entry, but the document stays at its heap address, so pointers
    // given to callers remain valid.
    XmlEntry& entry = Insert(m_aXml, XmlEntry{sKey, std::move(pDocument)});
    return {sKey, entry.pDocument.get()};
}

MissionTextureRef MissionResourceCache::GetTexture(const StringA& sName) {
    return FindOrLoadTexture(sName, false);
}

MissionTextureRef MissionResourceCache::GetScaledTexture(const StringA& sName) {
    return FindOrLoadTexture(sName, true);
}

MissionTextureRef MissionResourceCache::FindOrLoadTexture(const StringA& sName, bool bScaled) {
    // The scaling flag is not part of the key: whichever of GetTexture and GetScaledTexture asks
    // first decides what both return.
    if (TextureEntry* pEntry = Find(m_aTextures, sName))
        return MissionTextureRef(pEntry->pTexture, pEntry->pLoader);
    IMissionAssetLoader* pLoader = GetMissionAssetLoader();
    API3DTexture* pTexture = pLoader ? pLoader->LoadTexture(sName, bScaled) : nullptr;
    const TextureEntry& entry = Insert(m_aTextures, TextureEntry{sName, pTexture, pLoader});
    return MissionTextureRef(entry.pTexture, entry.pLoader);
}

XMesh* MissionResourceCache::GetMesh(const StringA& sName) {
    if (sName.IsEmpty())
        return nullptr;
    if (MeshEntry* pEntry = Find(m_aMeshes, sName))
        return pEntry->pMesh;
    IMissionAssetLoader* pLoader = GetMissionAssetLoader();
    XMesh* pMesh = pLoader ? pLoader->LoadMesh(sName) : nullptr;
    // Leaving before Insert keeps failures out of the table, so the next request asks the loader
    // again.
    if (!pMesh)
        return nullptr;
    return Insert(m_aMeshes, MeshEntry{sName, pMesh, pLoader}).pMesh;
}
