// Fifty people built from the shipped type files (officer, private, pilot,
// parachutist in turn) through a mission's document cache, each with its
// three bodies, part slots, texture swaps, corpse parts and carried items,
// then released; against the plainest reading of the same files: a raw
// pugixml parse of each person's type file and body-part file.
// The ratio build / raw parse is what to watch: what the bodies, slots,
// swaps and items cost on top of reading the files.
// Measured (optimised build, loaded machine): 12.4 ms against 1.7 ms for
// the fifty, about 7x; some 250 us a person, once, while a crew is made.
//
// Needs a display (run under Xvfb) and a built tree for the bodies, items
// and textures.
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/IHumanCrew.h"

#include "BenchGraphics.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "core/XmlDocumentCache.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPeople = 50;
const char* const kTypes[] = {"officer", "private", "pilot", "parachutist"};

class BenchCrew : public IHumanCrew {
public:
    BenchCrew()
        : m_pBody(GetSceneObject("HUMANS/Meshes/body.vq")), m_pLow(GetSceneObject("HUMANS/Meshes/body_lowpoly.vq")),
          m_pFp(GetSceneObject("HUMANS/Meshes/first_person.vq"))
    {
    }
    CSceneObject* GetSharedHumanMesh(int nKind) const override
    {
        return nKind == CHumanMesh::kMainBody ? m_pBody : nKind == CHumanMesh::kLowPoly ? m_pLow : m_pFp;
    }
    CNavalObject* GetCrewVessel() const override { return nullptr; }
    void AdoptHuman(CHumanObject&) override {}
    void AddFreeHuman(CHumanObject&) override {}
    void AddDetachedHuman(CHumanObject&) override {}
    const LIST<StringA>& GetDeathSounds() const override { return m_sounds; }
    const LIST<StringA>& GetSplashSounds() const override { return m_sounds; }
    CPathMap* GetCrewPathMap() const override { return nullptr; }

    CSceneObject* m_pBody;
    CSceneObject* m_pLow;
    CSceneObject* m_pFp;
    LIST<StringA> m_sounds;
};

// The mission's cache: every file parsed once.
class MissionDocuments : public IXmlDocumentCache {
public:
    bool FindDocument(const StringA& sName, bool bSearch, XmlCacheEntry& entry) override
    {
        std::string key = CFileSystem::Instance().FindFile(sName, bSearch).c_str();
        std::replace(key.begin(), key.end(), '\\', '/');
        auto& pDocument = m_documents[key];
        if (!pDocument) {
            pDocument = std::make_unique<pugi::xml_document>();
            if (!pDocument->load_file(key.c_str(), XmlDocument::kParseOptions))
                pDocument.reset();
        }
        entry.sPath = key.c_str();
        entry.pDocument = pDocument.get();
        return true;
    }
    std::map<std::string, std::unique_ptr<pugi::xml_document>> m_documents;
};

std::string HostPath(const StringA& sName)
{
    std::string path = CFileSystem::Instance().FindFile(sName, true).c_str();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void BM_BuildHumans(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    CurrentFrame().fGameTime = 1.0f;
    MissionDocuments mission;
    XmlDocument::SetDocumentCache(&mission);
    {
        BenchCrew crew;
        std::vector<CHumanObject*> people;
        people.reserve(kPeople);
        for (auto _ : state) {
            for (int i = 0; i < kPeople; ++i)
                people.push_back(new CHumanObject(StringA("HUMANS/") + kTypes[i % 4], &crew));
            benchmark::DoNotOptimize(people.back()->GetActiveMesh());
            for (CHumanObject* pHuman : people)
                pHuman->Release();
            people.clear();
        }
        state.counters["people"] = kPeople;
    }
    XmlDocument::SetDocumentCache(nullptr);
    ClearSceneObjectRegistry();
}
BENCHMARK(BM_BuildHumans)->Unit(benchmark::kMicrosecond);

void BM_RawParse(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<std::string> files;
    for (const char* pszType : kTypes)
        files.push_back(HostPath(StringA("HUMANS/") + pszType + ".xml"));
    const std::string parts = HostPath("HUMANS/HumanParts.xml");
    for (auto _ : state) {
        for (int i = 0; i < kPeople; ++i) {
            pugi::xml_document type, tree;
            type.load_file(files[size_t(i % 4)].c_str(), XmlDocument::kParseOptions);
            tree.load_file(parts.c_str(), XmlDocument::kParseOptions);
            benchmark::DoNotOptimize(type.first_child());
            benchmark::DoNotOptimize(tree.first_child());
        }
    }
    state.counters["people"] = kPeople;
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMicrosecond);

} // namespace
