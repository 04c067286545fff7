/*
 * Keeps the tables that turn a surface material name and a bullet name into decal records, along
 * with the shared decal textures and render materials. Load reads the tables and names from XML
 * and then fetches the graphics resources by those names; Transfer moves the same tables and names
 * through an archive but fetches none of these shared resources. Find is the lookup, with the
 * "Default" entries as fallback.
 */
#include "scene/DecalMapper.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include "edax/RecordField.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kDecalMapperLog = "DecalMapper.cpp";
const StringA kDefaultEntry("Default");

std::unique_ptr<DecalMapper>& MapperSlot()
{
    // Created empty on first use, so HasInstance can look without building a mapper.
    static std::unique_ptr<DecalMapper> pInstance;
    return pInstance;
}

// Names and records as read; pairs over the shorter list so a longer name
// list never reaches past the records.
template <class Record>
void PairInto(const ARRAY<StringA>& names, ARRAY<Record>& records, std::map<StringA, Record>& out, const char* pszWhat,
              auto&& fnLoaded)
{
    out.clear();
    const uint32_t n = std::min(names.GetSize(), records.GetSize());
    if (names.GetSize() != records.GetSize())
        Logger::Instance().Log(Logger::Error, kDecalMapperLog, __LINE__,
                               "Decals: %u %s names for %u records; only the first %u pairs are used",
                               names.GetSize(), pszWhat, records.GetSize(), n);
    // A repeated name keeps its last record. The callback gets the entry in the map, not the one
    // in the list, so what it loads stays with the stored record. Five names and three records
    // give three pairs.
    for (uint32_t i = 0; i < n; ++i) {
        Record& entry = out[names[i]];
        entry = records[i];
        fnLoaded(entry);
    }
}

// Fills two parallel lists in key order; equal indices belong together, which is what PairInto
// relies on.
template <class Record>
void SplitFrom(const std::map<StringA, Record>& in, ARRAY<StringA>& names, ARRAY<Record>& records)
{
    for (const auto& [sName, record] : in) {
        names.Add(sName);
        records.Add(record);
    }
}

void FetchTexture(RefPtr<API3DBaseTexture>& out, const StringA& sName)
{
    // Cleared first, so an empty name or an absent device leaves null and not the previous
    // texture.
    out = nullptr;
    if (g_pAPI3D && !sName.IsEmpty())
        g_pAPI3D->GetTexture(out, CFileSystem::Instance().FindFile(sName, true), TextureLoadParams{});
}

RefPtr<API3DMaterial> FetchMaterial(const StringA& sName)
{
    if (!g_pAPI3D || sName.IsEmpty())
        return nullptr;
    return g_pAPI3D->GetMaterial(sName, nullptr);
}

} // namespace

DecalMapper& DecalMapper::Instance()
{
    std::unique_ptr<DecalMapper>& pInstance = MapperSlot();
    if (!pInstance)
        pInstance = std::make_unique<DecalMapper>();
    return *pInstance;
}

bool DecalMapper::HasInstance() noexcept
{
    return MapperSlot() != nullptr;
}

// The object is gone after this call. A mapper outside the slot must have been allocated with new;
// once the slot is emptied, Instance builds a fresh one.
void DecalMapper::Release()
{
    if (MapperSlot().get() == this)
        MapperSlot().reset();
    else
        delete this;
}

void DecalMapper::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, sReliefTechnique, "sReliefTechnique");
    RecordField(ar, sGeometricTechnique, "sGeometricTechnique");
    RecordField(ar, sDecalTexture, "sDecalTexture", EDAX_F_FILENAME);
    RecordField(ar, sMaskTexture, "sMaskTexture", EDAX_F_FILENAME);
    RecordField(ar, sInteriorTexture, "sInteriorTexture", EDAX_F_FILENAME);
    ARRAY<StringA> materialNames;
    ARRAY<MaterialData> materials;
    ARRAY<StringA> bulletNames;
    ARRAY<BulletData> bullets;
    const bool bReading = ar.IsData() && ar.Has(EDAX_READ);
    // Any pass other than a data read presents the current maps as lists. A read starts with empty
    // lists and rebuilds the maps from them afterwards.
    if (!bReading) {
        SplitFrom(m_Materials, materialNames, materials);
        SplitFrom(m_Bullets, bulletNames, bullets);
    }
    RecordField(ar, materialNames, "vecMaterialName");
    RecordField(ar, materials, "vecMaterial");
    RecordField(ar, bulletNames, "vecBulletName");
    RecordField(ar, bullets, "vecBulletData");
    if (bReading) {
        PairInto(materialNames, materials, m_Materials, "material", [](MaterialData&) {});
        PairInto(bulletNames, bullets, m_Bullets, "bullet", [](BulletData& bullet) { bullet.Load(); });
    }
}

void DecalMapper::Load(const StringA& sFileName)
{
    // Stays in scope to the end of the function, so the texture lookups below run under it too.
    ScopedSearchPath scope{StringA("/Decals/")};
    const StringA sPath = CFileSystem::Instance().FindFile(sFileName, true);
    XmlDocument doc(sPath, false);
    if (doc.IsOpen())
        LoadXml(doc);
    else
        Logger::Instance().Log(Logger::Error, kDecalMapperLog, __LINE__, "Decals: %s not read; default marks only",
                               sPath.c_str());
    m_pReliefMaterial = FetchMaterial(sReliefTechnique);
    // The suffix is added only to a name that is set: "Mark" asks for "MarkG", while an empty name
    // stays empty and gives null instead of a request for "G".
    m_pGeometricMaterialG = FetchMaterial(sGeometricTechnique.IsEmpty() ? sGeometricTechnique : sGeometricTechnique + "G");
    m_pGeometricMaterialS = FetchMaterial(sGeometricTechnique.IsEmpty() ? sGeometricTechnique : sGeometricTechnique + "S");
    FetchTexture(m_pDecalTexture, sDecalTexture);
    FetchTexture(m_pMaskTexture, sMaskTexture);
    FetchTexture(m_pInteriorTexture, sInteriorTexture);
    // Set even when the file could not be opened.
    m_bLoaded = true;
}

// Both results are non-null. A missing "Default" entry is inserted as an empty record, so a lookup
// can change the maps. The pointers stay valid as entries are added, but not after Transfer reads
// new tables.
void DecalMapper::Find(const StringA& sMaterial, const StringA& sBullet, MaterialData*& pMaterial,
                       BulletData*& pBullet)
{
    auto material = m_Materials.find(sMaterial);
    pMaterial = material != m_Materials.end() ? &material->second : &m_Materials[kDefaultEntry];
    auto bullet = m_Bullets.find(sBullet);
    pBullet = bullet != m_Bullets.end() ? &bullet->second : &m_Bullets[kDefaultEntry];
}
