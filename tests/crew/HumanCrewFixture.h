/*
 * Builds people against a crew and a controller that record what they are asked and answer from
 * plain members a test can set. SetUp saves the shared frame values, puts them at a known state
 * and creates the crew; a test then writes a type file with WriteType and passes the path to
 * Build, which ties the new person to that crew. TearDown goes the other way: people first, since
 * they were built with a pointer to the crew, then the process-wide cache and controller makers,
 * the crew and the scene registry. The frame values and the device come last.
 */
#pragma once
// People built from type files for a crew of the test's making: the shared
// bodies of the built game data, an optional vessel, type files written to a
// temporary folder, and a mission cache that counts how often each document
// is parsed.
#include "crew/CHumanAIController.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/IHumanCrew.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "core/XmlDocumentCache.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace crewtest {

// The lists, the occupancy and the teams hold plain pointers and own none of them. A person noted
// here must not be used after the fixture has released him.
class TestCrew : public IHumanCrew {
public:
    TestCrew()
        : m_pBody(GetSceneObject("HUMANS/Meshes/body.vq")), m_pLow(GetSceneObject("HUMANS/Meshes/body_lowpoly.vq")),
          m_pFp(GetSceneObject("HUMANS/Meshes/first_person.vq"))
    {
    }
    // Gives back the reference each GetSceneObject took. A body that failed to load is null and is
    // skipped.
    ~TestCrew()
    {
        for (CSceneObject* p : {m_pBody, m_pLow, m_pFp})
            if (p)
                UnrefSceneObject(p);
    }
    CSceneObject* GetSharedHumanMesh(int nKind) const override
    {
        // With m_bMeshes off, the crew has no shared body of any kind to offer.
        if (!m_bMeshes)
            return nullptr;
        // Any kind other than the main and the low-poly body gets the first-person mesh.
        return nKind == CHumanMesh::kMainBody ? m_pBody : nKind == CHumanMesh::kLowPoly ? m_pLow : m_pFp;
    }
    CNavalObject* GetCrewVessel() const override { return m_pVessel; }
    void AdoptHuman(CHumanObject& human) override { m_adopted.push_back(&human); }
    void AddFreeHuman(CHumanObject& human) override { m_free.push_back(&human); }
    void AddDetachedHuman(CHumanObject& human) override { m_detached.push_back(&human); }
    const LIST<StringA>& GetDeathSounds() const override { return m_deathSounds; }
    const LIST<StringA>& GetSplashSounds() const override { return m_splashSounds; }
    CPathMap* GetCrewPathMap() const override { return m_pPathMap; }
    // A set, so adding a person twice to a node counts once. Removing one who is not there does
    // nothing, but still leaves an empty entry for the node: look at the set's size, not at
    // whether the key exists.
    void AddToNode(int32_t nNode, CHumanObject& human) override { m_occupancy[nNode].insert(&human); }
    void RemoveFromNode(int32_t nNode, CHumanObject& human) override { m_occupancy[nNode].erase(&human); }
    CTeam* FindTeam(const StringA& sName) const override
    {
        // Looks up without creating an entry, matches the name with case and gives null for an
        // unknown team.
        const auto it = m_teams.find(sName.c_str());
        return it == m_teams.end() ? nullptr : it->second;
    }

    CSceneObject* m_pBody;
    CSceneObject* m_pLow;
    CSceneObject* m_pFp;
    bool m_bMeshes = true;
    CNavalObject* m_pVessel = nullptr;
    std::vector<CHumanObject*> m_adopted;
    std::vector<CHumanObject*> m_free;
    std::vector<CHumanObject*> m_detached;
    LIST<StringA> m_deathSounds;
    LIST<StringA> m_splashSounds;
    CPathMap* m_pPathMap = nullptr;
    std::map<int32_t, std::set<CHumanObject*>> m_occupancy;
    std::map<std::string, CTeam*> m_teams;
};

// A mission's document cache: each file parsed once, every request counted.
class CountingCache : public IXmlDocumentCache {
public:
    bool FindDocument(const StringA& sName, bool bSearch, XmlCacheEntry& entry) override
    {
        std::string key = CFileSystem::Instance().FindFile(sName, bSearch).c_str();
        // One kind of slash, so that two spellings of the same path share one entry and one count.
        std::replace(key.begin(), key.end(), '\\', '/');
        // Counted before any parsing, so requests for files that cannot be read are included.
        ++m_requests[key];
        auto& pDocument = m_documents[key];
        // A failed load leaves the entry null: it does not count as a parse, and the file is tried
        // again at the next request.
        if (!pDocument) {
            auto pNew = std::make_unique<pugi::xml_document>();
            if (pNew->load_file(key.c_str(), XmlDocument::kParseOptions)) {
                ++m_parses[key];
                pDocument = std::move(pNew);
            }
        }
        entry.sPath = key.c_str();
        entry.pDocument = pDocument.get();
        // True even when the file could not be loaded, in which case pDocument is null. The cache
        // keeps ownership, so the pointer is good only as long as the cache.
        return true;
    }
    std::map<std::string, std::unique_ptr<pugi::xml_document>> m_documents;
    std::map<std::string, int> m_requests;
    std::map<std::string, int> m_parses;
};

// A controller that tells what it was given and when it went.
class ProbeController : public CHumanAIController {
public:
    // Logs which of its owner's parts still exist at this moment, so a test can check the order in
    // which a person is taken apart. It stays silent without a log or an owner.
    ~ProbeController() override
    {
        if (s_pLog && m_pOwner)
            s_pLog->push_back(std::string("controller: mover ") + (m_pOwner->GetMover() ? "alive" : "gone") +
                              ", main mesh " + (m_pOwner->GetMainMesh() ? "alive" : "gone"));
    }
    int32_t PlayScript(const StringA& sName, int32_t nParam) override
    {
        m_sScript = sName;
        // One more than the parameter, so a test can tell that the answer came from here: 3 gives
        // 4, where the plain controller answers 0.
        return nParam + 1;
    }
    int32_t PushScript(const StringA& sName, int32_t nParam) override { return PlayScript(sName, nParam); }
    void AvoidOthers(CHumanObject* pOther) override { m_avoided.push_back(pOther); }
    // Counts the call and still lets the base read the document.
    void LoadXml(XmlDocument& doc) override
    {
        ++m_nLoads;
        CHumanAIController::LoadXml(doc);
    }

    static CHumanAIController* Make() { return new ProbeController(); }
    // Shared by all probes and not owned. The list has to outlive every probe that may still be
    // destroyed while this points to it.
    static inline std::vector<std::string>* s_pLog = nullptr;
    StringA m_sScript;
    int m_nLoads = 0;
    std::vector<CHumanObject*> m_avoided;
};

class HumanCrewFixture : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base, so it is checked here to stop
        // this SetUp as well.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        m_saved = CurrentFrame();
        CurrentFrame().pRoot = nullptr;
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fGameTime = 10.0f;
        // The same seed for each test, so that random choices come out alike in every run.
        os::Random::Seed(1);
        m_pCrew = std::make_unique<TestCrew>();
        ASSERT_TRUE(m_pCrew->m_pBody && m_pCrew->m_pLow && m_pCrew->m_pFp);
    }
    void TearDown() override
    {
        // Drops the reference held since Build, while the crew the people point to still exists.
        for (CHumanObject* pHuman : m_humans)
            pHuman->Release();
        m_humans.clear();
        // The cache and the three makers are static and would reach into the next test, where a
        // test's own cache object no longer exists.
        XmlDocument::SetDocumentCache(nullptr);
        for (int n = 0; n < 3; ++n)
            CHumanObject::SetControllerMaker(CHumanObject::ControllerKind(n), nullptr);
        m_pCrew.reset();
        // Comes after the crew has given back its bodies and before the base takes down the
        // device.
        ClearSceneObjectRegistry();
        CurrentFrame() = m_saved;
        Dx9ApiFixture::TearDown();
    }

    // A type file of the given fields below the temporary folder; the path
    // to hand to the constructor (no extension).
    std::string WriteType(const std::string& sName, const std::string& sFields)
    {
        m_dir.write(sName + ".xml", "<?xml version=\"1.0\"?>\n<root>" + sFields + "</root>\n");
        return (m_dir.path() / sName).string();
    }
    // A person kept until the test ends.
    CHumanObject& Build(const std::string& sTypePath)
    {
        // The vector holds pointers, so the reference returned stays valid when more people are
        // built.
        m_humans.push_back(new CHumanObject(sTypePath.c_str(), m_pCrew.get()));
        return *m_humans.back();
    }
    // The slots of a mesh as "name:level:active".
    static std::vector<std::string> Slots(const CHumanMesh& mesh)
    {
        std::vector<std::string> out;
        for (const HumanPartSlot& slot : mesh.GetPartSlots())
            out.push_back(std::string(slot.sName.c_str()) + ":" + std::to_string(slot.nLevel) + ":" +
                          (slot.bActive ? "on" : "off"));
        return out;
    }
    static int Level(const CHumanMesh& mesh, const char* pszName) { return mesh.FindLevelUpper(pszName); }
    // Every texture name the mesh's subsets draw with.
    static std::vector<std::string> Textures(const CGameObject& mesh)
    {
        // Empty texture places are left out, and a texture used by several subsets is listed once
        // for each use.
        std::vector<std::string> out;
        for (const GameObjectSubset& subset : mesh.GetRenderSubsets())
            for (const RefPtr<API3DBaseTexture>& pTexture : subset.m_aTextures)
                if (pTexture)
                    out.push_back(pTexture->m_sName.c_str());
        return out;
    }
    // True when any texture name contains the given part, compared with case.
    static bool Draws(const CGameObject& mesh, const std::string& sPart)
    {
        for (const std::string& s : Textures(mesh))
            if (s.find(sPart) != std::string::npos)
                return true;
        return false;
    }

    testsupport::LogCapture m_log;
    testsupport::TempDir m_dir;
    FrameValues m_saved;
    std::unique_ptr<TestCrew> m_pCrew;
    std::vector<CHumanObject*> m_humans;
};

} // namespace crewtest
