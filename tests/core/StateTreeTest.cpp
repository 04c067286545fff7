/*
 * Checks a tree of named values that objects write themselves into and read themselves back from.
 * One transfer call serves both ways: the node's direction decides whether it stores the member or
 * overwrites it, so most tests fill a tree in the Save direction, switch the same tree to Load and
 * compare. Further tests cover keyed maps, nested objects and arrays built on those transfers. The
 * rest deal with node ownership, the freeing of very deep trees, tables stored by value and the
 * save serial counter.
 */
#include "core/State.h"
#include "core/StateCollections.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using SaveLoadSystem::Saveable;
using SaveLoadSystem::State;

namespace {

// A member set of every transported type.
struct Members {
    int32_t n = 0;
    bool b = false;
    uint32_t dw = 0;
    float f = 0.0f;
    float2 v2;
    float3 v3;
    float4 v4;
    StringA s;

    // Every transport's results, in order.
    std::vector<bool> Transfer(State& node) {
        // A braced list is evaluated left to right, so result i belongs to the i-th transfer
        // written here.
        return {node.TransferInt("n", &n),       node.TransferBool("b", &b),     node.TransferDword("dw", &dw),
                node.TransferFloat("f", &f),     node.TransferFloat2("v2", &v2), node.TransferFloat3("v3", &v3),
                node.TransferFloat4("v4", &v4),  node.TransferString("s", &s)};
    }
};

TEST(StateTreeTest, EveryTypedTransportRoundTripsAndMissingKeysLeaveMembersAlone) {
    // Each value differs from the member's default, so a transfer that reported success without
    // writing would be noticed. The text has 25 characters, more than a StringA holds inline.
    Members saved{-7, true, 0xDEADBEEFu, 2.5f, {1, 2}, {3, 4, 5}, {6, 7, 8, 9}, StringA("a longer text than twenty")};
    State root(State::Save);
    EXPECT_EQ(saved.Transfer(root), std::vector<bool>(8, true));

    root.SetDirection(State::Load);
    Members loaded;
    EXPECT_EQ(loaded.Transfer(root), std::vector<bool>(8, true));
    EXPECT_EQ(loaded.n, saved.n);
    EXPECT_EQ(loaded.b, saved.b);
    EXPECT_EQ(loaded.dw, saved.dw);
    EXPECT_EQ(loaded.f, saved.f);
    EXPECT_EQ(loaded.v2, saved.v2);
    EXPECT_EQ(loaded.v3, saved.v3);
    EXPECT_EQ(loaded.v4, saved.v4);
    EXPECT_STREQ(loaded.s.c_str(), saved.s.c_str());

    // With no keys stored, each transfer returns false and leaves the member as it was, which is
    // how defaults survive a load.
    State empty(State::Load);
    Members kept = saved;
    EXPECT_EQ(kept.Transfer(empty), std::vector<bool>(8, false));
    EXPECT_EQ(kept.n, -7);
    EXPECT_STREQ(kept.s.c_str(), saved.s.c_str());

    // Neither direction: nothing stored, nothing loaded.
    State other(2);
    EXPECT_EQ(kept.Transfer(other), std::vector<bool>(8, false));
    // Loading from the same node shows that the pass under direction 2 really stored nothing,
    // besides returning false.
    other.SetDirection(State::Load);
    EXPECT_EQ(Members{}.Transfer(other), std::vector<bool>(8, false));
}

TEST(StateTreeTest, LastSaveWinsAndMapsOfOneNodeAreIndependent) {
    State node(State::Save);
    int32_t n = 1;
    float f = 0.5f;
    node.TransferInt("k", &n);
    n = 2;
    node.TransferInt("k", &n);
    // The float goes under the same key as the int without replacing it, since values are kept per
    // type: "k" later yields both 2 and 0.5.
    node.TransferFloat("k", &f);
    node.SetMatrix("m", float4x3::Identity());
    node.SetDirection(State::Load);

    n = 0;
    f = 0.0f;
    EXPECT_TRUE(node.TransferInt("k", &n));
    EXPECT_TRUE(node.TransferFloat("k", &f));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f, 0.5f);
    float4x3 m;
    EXPECT_TRUE(node.GetMatrix("m", m));
    EXPECT_EQ(m, float4x3::Identity());
    bool b = true;
    // "k" exists as an int and a float but not as a bool, so the lookup fails and b keeps its
    // value.
    EXPECT_FALSE(node.GetBool("k", b));
    EXPECT_TRUE(b);
}

TEST(StateTreeTest, KeyedMapsSaveInByteOrderAndStopAtTheFirstGap) {
    // Bytes are compared, not numbers: '1' sorts before '9', so "a10" becomes entry 0, "a9" entry
    // 1 and "b" entry 2. Entry i keeps its key under "m<i>_key" and its value under "m<i>".
    std::map<StringA, int32_t> values = {{StringA("a9"), 9}, {StringA("a10"), 10}, {StringA("b"), 1}};
    State node(State::Save);
    SaveLoadSystem::TransferValueMap(&node, values, "m");
    StringA key;
    ASSERT_TRUE(node.GetString("m0_key", key));
    EXPECT_STREQ(key.c_str(), "a10");
    ASSERT_TRUE(node.GetString("m1_key", key));
    EXPECT_STREQ(key.c_str(), "a9");
    int32_t n = 0;
    ASSERT_TRUE(node.GetInt("m2", n));
    EXPECT_EQ(n, 1);

    node.SetDirection(State::Load);
    // Loading merges into the map instead of clearing it: "a9" goes from -1 to 9, "keep" stays,
    // and the two other saved entries are added.
    std::map<StringA, int32_t> loaded = {{StringA("a9"), -1}, {StringA("keep"), 5}};
    SaveLoadSystem::TransferValueMap(&node, loaded, "m");
    EXPECT_EQ(loaded, (std::map<StringA, int32_t>{{StringA("a10"), 10}, {StringA("a9"), 9}, {StringA("b"), 1},
                                                  {StringA("keep"), 5}}));

    // Entry 1 missing: entry 2 is never reached.
    State gap(State::Load);
    gap.SetString("m0_key", "x");
    gap.SetString("m0", "first");
    gap.SetString("m2_key", "z");
    gap.SetString("m2", "third");
    std::map<StringA, StringA> texts;
    SaveLoadSystem::TransferValueMap(&gap, texts, "m");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[StringA("x")].c_str(), "first");
}

// An object with one value, a chosen save key and a live count.
class Unit : public Saveable {
public:
    // Shared by all units of the process, so a test that checks it sets it to 0 first.
    static inline int s_nLive = 0;
    explicit Unit(int nValue, const char* pszSaveKey = nullptr, bool bHasState = true)
        : m_nValue(nValue), m_sSaveKey(pszSaveKey), m_bHasState(bHasState) {
        ++s_nLive;
    }
    ~Unit() override { --s_nLive; }

    // Returning false tells the tree that there is nothing to keep; the caller then leaves no
    // child node behind.
    bool TransferState(State* pNode) override {
        if (!m_bHasState)
            return false;
        pNode->TransferInt("value", &m_nValue);
        return true;
    }
    bool GetSaveKey(StringA& sKey) const override {
        // An empty key means the object has none of its own, and the name given by the caller is
        // used instead.
        if (m_sSaveKey.IsEmpty())
            return false;
        sKey = m_sSaveKey;
        return true;
    }

    int m_nValue;
    StringA m_sSaveKey;
    bool m_bHasState;
};

TEST(StateTreeTest, NestedObjectsUseTheirSaveKeyAndStatelessOnesLeaveNoNode) {
    State root(State::Save);
    Unit named(5, "Boat#7");
    Unit plain(6);
    Unit stateless(7, nullptr, false);
    root.StoreChild("first", &named);
    root.StoreChild("second", &plain);
    root.StoreChild("third", &stateless);
    EXPECT_EQ(root.GetChildCount(), 2u);
    // The object's own key replaces the caller's name, so "first" was never created and the node
    // sits under "Boat#7".
    EXPECT_EQ(root.GetChild("first"), nullptr);
    ASSERT_NE(root.GetChild("Boat#7"), nullptr);
    EXPECT_EQ(root.GetChild("Boat#7")->GetParent(), &root);

    root.SetDirection(State::Load);
    Unit namedAgain(0, "Boat#7");
    Unit plainAgain(0);
    Unit elsewhere(0, "Boat#8");
    EXPECT_TRUE(root.RestoreChild("first", &namedAgain));
    EXPECT_TRUE(root.RestoreChild("second", &plainAgain));
    // The lookup uses the object's key "Boat#8", which was never saved; the name "first" does not
    // help, and the value stays 0.
    EXPECT_FALSE(root.RestoreChild("first", &elsewhere));
    EXPECT_EQ(namedAgain.m_nValue, 5);
    EXPECT_EQ(plainAgain.m_nValue, 6);
    EXPECT_EQ(elsewhere.m_nValue, 0);
    // A tree can be restored from more than once.
    plainAgain.m_nValue = 0;
    EXPECT_TRUE(root.RestoreChild("second", &plainAgain));
    EXPECT_EQ(plainAgain.m_nValue, 6);
}

TEST(StateTreeTest, ObjectSequencesReleaseElementsWhoseNodeIsMissing) {
    Unit::s_nLive = 0;
    ARRAY<Unit*> units;
    for (int i = 0; i < 5; ++i)
        units.Add(new Unit(i * 10));
    State root(State::Save);
    SaveLoadSystem::TransferObjectArray(&root, units, "unit");
    EXPECT_EQ(root.GetChildCount(), 5u);
    ASSERT_NE(root.GetChild("unit4"), nullptr);

    // Setting a null child removes the node, leaving unit0, unit1, unit3 and unit4.
    root.SetChild("unit2", nullptr); // as if that object's node was lost
    root.SetDirection(State::Load);
    for (Unit* pUnit : units)
        pUnit->m_nValue = -1;
    // Element 2 finds no node, so it is deleted and taken out of the array. The later ones must
    // still read the node of their old index: the result is 0, 10, 30, 40, with 30 from unit3.
    SaveLoadSystem::TransferObjectArray(&root, units, "unit");
    ASSERT_EQ(units.GetSize(), 4u);
    EXPECT_EQ(Unit::s_nLive, 4);
    std::vector<int> values;
    for (Unit* pUnit : units)
        values.push_back(pUnit->m_nValue);
    EXPECT_EQ(values, (std::vector<int>{0, 10, 30, 40}));
    // The array holds plain pointers, so the survivors are deleted here.
    for (Unit* pUnit : units)
        delete pUnit;
}

TEST(StateTreeTest, ChildOwnershipRefusesCyclesAndDoubleOwners) {
    State root(State::Save);
    auto* pChild = new State(State::Save);
    ASSERT_TRUE(root.SetChild("c", pChild));
    // A node may not own itself or one of its ancestors, as the tree would then contain a cycle
    // with no outside owner to free it.
    EXPECT_FALSE(root.SetChild("self", &root));
    EXPECT_FALSE(pChild->SetChild("up", &root));
    // A second name for the same child would give it two owning entries. Setting it again under
    // its present name is accepted and must not free it.
    EXPECT_FALSE(root.SetChild("again", pChild));
    EXPECT_TRUE(root.SetChild("c", pChild));
    State other(State::Save);
    // After the refusal the child still belongs to root alone.
    EXPECT_FALSE(other.SetChild("stolen", pChild));
    EXPECT_EQ(root.GetChildCount(), 1u);

    // Replacing a child frees the old one (ASan reports a leak otherwise).
    EXPECT_TRUE(root.SetChild("c", new State(State::Save)));
    EXPECT_EQ(root.GetChildCount(), 1u);
}

TEST(StateTreeTest, LimitTablesAreKeptWholeByValue) {
    struct Table {
        float angles[386];
    };
    Table table{};
    for (int i = 0; i < 386; ++i)
        table.angles[i] = float(i) * 0.5f;
    State node(State::Save);
    node.SetLimitTable("m_movementLimit", table);
    // Changing the source afterwards shows that the node holds a copy: the stored first angle
    // stays 0.
    table.angles[0] = 99.0f;

    Table read{};
    ASSERT_TRUE(node.GetLimitTable("m_movementLimit", read));
    EXPECT_EQ(read.angles[0], 0.0f);
    EXPECT_EQ(read.angles[385], 192.5f);
    double wrongSize = 1.0;
    // The size must match what was stored: a double is far smaller than 386 floats, so the read
    // fails and the target is left alone.
    EXPECT_FALSE(node.GetLimitTable("m_movementLimit", wrongSize));
    EXPECT_FALSE(node.GetLimitTable("m_firingLimit", read));
    EXPECT_EQ(wrongSize, 1.0);
}

// With 200,000 levels, a SetDirection or destructor that called itself once per level could use up
// the stack, so both have to cope with depth in another way.
TEST(StateTreeTest, DeepAndWideTreesAreFreedOnce) {
    // Built from the leaf up, each new node taking the chain so far.
    auto* pLeaf = new State(State::Save);
    State* pTop = pLeaf;
    for (int depth = 0; depth < 200000; ++depth) {
        auto* pParent = new State(State::Save);
        int32_t n = depth;
        pParent->TransferInt("depth", &n);
        // Ownership of the whole chain so far passes to pParent, so from here on only the newest
        // top may be deleted.
        ASSERT_TRUE(pParent->SetChild("next", pTop));
        if (depth % 1000 == 0)
            pParent->SetChild("leaf", new State(State::Save));
        pTop = pParent;
    }
    std::unique_ptr<State> pRoot(pTop);
    pRoot->SetDirection(State::Load);
    // The leaf is owned by the chain, so this check has to come before the reset that frees it.
    EXPECT_EQ(pLeaf->GetDirection(), State::Load);
    pRoot.reset();
}

TEST(StateTreeTest, SaveSerialCountsFromTheLastReset) {
    // The counter outlives a test, so it is reset first instead of relying on what ran before.
    SaveLoadSystem::ResetSaveSerial();
    EXPECT_EQ(SaveLoadSystem::NextSaveSerial(), 1u);
    EXPECT_EQ(SaveLoadSystem::NextSaveSerial(), 2u);
    SaveLoadSystem::ResetSaveSerial();
    EXPECT_EQ(SaveLoadSystem::NextSaveSerial(), 1u);
}

} // namespace
