/*
 * Finds effect variants and materials in maps and builds the missing ones on request. An effect's
 * name is normalised and its mask joined with the device's; together with a hash of the caller's
 * macros they form the key. A miss goes to the back end, and a failed build is answered with the
 * shared material's effect. Materials are found by name alone, which lets a redirect file one
 * material under another's name. The back end, folders and device mask must be set before effects
 * are requested, since they decide what is built and under which key. Preloading sends the
 * variants it finds through the same request path.
 */
#include "render/EffectCache.h"

#include "config/FrameValues.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "render/DeviceLockGuard.h"
#include "core/XmlDocument.h"
#include "platform/os/Files.h"
#include "render/CacheKey.h"
#include "render/EffectNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

EffectCache::EffectCache(RecursiveSpinLock& lock, const std::atomic<int32_t>& bLockEnabled)
    : m_Lock(lock), m_bLockEnabled(bLockEnabled)
{
}

EffectCache::~EffectCache() { CleanUp(); }

// Drops the cache's own references; an effect or material still held elsewhere lives on. Folders,
// device mask and back end stay set, so the cache can be filled again. The destructor comes
// through here too, so the lock and its flag must outlive the cache.
void EffectCache::CleanUp()
{
    DeviceLockGuard guard(m_Lock, LockActive());
    m_pSharedMaterial = nullptr;
    m_mapMaterialRedirects.clear();
    m_mapMaterials.clear();
    m_mapEffects.clear();
}

void EffectCache::SetDefaultPaths(const char* pszBackEnd)
{
    // Each folder ends in a separator because GetEffectFilePath joins folder and name as they
    // stand.
    const StringA sTechniques = StringA(pszBackEnd) + ".techniques";
    m_sPaths[FK_COMPILED] = GetUserFolderPath() + "Materials\\" + sTechniques + ".pfx\\";
    m_sPaths[FK_SOURCE] = ProgramFolder + "GameData\\Materials\\" + sTechniques + "\\";
    m_sPaths[FK_PRELOAD_LIST] = ProgramFolder + "GameData\\Materials\\" + sTechniques + ".list\\";
}

std::string EffectCache::Key(const StringA& sName)
{
    return std::string(NormaliseCacheKey(sName).View());
}

StringA EffectCache::GetEffectFilePath(const StringA& sName, uint32_t dwMask, FileKind kind,
                                       uint32_t dwMacroHash) const
{
    StringA path = m_sPaths[kind] + sName;
    // One source serves all masks, so its path carries no suffix. The other kinds get one: "glow"
    // with mask 0x81 and no macros ends in "glow_00000081.fx".
    if (kind != FK_SOURCE)
        path = MakeEffectVariantName(path, dwMask, dwMacroHash);
    return path + ".fx";
}

bool EffectCache::EffectFileExists(const StringA& sName) const
{
    // The mask of 0 plays no part, since source paths ignore it; a write time of 0 means there is
    // no such file.
    return os::FileWriteTime(GetEffectFilePath(NormalizeEffectName(sName), 0, FK_SOURCE).View()) != 0;
}

RefPtr<API3DEffect> EffectCache::GetEffect(const StringA& sName, const EffectMacroList* pMacros, uint32_t dwMask)
{
    // The guard settles here whether it is active, so a change of the lock flag before the return
    // cannot unbalance lock and unlock. StoreEffect takes the lock again, which needs it to be
    // recursive.
    DeviceLockGuard guard(m_Lock, LockActive());
    const StringA sNormal = NormalizeEffectName(sName);
    // Device bits go in before the key is made, so a changed device mask leads to new entries
    // instead of old variants. Bit 31 is cleared: 0x80000081 with a device mask of 0x04000000
    // gives 0x04000081.
    const uint32_t dwFinal = (dwMask | m_dwDeviceMask) & 0x7FFFFFFFu;
    const uint32_t dwHash = HashMacroList(pMacros);
    const std::string key = Key(MakeEffectVariantName(sNormal, dwFinal, dwHash));
    if (const auto it = m_mapEffects.find(key); it != m_mapEffects.end())
        return it->second;
    if (m_bFramesBegun && !CurrentFrame().bMissionLoading) {
        Logger& log = Logger::Instance();
        if (log.IsEnabled(Logger::Warning))
            log.Log(Logger::Warning, "API\\API3D", __LINE__,
                    "Effect \"%s\" (mask %08X) built inside a frame: it belongs to the mission's load",
                    sNormal.c_str(), dwFinal);
    }
    RefPtr<API3DEffect> pEffect = BuildEffect(sNormal, pMacros, dwFinal);
    if (!pEffect)
        return GetSharedEffect(); // not stored: the next request tries again
    return StoreEffect(pEffect, StringA(key.c_str()));
}

RefPtr<API3DEffect> EffectCache::BuildEffect(const StringA& sName, const EffectMacroList* pMacros, uint32_t dwMask)
{
    if (!m_pBackEnd)
        return nullptr;
    const StringA sNormal = NormalizeEffectName(sName);
    // Works on a copy, so the mask's macros do not end up in the caller's list.
    EffectMacroList macros;
    if (pMacros)
        macros = *pMacros;
    AppendMaskMacros(dwMask, macros);
    EffectFiles files;
    // Hashes the caller's macros alone, as GetEffect does for its key; those of the mask follow
    // from the mask, which the file name already holds.
    files.sCompiled = GetEffectFilePath(sNormal, dwMask, FK_COMPILED, HashMacroList(pMacros));
    files.sSource = GetEffectFilePath(sNormal, dwMask, FK_SOURCE);
    files.sDeclaration = m_sPaths[FK_COMPILED] + sNormal + ".dcl";
    return m_pBackEnd->CreateEffect(sNormal, dwMask, macros, files);
}

RefPtr<API3DEffect> EffectCache::StoreEffect(const RefPtr<API3DEffect>& pEffect, const StringA& sKey)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    m_mapEffects[Key(sKey)] = pEffect;
    return pEffect;
}

// Null until LoadSharedMaterial has run, so a failed build before that gives the caller null.
RefPtr<API3DEffect> EffectCache::GetSharedEffect()
{
    return m_pSharedMaterial ? m_pSharedMaterial->GetEffect(0) : nullptr;
}

void EffectCache::LoadSharedMaterial() { m_pSharedMaterial = GetMaterial("default", nullptr); }

// The key is the name alone: macros count only for the request that loads the material, and later
// ones get it as it is.
RefPtr<API3DMaterial> EffectCache::GetMaterial(const StringA& sName, const EffectMacroList* pMacros)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    const StringA sNormal = NormalizeEffectName(sName);
    if (const auto it = m_mapMaterials.find(Key(sNormal)); it != m_mapMaterials.end())
        return it->second;
    return LoadMaterial(sNormal, pMacros);
}

// Loads without looking in the map first and replaces an entry of the same name; holders of the
// earlier material keep it.
RefPtr<API3DMaterial> EffectCache::LoadMaterial(const StringA& sName, const EffectMacroList* pMacros)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    RefPtr<API3DMaterial> pMaterial(new API3DMaterial(*this, sName, pMacros));
    m_mapMaterials[Key(sName)] = pMaterial;
    return pMaterial;
}

void EffectCache::LoadRedirectTable(const StringA& sFileName, LIST<RedirectEntry>& entries) const
{
    XmlDocument doc(ProgramFolder + "GameData/Materials/RedirectTables/" + sFileName, false);
    // An unreadable table leaves the list as it was. In a readable one, a missing child element
    // gives an empty string.
    if (!doc.GetDocument())
        return;
    for (const pugi::xml_node node : doc.GetDocument()->document_element().children("redirect")) {
        RedirectEntry entry;
        entry.material = node.child("material").text().get();
        entry.technique = node.child("technique").text().get();
        entries.AddTail(entry);
    }
}

void EffectCache::ApplyRedirects(const LIST<RedirectEntry>& entries)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    for (const RedirectEntry& entry : entries)
        SetMaterialRedirect(entry);
}

// Files the technique's material under the replaced name, where GetMaterial then finds it. Order
// matters, since the technique is itself looked up through earlier redirects: after a to b, a
// redirect of c to a gives c the material of b; in the reverse order c keeps that of a.
void EffectCache::SetMaterialRedirect(const RedirectEntry& entry)
{
    DeviceLockGuard guard(m_Lock, LockActive());
    RefPtr<API3DMaterial> pMaterial = GetMaterial(entry.technique, nullptr);
    const std::string key = Key(NormalizeEffectName(entry.material));
    m_mapMaterialRedirects[key] = pMaterial;
    m_mapMaterials[key] = m_mapMaterialRedirects[key];
}

// Tries the name with the current shader model, then steps down until a source file exists. With
// owner 3 and model 30, "glow%t_%s" is tried as "glow3_30", "glow3_20", "glow3_14" and so on to
// "glow3_11". Only the first "%t" and the first "%s" are replaced.
StringA EffectCache::ResolveShaderModelFileName(int32_t nOwnerNumber, const StringA& sTemplate) const
{
    const std::string text(sTemplate.View());
    const size_t t = text.find("%t"), s = text.find("%s");
    if (t == std::string::npos && s == std::string::npos)
        return sTemplate;
    int32_t model = m_pBackEnd ? m_pBackEnd->GetShaderModel() : 20;
    while (true) {
        std::string name;
        for (size_t i = 0; i < text.size(); ++i) {
            // A placeholder that was not found is npos, which i never reaches. The extra step
            // skips the letter after '%'.
            if (i == t || i == s) {
                name += std::to_string(i == t ? nOwnerNumber : model);
                ++i;
            } else {
                name += text[i];
            }
        }
        const StringA sName(name.c_str(), uint32_t(name.size()));
        if (EffectFileExists(sName))
            return sName;
        switch (model) {
        case 30: model = 20; break;
        case 20: model = 14; break;
        case 14: model = 13; break;
        case 13: model = 12; break;
        case 12: model = 11; break;
        // Model 11 and models outside this ladder, such as 40, end the search after their one try.
        default: return sTemplate;
        }
    }
}

// Takes name and mask of each variant from its file name and requests it; the files' contents are
// not read. The counter is shared through the recursion so that progress runs over the whole tree,
// while the return value covers this folder and those below it.
uint32_t EffectCache::PreloadFolder(const StringA& sFolder, const StringA& sPrefix, uint32_t total, uint32_t& counter)
{
    uint32_t loaded = 0;
    // By name, case-blind: the walk stops at a malformed name, so the order
    // decides which variants are built and must not depend on the file system.
    std::vector<os::FolderEntry> entries = os::ListFolder(sFolder.View());
    std::sort(entries.begin(), entries.end(), [](const os::FolderEntry& a, const os::FolderEntry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    for (const os::FolderEntry& entry : entries) {
        if (entry.folder) {
            // Skipping names with a leading dot also keeps "." and ".." from causing endless
            // recursion.
            if (!entry.name.empty() && entry.name[0] != '.')
                loaded += PreloadFolder(sFolder + entry.name.c_str() + "\\", sPrefix + entry.name.c_str() + "\\",
                                        total, counter);
            continue;
        }
        const std::string& file = entry.name;
        if (file.size() < 3 || file.compare(file.size() - 3, 3, ".fx") != 0)
            continue;
        const std::string base = file.substr(0, file.size() - 3);
        // The shortest valid base is one character, a separator and eight hex digits. The break
        // also leaves out subfolders sorted after this name, but the parent's walk goes on.
        if (base.size() < 10)
            break; // a malformed name ends the walk of its folder
        const std::string hex = base.substr(base.size() - 8);
        char* end = nullptr;
        // "glow_0C000081" gives the name "glow" and the mask 0x81. Bits 23 to 30, among them
        // shadow kind, anisotropy and MSAA, are dropped here because GetEffect adds the device's
        // own.
        const uint32_t mask = uint32_t(std::strtoul(hex.c_str(), &end, 16)) & 0x807FFFFFu;
        std::string name = std::string(sPrefix.View()) + base.substr(0, base.size() - 9);
        // Only a name without any lower-case letter is lowered, folder prefix included; mixed case
        // keeps its spelling.
        const bool upper = std::none_of(name.begin(), name.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
        if (upper)
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        const StringA sName(name.c_str(), uint32_t(name.size()));
        // From shader model 4.0 (shader level 9) "pool" is the effect pool's
        // own effect, which is not built as a variant.
        const int32_t model = m_pBackEnd ? m_pBackEnd->GetShaderModel() : 0;
        if (model >= 40 && strcasecmp(name.c_str(), "pool") == 0)
            continue;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        // Particle effects are requested only if their compiled file is already there, so
        // preloading does not start building them from nothing.
        if (lower.find("particles") != std::string::npos &&
            !os::FileWriteTime(GetEffectFilePath(sName, mask | m_dwDeviceMask, FK_COMPILED).View()))
            continue;
        GetEffect(sName, nullptr, mask);
        ++loaded;
        ++counter;
        // With 40 files the fifth request reports 0.125. A total of 0 must not reach the division.
        if (counter % 5 == 0 && total && m_pfnProgress)
            m_pfnProgress(float(counter) / float(total));
    }
    return loaded;
}

// Counts files of any extension, also those the walk skips, so the reported share can end below 1.
uint32_t EffectCache::CountFiles(const StringA& sFolder)
{
    uint32_t n = 0;
    for (const os::FolderEntry& entry : os::ListFolder(sFolder.View())) {
        if (!entry.folder)
            ++n;
        else if (!entry.name.empty() && entry.name[0] != '.')
            n += CountFiles(sFolder + entry.name.c_str() + "\\");
    }
    return n;
}

void EffectCache::PreloadEffects(bool bDisabled)
{
    if (bDisabled)
        return;
    uint32_t counter = 0;
    const uint32_t total = CountFiles(m_sPaths[FK_PRELOAD_LIST]);
    const uint32_t loaded = PreloadFolder(m_sPaths[FK_PRELOAD_LIST], "", total, counter);
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Notice))
        log.Log(Logger::Notice, "API\\API3D", __LINE__, "Preloaded %d effects.", int(loaded));
}
