// The object base: hierarchy, per-frame update, release, lookup, bounds,
// positions and the saved and reflected fields.
#include "WorldFixture.h"

#include "core/ObjectIdCounter.h"
#include "core/State.h"

#include <cmath>

namespace worldtest {
namespace {

using ObjectHierarchyTest = WorldFixture;

// Builds root -> (a -> (b -> c), boat) and returns the named objects.
struct SmallTree {
    // Attaching writes to the log as well, so it is cleared last and a test sees only the events
    // it causes. The struct does not delete the raw pointers; once a test releases a node, the
    // pointers to it and its descendants must not be used.
    explicit SmallTree(std::vector<std::string>& log) {
        a = new Probe(log, "a");
        b = new Probe(log, "b");
        c = new Probe(log, "c");
        boat = new Probe(log, "Boat");
        root->AttachChild(a);
        a->AttachChild(b);
        b->AttachChild(c);
        root->AttachChild(boat);
        log.clear();
    }
    RootHolder root;
    Probe* a;
    Probe* b;
    Probe* c;
    Probe* boat;
};

TEST_F(ObjectHierarchyTest, FirstObjectOfTheProcessTakesId0x020003E8AndIdsCount) {
    // Ids come from a process-wide counter, so it is restarted to make the expected values
    // independent of tests that ran earlier.
    ObjectIdCounter::Restart();
    auto* pFirst = new CAbstract3DObject();
    auto* pSecond = new CAbstract3DObject();
    EXPECT_EQ(pFirst->GetId(), 0x020003E8u);
    EXPECT_EQ(pSecond->GetId(), 0x020003E9u);
    pFirst->AttachChild(pSecond);
    EXPECT_EQ(pFirst->FindById(0x020003E9u), pSecond);
    EXPECT_EQ(pFirst->FindById(0x020003EAu), nullptr);
    // Releasing the parent ends the attached child too, so the second object needs no release of
    // its own.
    pFirst->Release();
}

TEST_F(ObjectHierarchyTest, ChildEndingItselfIsReleasedAndItsSiblingStillUpdates) {
    RootHolder root;
    auto* pFirst = new Probe(m_log, "first");
    auto* pQuitter = new Probe(m_log, "quitter");
    auto* pLast = new Probe(m_log, "last");
    for (Probe* p : {pFirst, pQuitter, pLast})
        root->AttachChild(p);
    // Clearing the flag makes the probe end during its next update, while its parent is still
    // going through the children.
    pQuitter->m_bAlive = false;
    pLast->SetLocalMatrix(float4x3(float3x3::Identity(), {1.0f, 2.0f, 3.0f}));
    m_log.clear();
    root->UpdateScene();
    // The quitter is detached and ended between its own update and that of the next sibling.
    // Removing it must not make the loop skip the object that moves into its place.
    EXPECT_EQ(m_log, (std::vector<std::string>{"update first", "update quitter", "detached quitter from CURRENT_SCENE",
                                               "end quitter", "update last"}));
    EXPECT_EQ(root->GetChildCount(), 2u);
    // The new translation shows that the last child's world matrix was really refreshed in that
    // pass.
    EXPECT_EQ(pLast->GetWorldMatrixRelative().Translation(), float3(1.0f, 2.0f, 3.0f));
}

TEST_F(ObjectHierarchyTest, WorldMatrixIsLocalTimesParentWorld) {
    RootHolder root;
    auto* pParent = new CAbstract3DObject();
    auto* pChild = new CAbstract3DObject();
    root->AttachChild(pParent);
    pParent->AttachChild(pChild);
    pParent->SetLocalMatrix(MakeYRotation({10.0f, 0.0f, 0.0f}, 1.5707964f));
    // The quarter turn about y swings the child's offset of 5 from z onto x, so it ends 5 away
    // from x = 10. With the factors swapped the translation would be (10, 0, 5) and the last check
    // would fail.
    pChild->SetLocalMatrix(float4x3(float3x3::Identity(), {0.0f, 0.0f, 5.0f}));
    root->UpdateScene();
    const float3 p = pChild->GetWorldMatrixRelative().Translation();
    const float3 expected = TransformPoint({0.0f, 0.0f, 5.0f}, pParent->GetWorldMatrixRelative());
    EXPECT_NEAR(p.x, expected.x, 1e-5f);
    EXPECT_NEAR(p.z, expected.z, 1e-5f);
    EXPECT_NEAR(std::fabs(p.x - 10.0f), 5.0f, 1e-4f) << "the child swings round the parent";
}

TEST_F(ObjectHierarchyTest, ReleaseEndsDescendantsDeepestFirstThenLeavesTheParent) {
    SmallTree tree(m_log);
    tree.a->Release();
    // Each object leaves its parent before it ends, and a parent ends only after its children, so
    // an object never outlives the parent it is attached to.
    EXPECT_EQ(m_log, (std::vector<std::string>{"detached c from b", "end c", "detached b from a", "end b",
                                               "detached a from CURRENT_SCENE", "end a"}));
    EXPECT_EQ(tree.root->GetChildCount(), 1u);
    EXPECT_EQ(tree.root->GetChild(0), tree.boat);
}

TEST_F(ObjectHierarchyTest, AttachMovesFromTheOldParentAndDetachKeepsOrder) {
    SmallTree tree(m_log);
    tree.boat->AttachChild(tree.c);
    // The old parent lets go before the new one takes the child, so the child is never listed
    // under both.
    EXPECT_EQ(m_log, (std::vector<std::string>{"detached c from b", "attached c to Boat"}));
    EXPECT_EQ(tree.c->GetParent(), tree.boat);
    EXPECT_EQ(tree.b->GetChildCount(), 0u);

    auto* pD = new Probe(m_log, "d");
    tree.boat->AttachChild(pD);
    // The boat holds c, then d. Attaching c again takes it out and appends it, which leaves d, c.
    tree.boat->AttachChild(tree.c);  // to its own parent: moves to the end
    EXPECT_EQ(tree.boat->GetChild(0), pD);
    EXPECT_EQ(tree.boat->GetChild(1), tree.c);
    EXPECT_EQ(tree.boat->DetachChild(tree.a), nullptr) << "not a child";
    EXPECT_EQ(tree.c->DetachFromParent(), tree.c);
    EXPECT_EQ(tree.c->GetParent(), nullptr);
    EXPECT_EQ(tree.c->DetachFromParent(), tree.c) << "without a parent it answers itself";
    // Once detached, c belongs to no tree, so releasing the tree would not reach it.
    tree.c->Release();
}

TEST_F(ObjectHierarchyTest, AttachingAnObjectUnderItselfOrItsDescendantIsRefused) {
    SmallTree tree(m_log);
    // Covers an object under itself, under its child and under a deeper descendant, and the root
    // under itself.
    const struct { CAbstract3DObject* parent; CAbstract3DObject* child; } cases[] = {
        {tree.a, tree.a}, {tree.c, tree.a}, {tree.b, tree.a}, {tree.c, tree.b}, {tree.root.pRoot, tree.root.pRoot},
    };
    for (const auto& c : cases) {
        c.parent->AttachChild(c.child);
        EXPECT_NE(c.child->GetParent(), c.parent) << c.child->GetName().c_str() << " under " << c.parent->GetName().c_str();
    }
    EXPECT_TRUE(m_logCapture.Contains("it would contain itself"));
    CAbstract3DObject loose;
    loose.AttachChild(tree.root.pRoot);
    EXPECT_EQ(tree.root->GetParent(), nullptr) << "a scene root is always a top";
    EXPECT_TRUE(m_logCapture.Contains("Refused to attach the scene root"));
    EXPECT_EQ(tree.c->GetPath(), "/a/b/c") << "the tree is as it was";
    m_log.clear();
    tree.root->UpdateScene();  // ends, which a cycle never would
    // One update line for each of the four probes, so none was lost or visited twice.
    EXPECT_EQ(m_log.size(), 4u);
}

TEST_F(ObjectHierarchyTest, FindByPathResolvesFromTheObjectOrTheCurrentRoot) {
    SmallTree tree(m_log);
    tree.root->UpdateScene();  // binds the root as current
    // A leading slash starts at the current root; other paths start at the object. Blanks around
    // the path, a trailing slash and letter case are ignored, while a blank path or a step that
    // finds nothing gives null. For example, "../../b" from c goes to b, then a, then down to b
    // again.
    const struct { CAbstract3DObject* from; const char* path; CAbstract3DObject* found; } cases[] = {
        {tree.a, "", nullptr},
        {tree.a, " \t\n", nullptr},
        {tree.a, "///", tree.root.pRoot},
        {tree.c, "/", tree.root.pRoot},
        {tree.a, "b", tree.b},
        {tree.a, "b/c", tree.c},
        {tree.a, "b/c/", tree.c},
        {tree.a, "  b/c  ", tree.c},
        {tree.c, "/boat", tree.boat},
        {tree.c, "/BOAT", tree.boat},
        {tree.c, "..", tree.b},
        {tree.c, "../../b", tree.b},
        {tree.a, ".", tree.a},
        {tree.a, "./b/./c", tree.c},
        {tree.root.pRoot, "..", nullptr},
        {tree.a, "x/c", nullptr},
        {tree.a, "b/x", nullptr},
        {tree.a, "/a/b/c", tree.c},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from->FindByPath(c.path), c.found) << "'" << c.path << "' from " << c.from->GetName().c_str();
    for (CAbstract3DObject* p : {tree.a, tree.b, tree.c, tree.boat})
        EXPECT_EQ(tree.c->FindByPath(p->GetPath()), p) << p->GetPath().c_str();
    EXPECT_EQ(tree.boat->GetPath(), "/Boat");
    // The root's path is empty, and an empty path finds nothing, so unlike the paths above it does
    // not lead back to its object.
    EXPECT_EQ(tree.root->GetPath(), "");
}

TEST_F(ObjectHierarchyTest, RootIsFoundByTypeFromAnyDepth) {
    SmallTree tree(m_log);
    EXPECT_EQ(tree.c->GetRoot(), tree.root.pRoot);
    EXPECT_EQ(tree.root->GetRoot(), tree.root.pRoot);
    EXPECT_EQ(tree.root->GetTypeId(), CRootObject::TYPEID);
    CAbstract3DObject loose;
    // The top of a tree counts as a root only if it is of the root type, so a lone object has
    // none.
    EXPECT_EQ(loose.GetRoot(), nullptr);
    EXPECT_EQ(loose.GetTypeId(), CAbstract3DObject::kNoTypeId);
}

TEST_F(ObjectHierarchyTest, ChildBoxesTooLargeOrFlatStayOutOfTheBounds) {
    // Boxes centred on the origin with a half-diagonal of h: side 2h/sqrt(3).
    const auto cube = [](float fHalfDiagonal) {
        const float h = fHalfDiagonal / std::sqrt(3.0f);
        return AABB({-h, -h, -h}, {h, h, h});
    };
    // The size limit lies between the two half-diagonals, 316.0 and 316.3. The third box has no
    // thickness in y, and the last is empty.
    const struct { AABB box; bool counted; } cases[] = {
        {cube(316.0f), true},
        {cube(316.3f), false},
        {AABB({0, 0, 0}, {1, 0, 1}), false},
        {AABB::Empty(), false},
    };
    // A leaf that reports its own box as its local bounds, as mesh objects do.
    struct Leaf : CAbstract3DObject {
        void GetLocalBounds(AABB& out) const override { out = GetOwnBox(); }
    };
    for (const auto& c : cases) {
        CAbstract3DObject parent;
        auto* pChild = new Leaf();
        pChild->SetOwnBox(c.box);
        parent.AttachChild(pChild);
        // No update runs after this, so both bounds must take in the new matrix by themselves: a
        // box centred on 0 is expected at x = 1000.
        parent.SetLocalMatrix(float4x3(float3x3::Identity(), {1000.0f, 0.0f, 0.0f}));
        AABB local, bounds;
        parent.GetLocalBounds(local);
        parent.GetBounds(bounds);
        EXPECT_EQ(local.IsValid(), c.counted);
        EXPECT_EQ(bounds.IsValid(), c.counted);
        if (c.counted) {
            EXPECT_NEAR(local.Center().x, 1000.0f, 1e-3f) << "moved into the parent's space";
            EXPECT_NEAR(bounds.Center().x, 1000.0f, 1e-3f);
            // The own box is kept from before the parent's matrix is applied, so it equals the
            // child's box without the shift of 1000.
            EXPECT_EQ(parent.GetOwnBox(), c.box) << "the own box grew to take the child in";
        }
        // The parent lives on the stack for one pass of the loop, so the heap child is released
        // while its parent still exists.
        pChild->Release();
    }
}

TEST_F(ObjectHierarchyTest, PositionsInAndOutAddAndSubtractTheWorldOrigin) {
    RootHolder root;
    auto* pBoat = new CAbstract3DObject();
    root->AttachChild(pBoat);
    root->SetViewerPosition({500.0f, 7.0f, -300.0f});
    root->UpdateScene();
    const float3 vcOrigin = CurrentFrame().vcOrigin;
    EXPECT_EQ(vcOrigin, float3(500.0f, 0.0f, -300.0f)) << "the origin takes x and z only";
    // The boat's matrix relative to the origin is near (-500, 0, 300); adding the origin back
    // gives zero.
    EXPECT_EQ(pBoat->GetPosition(), float3(0.0f, 0.0f, 0.0f)) << "at the world origin of the game";

    pBoat->SetLocalMatrix(MatrixFromAngles(0.3f, 0.2f, -0.1f, {520.0f, 1.0f, -310.0f}));
    // World matrices are refreshed only in the update, so the conversions below need it after the
    // local matrix changes.
    root->UpdateScene();
    const float3 p(3.0f, -4.0f, 5.0f);
    const float3 q = pBoat->PointToLocal(pBoat->PointToWorld(p));
    EXPECT_NEAR(q.x, p.x, 1e-3f);
    EXPECT_NEAR(q.y, p.y, 1e-3f);
    EXPECT_NEAR(q.z, p.z, 1e-3f);
    // The round trip above would also succeed if both directions left the origin out, so the
    // absolute position is checked on its own.
    EXPECT_NEAR(pBoat->GetPosition().x, 520.0f, 1e-3f);
    EXPECT_NEAR(pBoat->GetWorldMatrix().Translation().z, -310.0f, 1e-3f);
    // A direction has no place, so neither the translation nor the world origin may enter into it.
    const float3 d = pBoat->DirToLocal(pBoat->DirToWorld({0.0f, 1.0f, 0.0f}));
    EXPECT_NEAR(d.y, 1.0f, 1e-5f);

    pBoat->SetLocalMatrix(float4x3());  // singular
    root->UpdateScene();
    EXPECT_EQ(pBoat->PointToLocal({1.0f, 2.0f, 3.0f}), float3()) << "a singular matrix maps to the origin";
}

TEST_F(ObjectHierarchyTest, SavedStateAndReflectedFieldsCarryNameAndTransform) {
    CAbstract3DObject boat;
    boat.SetName("Hull");
    boat.SetLocalMatrix(float4x3(float3x3::Identity(), {1.0f, 2.0f, 3.0f}));
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(boat.TransferState(&state));

    CAbstract3DObject copy;
    // The same state object is turned round to read back what was just written to it.
    state.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(copy.TransferState(&state));
    EXPECT_EQ(copy.GetName(), "Hull");
    EXPECT_EQ(copy.GetLocalMatrix(), boat.GetLocalMatrix());

    SaveLoadSystem::State empty(SaveLoadSystem::State::Load);
    EXPECT_TRUE(copy.TransferState(&empty)) << "missing keys leave the values";
    EXPECT_EQ(copy.GetName(), "Hull");

    CAbstract3DObject fromXml;
    fromXml.LoadFromString(boat.SaveToString().c_str());
    EXPECT_EQ(fromXml.GetName(), "Hull");
    EXPECT_EQ(fromXml.GetLocalMatrix(), boat.GetLocalMatrix());
    // A search limited to position 0 is a prefix test, so the digits after 0x are left unchecked.
    EXPECT_EQ(std::string(boat.GetEditorCaption().c_str()).rfind("Hull [CAbstract3DObject] (0x", 0), 0u);
    CAbstract3DObject unnamed;
    EXPECT_EQ(std::string(unnamed.GetEditorCaption().c_str()).rfind("$unnamed [CAbstract3DObject] (0x", 0), 0u);
}

} // namespace
} // namespace worldtest
