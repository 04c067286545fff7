// The per-mission cache of XML documents, textures and meshes.
#include "app/MissionResourceCache.h"

#include "MissionFixture.h"

#include <pugixml.hpp>

#include <map>
#include <string>

namespace {

// Counts loads and references; a texture or mesh is just a distinct address.
class FakeLoader final : public IMissionAssetLoader {
public:
    // Every request is noted before it can fail, so a test can tell whether the cache asked again
    // or remembered the answer. Names starting with "bad" give null. A success starts with one
    // reference, which belongs to the caller.
    API3DTexture* LoadTexture(const StringA& sName, bool bScaled) override {
        loads.push_back(std::string(sName.c_str()) + (bScaled ? ":scaled" : ":full"));
        if (sName.StartsWith("bad"))
            return nullptr;
        API3DTexture* pTexture = NewHandle<API3DTexture>();
        refs[pTexture] = 1;
        return pTexture;
    }
    // Here and in ReleaseTexture, at() throws for a pointer this loader never gave out, so a wrong
    // address is not counted quietly.
    void AddTextureRef(API3DTexture* p) override { ++refs.at(p); }
    void ReleaseTexture(API3DTexture* p) override { --refs.at(p); }
    // Meshes have no reference count; whoever receives one ends it with DeleteMesh.
    XMesh* LoadMesh(const StringA& sName) override {
        loads.push_back(sName.c_str());
        return sName.StartsWith("bad") ? nullptr : NewHandle<XMesh>();
    }
    void DeleteMesh(XMesh*) override { ++meshesDeleted; }

    // Textures whose count has dropped to zero stay in the map and add nothing, so zero means that
    // every reference was returned.
    int LiveReferences() const {
        int n = 0;
        for (const auto& [p, count] : refs)
            n += count;
        return n;
    }

    std::vector<std::string> loads;
    std::map<API3DTexture*, int> refs;
    int meshesDeleted = 0;

private:
    // The result is only an address to compare and to use as a key; nothing may read or write
    // through it.
    template <class T>
    T* NewHandle() {
        return reinterpret_cast<T*>(&m_slots[m_nNext++]);
    }
    // Each byte lends its address to one handle, so a loader can give out 64 of them, textures and
    // meshes together.
    char m_slots[64] = {};
    int m_nNext = 0;
};

// Installs the counting loader for each test. The caches are locals of the test bodies and so
// release their textures and meshes while the loader is still in place.
class MissionResourceCacheTest : public missiontest::MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        SetMissionAssetLoader(&m_loader);
    }
    void TearDown() override {
        // Taken out before the fixture ends, since m_loader is destroyed with it and the pointer
        // would then dangle.
        SetMissionAssetLoader(nullptr);
        MissionFixture::TearDown();
    }
    FakeLoader m_loader;
};

// A searched name leads to one shared document. Failures are not stored, and the returned key
// tells them apart: it is filled for a missing file and empty for one that cannot be parsed.
TEST_F(MissionResourceCacheTest, XmlDocumentsAreSharedAndFailuresAreTriedAgain) {
    WriteData("ships/boat.xml", "<root><a/></root>");
    WriteData("ships/broken.xml", "<root><a></root>");
    MissionResourceCache cache;

    auto [sEmpty, pNone] = cache.GetXml("", true);
    EXPECT_TRUE(sEmpty.IsEmpty());
    EXPECT_EQ(pNone, nullptr);

    auto [sMissing, pMissing] = cache.GetXml("/ships/absent.xml", true);
    EXPECT_FALSE(sMissing.IsEmpty()) << "a missing file still names its key";
    EXPECT_EQ(pMissing, nullptr);

    StringA sFault;
    auto [sBroken, pBroken] = cache.GetXml("/ships/broken.xml", true, &sFault);
    EXPECT_TRUE(sBroken.IsEmpty());
    EXPECT_EQ(pBroken, nullptr);
    // In <root><a></root> the closing tag starts at offset 9, and the name that does not match <a>
    // begins at 11, after the two characters of the tag's opening.
    EXPECT_EQ(sFault, "Start-end tags mismatch at offset 11") << "pugixml's reason and where it stopped";
    EXPECT_EQ(cache.GetXmlCount(), 0u);
    WriteData("ships/broken.xml", "<root><mended/></root>");
    EXPECT_NE(cache.GetXml("/ships/broken.xml", true).second, nullptr) << "a failed parse is tried again";

    auto [sKey, pDocument] = cache.GetXml("/ships/boat.xml", true);
    ASSERT_NE(pDocument, nullptr);
    // The first and last place of "ships" are the same, so the folder was not joined to the path
    // twice.
    EXPECT_EQ(std::string(sKey.c_str()).find("ships"), std::string(sKey.c_str()).rfind("ships"));
    EXPECT_FALSE(pDocument->child("root").child("a").empty());
    EXPECT_EQ(cache.GetXml("/ships/boat.xml", true).second, pDocument);

    // Unsearched names are keys as given: the same file may be held twice,
    // and names differing in case are different entries.
    const std::string path = m_dir.str() + "/gamedata\\ships\\boat.xml";
    // With false the name is not searched for but used as the key as it stands, so this is a
    // second document of the same file.
    pugi::xml_document* pDirect = cache.GetXml(path.c_str(), false).second;
    ASSERT_NE(pDirect, nullptr);
    EXPECT_NE(pDirect, pDocument);
    const std::string upper = m_dir.str() + "/gamedata\\SHIPS\\boat.xml";
    pugi::xml_document* pUpper = cache.GetXml(upper.c_str(), false).second;
    EXPECT_NE(pUpper, nullptr);
    EXPECT_NE(pUpper, pDirect);
    // The mended file, boat.xml as searched, its direct path and the path in capitals. The empty,
    // missing and broken requests added nothing.
    EXPECT_EQ(cache.GetXmlCount(), 4u);
}

// Unlike XML documents, a texture that failed is remembered as failed. Full and scaled requests
// share one entry per name, so the first request for a name settles the size for the later ones.
TEST_F(MissionResourceCacheTest, TexturesRememberFailuresAndTheFirstRequestDecidesTheSize) {
    {
        MissionResourceCache cache;
        EXPECT_FALSE(cache.GetTexture("bad.dds"));
        EXPECT_FALSE(cache.GetScaledTexture("bad.dds"));
        MissionTextureRef full = cache.GetTexture("sea.dds");
        MissionTextureRef again = cache.GetScaledTexture("sea.dds");
        MissionTextureRef scaled = cache.GetScaledTexture("sky.dds");
        MissionTextureRef sameScaled = cache.GetTexture("sky.dds");
        MissionTextureRef otherCase = cache.GetTexture("SEA.dds");
        EXPECT_EQ(full.Get(), again.Get());
        EXPECT_EQ(scaled.Get(), sameScaled.Get());
        EXPECT_NE(full.Get(), otherCase.Get());
        // Seven requests made four loads: the second one for bad.dds, sea.dds and sky.dds was
        // answered from the cache, while SEA.dds counts as a name of its own.
        EXPECT_EQ(m_loader.loads,
                  (std::vector<std::string>{"bad.dds:full", "sea.dds:full", "sky.dds:scaled", "SEA.dds:full"}));
        full = MissionTextureRef();
        EXPECT_EQ(m_loader.refs.at(again.Get()), 2) << "one for the cache, one for the holder";
        // A holder keeps its texture past the cache.
        MissionTextureRef survivor = again;
        again = MissionTextureRef();
        scaled = sameScaled = otherCase = MissionTextureRef();
        // The cache holds one reference each to sea, sky and SEA, and survivor holds one more to
        // sea. The bad texture was null and never counted.
        EXPECT_EQ(m_loader.LiveReferences(), 3 + 1);
        {
            // Moving hands the reference over without taking another, so the sum stays at 4 until
            // kept goes out of scope.
            MissionTextureRef kept = std::move(survivor);
            EXPECT_EQ(m_loader.LiveReferences(), 4);
        }
    }
    EXPECT_EQ(m_loader.LiveReferences(), 0) << "the cache releases every reference it held";
}

// A failed mesh is asked for again each time, where a failed texture is not. The empty name gives
// null without reaching the loader at all.
TEST_F(MissionResourceCacheTest, MeshesAreCachedOnSuccessOnlyAndDeletedWithTheCache) {
    {
        MissionResourceCache cache;
        EXPECT_EQ(cache.GetMesh(""), nullptr);
        EXPECT_EQ(cache.GetMesh("bad.mesh"), nullptr);
        EXPECT_EQ(cache.GetMesh("bad.mesh"), nullptr);
        XMesh* pHull = cache.GetMesh("hull.mesh");
        ASSERT_NE(pHull, nullptr);
        EXPECT_EQ(cache.GetMesh("hull.mesh"), pHull);
        EXPECT_EQ(m_loader.loads, (std::vector<std::string>{"bad.mesh", "bad.mesh", "hull.mesh"}));
        EXPECT_EQ(m_loader.meshesDeleted, 0);
    }
    // Only the one hull was stored, and the two failed loads left nothing to delete.
    EXPECT_EQ(m_loader.meshesDeleted, 1);
}

} // namespace
