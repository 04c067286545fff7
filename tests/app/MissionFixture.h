/*
 * Lets tests run missions against a scene graph and input blocks kept in plain vectors and maps,
 * which a test fills beforehand and reads afterwards. The fixture's SetUp installs both fakes
 * through global setters, and TearDown takes them out once the mission manager is gone. Scene
 * objects cross the interface as CAbstract3DObject pointers that really point to FakeObject, so
 * Handle and Fake convert at the border. Ownership is a tree: the graph deletes its roots, a root
 * its children, and an object its own children, with the release signal sent from the object's
 * destructor.
 */
#pragma once
// A temporary program folder with its game data, the interpreter, a log that
// keeps levels, and recording stand-ins for the scene graph and the input
// blocks that missions reach through their seams.
#include "app/MissionInput.h"
#include "app/MissionManager.h"
#include "app/MissionSceneGraph.h"
#include "core/FileSystem.h"

#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace missiontest {

// A world object: its parent, its children (ended with it) and the release
// signal that tracked pointers follow.
struct FakeObject {
    explicit FakeObject(std::string n) : name(std::move(n)) {}
    // Children go first, so their signals come before the parent's: deleting A with a child B
    // signals B, then A.
    ~FakeObject() {
        for (FakeObject* pChild : children)
            delete pChild;
        signalRelease.emit();
    }
    std::string name;
    // Stays null for a root's direct child; the root is found through its own children list
    // instead.
    FakeObject* parent = nullptr;
    std::vector<FakeObject*> children;
    sigc::signal<void()> signalRelease;
};

// The result is only a token to hand through the interface. No CAbstract3DObject stands behind it,
// so it must go back through Fake before use.
inline CAbstract3DObject* Handle(FakeObject* p) {
    return reinterpret_cast<CAbstract3DObject*>(p);
}
inline FakeObject* Fake(CAbstract3DObject* p) {
    return reinterpret_cast<FakeObject*>(p);
}

// The clock and update calls do nothing, so time changes only when a test writes to clock.
struct FakeRoot : ISceneRoot {
    const SceneClock& Clock() const override { return clock; }
    void AdvanceClock() override {}
    void ResetClock() override {}
    void Pause() override {}
    void Resume() override {}
    void SetFixedTimeMode(bool) override {}
    void UpdateScene() override {}
    ~FakeRoot() override {
        for (FakeObject* pChild : children)
            delete pChild;
    }
    SceneClock clock;
    // Not owned: deleting the root leaves the mission alone.
    CMission* pMission = nullptr;
    std::vector<FakeObject*> children;   // owned, parentless
    int id = 0;
};

class FakeSceneGraph final : public IMissionSceneGraph {
public:
    ~FakeSceneGraph() {
        for (FakeRoot* pRoot : roots)
            delete pRoot;
    }
    ISceneRoot* CreateRoot(const char* pszName) override {
        auto* pRoot = new FakeRoot();
        // Numbers start at 1 and are not used again: after create, destroy and create the live
        // root is 2, so "destroy root 1" in events stays unambiguous.
        pRoot->id = ++created;
        roots.push_back(pRoot);
        events.push_back(std::string("create ") + pszName);
        return pRoot;
    }
    // The root must still be in roots, because erase needs a valid position. The event is written
    // before the delete, and so before the signals of the root's children.
    void DestroyRoot(ISceneRoot* pRoot) override {
        auto* pFake = static_cast<FakeRoot*>(pRoot);
        events.push_back("destroy root " + std::to_string(pFake->id));
        roots.erase(std::find(roots.begin(), roots.end(), pFake));
        delete pFake;
    }
    void BindRoot(ISceneRoot*, bool) override { ++binds; }
    CMission* GetRootMission(ISceneRoot* pRoot) override { return static_cast<FakeRoot*>(pRoot)->pMission; }
    void SetRootMission(ISceneRoot* pRoot, CMission* pMission) override {
        static_cast<FakeRoot*>(pRoot)->pMission = pMission;
    }
    // The slot runs however the object ends, be it by release, detach or the death of its parent
    // or root. By then the object's children are already deleted.
    sigc::connection TrackRelease(CAbstract3DObject* pObject, sigc::slot<void()> slot) override {
        return Fake(pObject)->signalRelease.connect(std::move(slot));
    }
    CAbstract3DObject* GetParent(CAbstract3DObject* pObject) override { return Handle(Fake(pObject)->parent); }
    // Looks at direct children only; an object under a parent gives false even if that parent
    // belongs to the root.
    bool IsRootChild(ISceneRoot* pRoot, CAbstract3DObject* pObject) override {
        const auto& c = static_cast<FakeRoot*>(pRoot)->children;
        return std::find(c.begin(), c.end(), Fake(pObject)) != c.end();
    }
    // Detaching also deletes the object with its subtree, so release signals follow the "detach"
    // event. The object must be a direct child of this root.
    void DetachFromRoot(ISceneRoot* pRoot, CAbstract3DObject* pObject) override {
        auto& c = static_cast<FakeRoot*>(pRoot)->children;
        c.erase(std::find(c.begin(), c.end(), Fake(pObject)));
        events.push_back("detach " + Fake(pObject)->name);
        delete Fake(pObject);
    }
    // The object is unlinked from its parent and from the roots before the delete, otherwise its
    // owner would delete it a second time. Only the named object gets an event; its children end
    // without one.
    void ReleaseObject(CAbstract3DObject* pObject) override {
        FakeObject* pFake = Fake(pObject);
        events.push_back("release " + pFake->name);
        if (pFake->parent) {
            auto& c = pFake->parent->children;
            c.erase(std::find(c.begin(), c.end(), pFake));
        }
        for (FakeRoot* pRoot : roots) {
            auto& c = pRoot->children;
            c.erase(std::remove(c.begin(), c.end(), pFake), c.end());
        }
        delete pFake;
    }

    // A parentless object among the root's children.
    FakeObject* AddRootChild(ISceneRoot* pRoot, const std::string& name) {
        auto* pObject = new FakeObject(name);
        static_cast<FakeRoot*>(pRoot)->children.push_back(pObject);
        return pObject;
    }
    // An object under a parent.
    static FakeObject* AddChild(FakeObject* pParent, const std::string& name) {
        auto* pObject = new FakeObject(name);
        pObject->parent = pParent;
        pParent->children.push_back(pObject);
        return pObject;
    }

    std::vector<FakeRoot*> roots;
    std::vector<std::string> events;
    int created = 0;
    int binds = 0;
};

class FakeMissionInput final : public IMissionInput {
public:
    const std::vector<StringA>& GetLoadedBlockNames() override { return names; }
    // Returns the address of the map's own entry, which stays valid while other blocks are added.
    // A name without a block gives null, even if it is listed in names.
    INPUT_BLOCK* FindBlock(const StringA& sName) override {
        auto it = blocks.find(sName.c_str());
        return it == blocks.end() ? nullptr : &it->second;
    }
    // A block is kept once, by address: adding it twice and removing it once leaves registered
    // empty.
    void AddBlock(INPUT_BLOCK* pBlock) override {
        if (std::find(registered.begin(), registered.end(), pBlock) == registered.end())
            registered.push_back(pBlock);
    }
    void RemoveBlock(INPUT_BLOCK* pBlock) override {
        auto it = std::find(registered.begin(), registered.end(), pBlock);
        if (it != registered.end())
            registered.erase(it);
    }
    std::vector<std::string> RegisteredNames() const {
        std::vector<std::string> out;
        for (const INPUT_BLOCK* p : registered)
            out.emplace_back(p->m_sName.c_str());
        return out;
    }

    std::vector<StringA> names;
    std::map<std::string, INPUT_BLOCK> blocks;
    std::vector<INPUT_BLOCK*> registered;
};

class MissionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        SetMissionSceneGraph(&m_graph);
        SetMissionInput(&m_input);
    }
    // The manager goes first, while missions that end with it can still reach both fakes. The
    // setters are then cleared because m_graph and m_input die with the fixture.
    void TearDown() override {
        DestroyMissionManager();
        SetMissionInput(nullptr);
        SetMissionSceneGraph(nullptr);
        CFileSystem::DestroyInstance();
    }

    // Writes a file below the temporary game-data folder.
    void WriteData(const std::string& relative, const std::string& text) { m_dir.write("gamedata/" + relative, text); }
    void WriteMission(const std::string& name, const std::string& script) { WriteData("MISSIONS/" + name + ".py", script); }
    std::string DataPath(const std::string& relative) const { return m_dir.str() + "/gamedata/" + relative; }

    testsupport::TempDir m_dir;
    // Built from m_dir, so it must be declared after it; it is also destroyed before the folder
    // is.
    scripttest::ScopedProgramFolder m_folder{m_dir.str() + "/"};
    scripttest::LevelLog m_log;
    FakeSceneGraph m_graph;
    FakeMissionInput m_input;
};

} // namespace missiontest
