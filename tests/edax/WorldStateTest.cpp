/*
 * Saves a world and a key-value store into a State tree held in memory, switches the same tree to
 * Load and reads it back, so no file takes part. Loading fills objects that already exist instead
 * of creating them, which is why the tests build matching objects first and then compare their
 * values. Probe plays the world object: it passes one number through TransferState and logs its
 * name on Release. The log therefore shows which objects the world gave up by itself and which
 * ones the test has to delete.
 */
#include "core/State.h"
#include "edax/KeyedValueStore.h"
#include "edax/WorldState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SaveLoadSystem::KeyedValueStore;
using SaveLoadSystem::Saveable;
using SaveLoadSystem::State;
using SaveLoadSystem::WorldState;

// A world object with one value; records its releases in a shared log.
class Probe : public Saveable {
public:
    Probe(std::vector<std::string>& released, std::string sName, int nValue, std::string sSaveKey = "")
        : m_nValue(nValue), m_released(released), m_sName(std::move(sName)), m_sSaveKey(std::move(sSaveKey)) {}

    // One fixed key is enough, since each Probe gets a node of its own from the world.
    bool TransferState(State* pNode) override {
        pNode->TransferInt("value", &m_nValue);
        return true;
    }
    void Release() override {
        // The name is logged before the delete, because m_sName goes with the object. Release
        // suits heap Probes; the policy and client Probes below live on the stack and must not
        // reach it.
        m_released.push_back(m_sName);
        delete this;
    }
    bool GetSaveKey(StringA& sKey) const override {
        // False means the object has no key of its own, and the world then falls back to the list
        // name plus position, such as mSaveNavals0.
        if (m_sSaveKey.empty())
            return false;
        sKey = m_sSaveKey.c_str();
        return true;
    }

    int m_nValue;

private:
    // A reference, so the log has to outlive every Probe, including those released by a world's
    // destructor. The tests declare it before the world for that reason.
    std::vector<std::string>& m_released;
    std::string m_sName;
    std::string m_sSaveKey;
};

TEST(WorldStateTest, SavedStateComesBackIntoTheSameObjects) {
    std::vector<std::string> released;
    State root(State::Save);
    {
        WorldState world;
        // The null entry checks that a gap in the list is tolerated. The ship sits at position 2
        // here and at position 1 when loading, so it can be found again through its key alone.
        world.mSaveNavals = {new Probe(released, "boat", 7), nullptr, new Probe(released, "ship", 8, "flagship")};
        world.mStates = {new Probe(released, "extra", 9)};
        world.mSaveMissionName = "m01";
        world.mSaveMissionStats = "stats & <text>";
        Probe policy(released, "policy", 3);
        world.mCameraPolicy = &policy;
        // The top bit is set, so a value passed through a signed number must still come back with
        // the same bits.
        world.mCameraPolicyType = 0x80000001u;
        EXPECT_TRUE(world.TransferState(&root));
        // Plain delete bypasses Release and leaves the log untouched; deleting the null entry does
        // nothing.
        for (Saveable* pNaval : world.mSaveNavals)
            delete pNaval;
        // policy is declared after world and dies first, so the pointer is cleared before world's
        // destructor runs.
        world.mCameraPolicy = nullptr;
    }
    EXPECT_EQ(released, std::vector<std::string>{"extra"});   // mStates is owned, vessels are not

    ASSERT_NE(root.GetChild("mSaveNavals0"), nullptr);
    EXPECT_EQ(root.GetChild("mSaveNavals2"), nullptr);        // its own key replaces the name
    ASSERT_NE(root.GetChild("flagship"), nullptr);
    EXPECT_EQ(root.GetChild("mClient"), nullptr);             // null pointers leave no node

    root.SetDirection(State::Load);
    // Emptied so that the later check sees releases from loading alone, without "extra" from the
    // first half.
    released.clear();
    WorldState world;
    Probe* pBoat = new Probe(released, "boat", 0);
    Probe* pShip = new Probe(released, "ship", 0, "flagship");
    Probe* pLost = new Probe(released, "lost", 0);           // no node under mSaveNavals2
    world.mSaveNavals = {pBoat, pShip, pLost};
    Probe* pExtra = new Probe(released, "extra", 0);
    world.mStates = {pExtra};
    Probe policy(released, "policy", 0);
    Probe client(released, "client", 5);
    world.mCameraPolicy = &policy;
    world.mClient = &client;
    EXPECT_TRUE(world.TransferState(&root));

    // A vessel without a node is dropped from the list and released once, while the others keep
    // their order.
    EXPECT_EQ(world.mSaveNavals, (std::vector<Saveable*>{pBoat, pShip}));
    EXPECT_EQ(released, std::vector<std::string>{"lost"});
    EXPECT_EQ(pBoat->m_nValue, 7);
    EXPECT_EQ(pShip->m_nValue, 8);
    EXPECT_EQ(pExtra->m_nValue, 9);
    EXPECT_EQ(policy.m_nValue, 3);
    EXPECT_EQ(client.m_nValue, 5);                           // no node: left alone
    EXPECT_STREQ(world.mSaveMissionName.c_str(), "m01");
    EXPECT_STREQ(world.mSaveMissionStats.c_str(), "stats & <text>");
    EXPECT_EQ(world.mCameraPolicyType, 0x80000001u);
    delete pBoat;
    delete pShip;
    // The world would otherwise hold pointers to the two vessels just deleted.
    world.mSaveNavals.clear();
    world.mCameraPolicy = nullptr;
    world.mClient = nullptr;
}

TEST(WorldStateTest, NullNodeChangesNothing) {
    WorldState world;
    world.mSaveMissionName = "kept";
    // A missing node counts as success, not as an error.
    EXPECT_TRUE(world.TransferState(nullptr));
    EXPECT_STREQ(world.mSaveMissionName.c_str(), "kept");
}

TEST(KeyedValueStoreTest, MapsRoundTripAndLoadingAddsToThem) {
    KeyedValueStore store;
    store.mintMap["a"] = -4;
    store.mboolMap["flag"] = true;
    store.mDWORDMap["mask"] = 0xFFFFFFFFu;
    store.mfloatMap["speed"] = 2.5f;
    store.mStringMap["name"] = "Korvet";
    State root(State::Save);
    EXPECT_TRUE(store.TransferState(&root));
    root.SetDirection(State::Load);

    KeyedValueStore loaded;
    // "a" is also in the tree and is overwritten, 99 becoming -4; "own" is not, and stays. Loading
    // merges and does not clear first.
    loaded.mintMap["a"] = 99;
    loaded.mintMap["own"] = 1;
    EXPECT_TRUE(loaded.TransferState(&root));
    EXPECT_EQ(loaded.mintMap, (std::map<StringA, int32_t>{{"a", -4}, {"own", 1}}));
    EXPECT_TRUE(loaded.mboolMap["flag"]);
    EXPECT_EQ(loaded.mDWORDMap["mask"], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(loaded.mfloatMap["speed"], 2.5f);
    EXPECT_STREQ(loaded.mStringMap["name"].c_str(), "Korvet");

    loaded.Clear();
    EXPECT_TRUE(loaded.mintMap.empty() && loaded.mboolMap.empty() && loaded.mDWORDMap.empty() &&
                loaded.mfloatMap.empty() && loaded.mStringMap.empty());
}

} // namespace
