/*
 * Builds physics models, joints, shapes and rag dolls and compares the results with values worked
 * out by hand. The fixture starts a new engine for each test and copies hinge.xml into the data
 * folder; a test then loads that file or adds actors in code, may step the simulation, and reads
 * back engine objects or saved records. Engine and model cache are reached through one shared
 * instance, so models in a test can see each other's effects and must be gone before the engine
 * is. The rag doll tests mostly use a small skeleton defined here that keeps what the doll writes
 * to it.
 */
#include "DataFolderFixture.h"
#include "PvqTestData.h"

#include "../edax/FieldEditor.h"
#include "edax/FieldName.h"
#include "physics/BuoyancyMesh.h"
#include "physics/D6Joint.h"
#include "physics/PVQRecords.h"
#include "physics/PhysConvert.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysModelManager.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "physics/RagDoll.h"
#include "physics/RagDollSkeleton.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/ConvexMesh.h"
#include "platform/rigid/Joint.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class PhysModelTest : public physicstest::DataFolderFixture {
protected:
    // The base fixture goes first because the copy below needs its data folder. Destroying the
    // instance before Init gives a new engine and an empty start even if something used the
    // instance earlier. KORVANE_TEST_DATA must be set, as the path is built straight from it.
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        const std::filesystem::path data = std::getenv("KORVANE_TEST_DATA");
        std::filesystem::copy_file(data / "hinge.xml", GameData() / "hinge.xml");
    }
    void TearDown() override
    {
        // The models own actors and joints made in the engine, so they are released while it still
        // exists. Joints and dolls local to a test body are gone before this runs.
        m_models.clear();
        PhysicsAPI::DestroyInstance();
        DataFolderFixture::TearDown();
    }

    // Returns a reference that stays good when a later call grows the vector, since the vector
    // holds pointers and the models themselves do not move. Some tests keep two at once.
    CPhysModel& Model(int nGroup = 3)
    {
        m_models.push_back(std::make_unique<CPhysModel>(nGroup));
        return *m_models.back();
    }

    // Moves the clock on by one step's length before each call, so Run(120) covers 120 step
    // lengths. The clock is a member and carries on from the last call, so the engine is never
    // handed an earlier time within a test.
    void Run(int nSteps)
    {
        PhysicsAPI& api = PhysicsAPI::Instance();
        for (int i = 0; i < nSteps; ++i) {
            m_fTime += api.GetStep();
            api.Step(m_fTime);
        }
    }

    float m_fTime = 1.0f;
    std::vector<std::unique_ptr<CPhysModel>> m_models;
};

// Describes a joint between bodies "a" and "b". In each frame row 0 is the normal (x), row 1 the
// axis (z) and row 2 the anchor, here half a unit along x from a and half a unit back from b.
PVQ::Joint JointDesc(int nFlags)
{
    PVQ::Joint d;
    d.rigidBody1 = "a";
    d.rigidBody2 = "b";
    d.jointFlags = nFlags;
    d.frame1.matrix = {{{1, 0, 0}, {0, 0, 1}, {0.5f, 0, 0}}};
    d.frame2.matrix = {{{1, 0, 0}, {0, 0, 1}, {-0.5f, 0, 0}}};
    return d;
}

TEST_F(PhysModelTest, JointMotionsFollowTheBitPairs)
{
    using rigid::Motion;
    struct Case {
        int nFlags;
        Motion linear[3];
        Motion angular[3]; // twist, swing 1, swing 2
    };
    // Two bits stand for each motion: 00 is free, 10 locked, and a set low bit limited whatever
    // the high bit is. Bits 0 to 3 hold the swings, 4 and 5 the twist, 6 to 11 the linear motions.
    // So 0x4A80, with bits 7, 9 and 11 set, locks all three linear motions and leaves the angles
    // free, while 0x00C0 has bits 6 and 7 set and limits the first linear motion only.
    const Case cases[] = {
        {0x4A80, {Motion::Locked, Motion::Locked, Motion::Locked}, {Motion::Free, Motion::Free, Motion::Free}},
        {0x00C0, {Motion::Limited, Motion::Free, Motion::Free}, {Motion::Free, Motion::Free, Motion::Free}},
        {0x0005, {Motion::Free, Motion::Free, Motion::Free}, {Motion::Free, Motion::Limited, Motion::Limited}},
        {0x0FFF, {Motion::Limited, Motion::Limited, Motion::Limited}, {Motion::Limited, Motion::Limited, Motion::Limited}},
        {0x0AAA, {Motion::Locked, Motion::Locked, Motion::Locked}, {Motion::Locked, Motion::Locked, Motion::Locked}},
    };
    CPhysModel& model = Model();
    CPhysActor* pA = model.AddActor(false);
    CPhysActor* pB = model.AddActor(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFlags);
        CD6Joint joint;
        joint.Create(JointDesc(c.nFlags), pA, pB);
        ASSERT_NE(joint.GetSDKJoint(), nullptr);
        // The joint takes its name from the second body of the description.
        EXPECT_STREQ(joint.m_sName.c_str(), "b");
        const rigid::JointDesc& d = joint.GetSDKJoint()->getDesc();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.linear[i], c.linear[i]) << i;
            EXPECT_EQ(d.angular[i], c.angular[i]) << i;
        }
        // Written back, the bits come out as they went in.
        PVQ::Joint back = JointDesc(0);
        joint.SaveToDesc(back);
        // A limited pair is written with its low bit alone, so the high bit beside a set low bit
        // is dropped from the expected value. 0x00C0 comes back as 0x0040 and 0x0FFF as 0x0555,
        // while the locked pairs of 0x4A80 come back unchanged as 0x0A80.
        EXPECT_EQ(back.jointFlags & 0x0FFF, c.nFlags & 0x0FFF & ~((c.nFlags & 0x555) << 1));
    }
}

TEST_F(PhysModelTest, SavedJointKeepsFlagsFramesAndOldBreakValues)
{
    CPhysModel& model = Model();
    CPhysActor* pA = model.AddActor(false);
    CPhysActor* pB = model.AddActor(false);
    CD6Joint joint;
    const PVQ::Joint original = JointDesc(0x4A80);
    joint.Create(original, pA, pB);
    PVQ::Joint back = original;
    // The frame is wiped so that a match further down can only come from what the joint wrote.
    back.frame1 = PVQ::JointFrame();
    // The record now claims 0x2000 and break values that the joint was not created with. Saving an
    // unbreakable joint must leave all three as they stand.
    back.jointFlags = 0x4A80 | 0x2000;
    back.breakForce = 7.0f;
    back.breakTorque = 8.0f;
    joint.SaveToDesc(back);
    EXPECT_EQ(back.jointFlags, 0x4A80 | 0x2000);
    EXPECT_EQ(back.breakForce, 7.0f);
    EXPECT_EQ(back.breakTorque, 8.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.frame1.matrix.m[r][c], original.frame1.matrix.m[r][c], 1e-6f);
    // A breakable joint writes its own limits and the bit.
    CD6Joint breakable;
    PVQ::Joint desc = JointDesc(0x4A80 | 0x2000 | 0x1000);
    desc.breakForce = 100.0f;
    desc.breakTorque = 200.0f;
    breakable.Create(desc, pA, pB);
    PVQ::Joint saved = JointDesc(0);
    breakable.SaveToDesc(saved);
    // Starting from flags of 0, the result is 0x3A80: the locked pairs 0x0A80 plus 0x2000 and
    // 0x1000. The 0x4000 the joint was created with is not written back.
    EXPECT_EQ(saved.jointFlags, 0x2A80 | 0x1000);
    EXPECT_EQ(saved.breakForce, 100.0f);
    EXPECT_EQ(saved.breakTorque, 200.0f);
}

TEST_F(PhysModelTest, ModelBuildsBodiesShapesAndJointsFromItsFile)
{
    CPhysModel& model = Model();
    ASSERT_TRUE(model.Load("hinge.xml"));
    EXPECT_STREQ(model.m_sName.c_str(), "first");
    ASSERT_EQ(model.GetActorCount(), 3u);
    // The joint naming a missing body is skipped with a line; the other keeps its index.
    EXPECT_EQ(model.GetJointCount(), 1u);
    EXPECT_EQ(CountLog("nobody"), 1u);
    // Built joints and descriptions are numbered apart: joint 0 came from description 1. Saving
    // relies on this to find the right record.
    EXPECT_EQ(model.m_vecJointDesc[0], 1);
    CPhysActor* pPost = model.GetActor(0);
    CPhysActor* pArm = model.GetActor(1);
    CPhysActor* pCrate = model.GetActor(2);
    EXPECT_TRUE(pPost->IsImmovable());
    EXPECT_FALSE(pPost->GetSDKActor()->isDynamic());
    EXPECT_NEAR(pPost->GetGlobalPosition().y, 10.0f, 1e-5f);
    EXPECT_NEAR(pArm->GetMass(), 50.0f, 1e-3f);
    // The crate's mass is 400, its volume of 8 (checked below) times 50.
    EXPECT_NEAR(pCrate->GetMass(), 50.0f * 8.0f, 1e-2f);
    EXPECT_NEAR(pArm->GetSDKActor()->getLinearDamping(), 0.1f, 1e-6f);
    ASSERT_EQ(pCrate->GetShapeCount(), 1u);
    EXPECT_NEAR(pCrate->GetShape(0)->m_fVolume, 8.0f, 1e-3f);
    EXPECT_TRUE(pCrate->GetShape(0)->m_bFloating);
    // Cooked into the description, in our own tagged form.
    const auto& hull = *model.GetContainer()->vecModels[0].vecRigidBodies[2].vecShapes[0].convexHull;
    // The size is asserted first because the copy below reads four bytes.
    ASSERT_GE(hull.cookedBuffer.size(), 4u);
    uint32_t tag = 0;
    std::memcpy(&tag, hull.cookedBuffer.data(), 4);
    EXPECT_EQ(tag, rigid::ConvexMesh::kTag);
    // A second load shares the container; releasing one leaves the other's.
    CPhysModel& again = Model();
    // The other letter case still finds the same cached container, so the key does not depend on
    // case.
    ASSERT_TRUE(again.Load("Hinge.XML"));
    EXPECT_EQ(again.GetContainer(), model.GetContainer());
    // The container is shared ownership between the two models: releasing the first drops its hold
    // only, and the second keeps its container and all three actors.
    model.Release();
    EXPECT_NE(again.GetContainer(), nullptr);
    EXPECT_EQ(again.GetActorCount(), 3u);
}

TEST_F(PhysModelTest, AxisRotateTurnsTheJointAxisFiveDegreesAPass)
{
    CPhysModel& model = Model();
    CPhysActor* pA = model.AddActor(false);
    CPhysActor* pB = model.AddActor(false);
    CD6Joint joint;
    joint.Create(JointDesc(0x4A80), pA, pB);
    ASSERT_NE(joint.GetSDKJoint(), nullptr);
    edaxtest::FieldEditor editor;
    editor.sEdited = "axis_rotate";
    EdaxEditor::Register(&editor);
    // Sets the edited value, lets the joint read the field nPasses times, and returns the axis and
    // normal of the first body's frame as the engine now has them. Each read is one turn, so the
    // passes add up.
    auto turn = [&](float fValue, int nPasses) {
        editor.fEdited = fValue;
        for (int i = 0; i < nPasses; ++i)
            joint.ReadFromEditor(EdaxFieldId("axis_rotate"), nullptr);
        const rigid::JointDesc& d = joint.GetSDKJoint()->getDesc();
        return std::pair{FromNxVec3(d.localAxis[0]), FromNxVec3(d.localNormal[0])};
    };
    const float kFifteen = 15.0f * 3.14159265f / 180.0f;
    struct Case {
        float fValue;
        int nPasses;
        float fCosFromStart;
    };
    // Any positive value is one turn of +5 degrees about the normal; 0 none.
    const Case cases[] = {{1.0f, 3, std::cos(kFifteen)}, {0.0f, 2, std::cos(kFifteen)}, {-7.0f, 3, 1.0f}};
    // The cases run in order on one joint. Three positive passes give 15 degrees, the value 0
    // leaves it there, and three negative passes turn back to the start, where the cosine is 1.
    // Only the sign counts: -7 turns by -5 degrees a pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fValue);
        const auto [vAxis, vNormal] = turn(c.fValue, c.nPasses);
        // The axis starts as (0, 0, 1), row 1 of the frame, so this product is the cosine of the
        // angle turned so far.
        EXPECT_NEAR(Dot(vAxis, float3{0, 0, 1}), c.fCosFromStart, 1e-4f);
        EXPECT_NEAR(vAxis.x, 0.0f, 1e-5f) << "the turn is about the normal (x)";
        EXPECT_NEAR(Dot(vNormal, float3{1, 0, 0}), 1.0f, 1e-6f) << "the normal stays";
        EXPECT_NEAR(Length(vAxis), 1.0f, 1e-4f);
    }
    // The editor is a local object and was registered by address, so it is taken out before it
    // goes.
    EdaxEditor::Register(nullptr);
}

TEST_F(PhysModelTest, LockedJointHoldsTheArmUnderItsLoad)
{
    CPhysModel& model = Model();
    ASSERT_TRUE(model.Load("hinge.xml"));
    CPhysActor* pArm = model.GetActor(1);
    // A sideways push besides gravity, so that the joint has something to resist.
    pArm->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    Run(120);
    // The arm's top (its anchor) stays at the post's anchor, below the post.
    const float3 vTop = TransformPoint({0.0f, 1.0f, 0.0f}, pArm->GetGlobalPoseSDK());
    // The joint locks the linear motions and leaves the angles free, so the arm may swing and only
    // its anchor can be checked. The post stands at y = 10 and its anchor lies 1 below, which
    // gives 9.
    EXPECT_NEAR(vTop.x, 0.0f, 0.05f);
    EXPECT_NEAR(vTop.y, 9.0f, 0.05f);
    EXPECT_NEAR(vTop.z, 0.0f, 0.05f);
}

TEST_F(PhysModelTest, ForeignCookedBytesAreCookedAgainAndTheVersionKept)
{
    // Fetches the container from the cache before the model does. Load then gets the same object,
    // so the changes made here are what it builds from, and the hull reference below sees the new
    // bytes.
    auto pContainer = PhysicsAPI::Instance().GetModelCache()->GetContainer("hinge.xml");
    ASSERT_NE(pContainer, nullptr);
    pContainer->version = 0x02080100u;
    auto& hull = *pContainer->vecModels[0].vecRigidBodies[2].vecShapes[0].convexHull;
    // These bytes do not begin with our tag, so they cannot be used as they are and the hull must
    // be cooked from its vertices.
    hull.cookedBuffer = {'N', 'X', 'S', '1', 1, 2, 3};
    CPhysModel& model = Model();
    ASSERT_TRUE(model.Load("hinge.xml"));
    uint32_t tag = 0;
    std::memcpy(&tag, hull.cookedBuffer.data(), 4);
    EXPECT_EQ(tag, rigid::ConvexMesh::kTag);
    // Cooking again replaces the buffer but must not touch the version the container was read
    // with.
    EXPECT_EQ(pContainer->version, 0x02080100u);
}

TEST_F(PhysModelTest, EditorListsActorsAndJointsAndItsStoreWritesBothFilesThatReadBackEqual)
{
    CPhysModel& model = Model();
    ASSERT_TRUE(model.Load("hinge.xml"));
    edaxtest::FieldEditor editor;
    EdaxEditor::Register(&editor);
    model.InsertIntoTree(nullptr, nullptr, 0, 0);
    EdaxEditor::Register(nullptr);
    // The lists hold the model's own objects, by pointer and in index order.
    EXPECT_EQ(editor.lists["actor"],
              (std::vector<EdaxStruct*>{model.GetActor(0), model.GetActor(1), model.GetActor(2)}));
    EXPECT_EQ(editor.lists["joint"], std::vector<EdaxStruct*>{model.GetJoint(0)});

    // Read straight from disk into a container of its own, not through the cache, so it keeps the
    // state before the save.
    PVQ::Container before;
    ASSERT_TRUE(before.Load(DataFile("hinge.xml").c_str()));
    // The file has 0.1 here. The change is made on the live actor only, so finding 0.75 in the
    // files shows that the save collects values from the engine objects.
    model.GetActor(1)->SetLinearDamping(0.75f);
    // Saving the record is the editor's store.
    model.SaveToString();
    PVQ::Container xml, binary;
    ASSERT_TRUE(xml.Load(DataFile("hinge.xml").c_str()));
    ASSERT_TRUE(binary.Load(DataFile("hinge.pvq").c_str()));
    EXPECT_EQ(PVQ::ToXmlText(xml), PVQ::ToXmlText(binary));
    EXPECT_EQ(xml.vecModels[0].vecRigidBodies[1].linearDamping, 0.75f);
    // The hull cooked while loading goes into the binary too.
    EXPECT_FALSE(binary.vecModels[0].vecRigidBodies[2].vecShapes[0].convexHull->cookedBuffer.empty());
    // The joint built from description 1 (description 0 names a missing body)
    // wrote itself there; description 0 is as read.
    const PVQ::Joint& skipped = xml.vecModels[0].vecJoints[0];
    const PVQ::Joint& built = xml.vecModels[0].vecJoints[1];
    EXPECT_EQ(skipped.frame1.matrix, before.vecModels[0].vecJoints[0].frame1.matrix);
    EXPECT_EQ(skipped.frame2.matrix, before.vecModels[0].vecJoints[0].frame2.matrix);
    EXPECT_STREQ(built.rigidBody2.c_str(), "arm");
    EXPECT_EQ(built.jointFlags, 0x4A80);
    // Row 2 holds the anchors: 1 below the post's centre and 1 above the arm's.
    EXPECT_NEAR(built.frame1.matrix.m[2][1], -1.0f, 1e-6f);
    EXPECT_NEAR(built.frame2.matrix.m[2][1], 1.0f, 1e-6f);
}

TEST_F(PhysModelTest, HullSettingsFromTheModel)
{
    struct Case {
        float fPressure;
        float fWaterMul;
        float fExpectPressure;
        float fExpectMul;
    };
    // 0 and -1 keep the hull's own value; the multiplier stays within [0, 1].
    for (const Case& c : {Case{0.0f, 2.0f, 180.0f, 1.0f}, Case{0.5f, 0.25f, 0.5f, 0.25f}, Case{-1.0f, -3.0f, 180.0f, 0.0f}}) {
        // A new hull for each case, since a value left from the case before would hide whether the
        // default was kept.
        BuoyancyMesh hull;
        hull.ApplyCoefficients(c.fPressure, 0.0f, 0.3f, c.fWaterMul);
        EXPECT_EQ(hull.m_fPressureCoef, c.fExpectPressure);
        // Friction is passed as 0 each time, so the hull's own 20 stays, while the viscosity of
        // 0.3 is taken over.
        EXPECT_EQ(hull.m_fFrictionCoef, 20.0f);
        EXPECT_EQ(hull.m_fViscosityCoef, 0.3f);
        // The multiplier has no "keep" value: 2 is cut to 1 and -3 raised to 0.
        EXPECT_EQ(hull.m_fWaterHeightMul, c.fExpectMul);
    }
    // A model without actors has empty bounds, and its multiplier starts at 1.
    EXPECT_EQ(Model().GetBounds(), AABB::Empty());
    EXPECT_EQ(Model().m_fWaterHeightMul, 1.0f);
}

TEST_F(PhysModelTest, BadShapesAreSkippedWithTheirMessage)
{
    struct Case {
        const char* pszName;
        PVQ::Shape shape;
        const char* pszMessage;
    };
    auto hull = [](std::vector<float3> points) {
        PVQ::Shape s;
        s.shapeType = PVQ::Shape::Convex;
        s.convexHull = std::make_unique<PVQ::ConvexHull>();
        s.convexHull->vertices = std::move(points);
        return s;
    };
    // The triangle count is given apart from the indices so that the two can disagree. A count of
    // 2 needs six indices, and the case below gives three.
    auto mesh = [](uint32_t nTriangles, std::vector<uint32_t> indices) {
        PVQ::Shape s;
        s.shapeType = PVQ::Shape::Mesh;
        s.triangleMesh = std::make_unique<PVQ::TriangleMesh>();
        s.triangleMesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        s.triangleMesh->indices = std::move(indices);
        s.triangleMesh->triangles = nTriangles;
        return s;
    };
    const float nan = std::nanf("");
    // Three points enclose no volume, and neither do the five of "coplanar", which all have y = 0.
    // In the last case index 3 is one past the end of three vertices.
    Case cases[] = {
        {"three points", hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), "Cooking convex mesh failed!"},
        {"coplanar", hull({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 2}}), "Cooking convex mesh failed!"},
        {"not finite", hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}), "Cooking convex mesh failed!"},
        {"count past the indices", mesh(2, {0, 1, 2}), "Cooking triangle mesh failed!"},
        {"index past the vertices", mesh(1, {0, 1, 3}), "Cooking triangle mesh failed!"},
    };
    CPhysModel& model = Model();
    CPhysActor* pActor = model.AddActor(false);
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Cases share their messages, so without clearing the log the second hull case would count
        // 2.
        m_log.clear();
        EXPECT_EQ(pActor->CreateShapeFromDesc(c.shape), nullptr);
        EXPECT_EQ(CountLog(c.pszMessage), 1u);
    }
    // A failed shape must leave nothing behind on the actor.
    EXPECT_EQ(pActor->GetShapeCount(), 0u);
    // A good mesh on a dynamic actor collides through the general mesh algorithm.
    PVQ::Shape good = mesh(1, {0, 1, 2});
    EXPECT_NE(pActor->CreateShapeFromDesc(good), nullptr);
}

// A body is solid when its description gives it shapes and, with the engine
// running, one of them was built; without the engine no shape is built at
// all, so the records alone decide. A body added in code is no described body.
TEST_F(PhysModelTest, SolidityFollowsTheDescribedBodiesAndWhatTheEngineBuilt)
{
    using S = CPhysModel::Solidity;
    auto box = [] {
        PVQ::Shape s;
        s.shapeType = PVQ::Shape::Box;
        s.dimensions = {1, 1, 1};
        return s;
    };
    // Three points make a hull that has a record but cannot be cooked, which tells "described"
    // from "built".
    auto flat = [] {
        PVQ::Shape s;
        s.shapeType = PVQ::Shape::Convex;
        s.convexHull = std::make_unique<PVQ::ConvexHull>();
        s.convexHull->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        return s;
    };
    // The table holds these marks and not shape records. The records are made anew for every run
    // of a case, because building can write cooked bytes into them.
    enum Shape { Box, Flat };
    struct Case {
        const char* pszName;
        std::vector<std::vector<Shape>> bodies;
        bool bCodeBody;
        S running;
        S stopped;
    };
    // One failing body decides for the whole model: {{Box}, {Flat}} is not solid while the engine
    // runs, although its first body is. Within a body one built shape is enough, so {{Flat, Box}}
    // is solid. The code body in "a box" changes nothing.
    const Case cases[] = {
        {"no body", {}, false, S::NoBody, S::NoBody},
        {"only a body added in code", {}, true, S::NoBody, S::NoBody},
        {"a box", {{Box}}, true, S::Solid, S::Solid},
        {"a body without shape records", {{Box}, {}}, false, S::BodyWithoutShapeRecords, S::BodyWithoutShapeRecords},
        {"a hull that does not cook", {{Box}, {Flat}}, false, S::NoShapeBuilt, S::Solid},
        {"a box beside a hull that does not cook", {{Flat, Box}}, false, S::Solid, S::Solid},
    };
    for (const bool bRunning : {true, false}) {
        // Done in both passes: the first gets a new engine, the second is left with none. Each
        // model below ends with its own case, so none outlives the engine it was built in.
        PhysicsAPI::DestroyInstance();
        if (bRunning)
            PhysicsAPI::Instance().Init();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + (bRunning ? ", engine running" : ", engine stopped"));
            PVQ::Model desc;
            for (const std::vector<Shape>& shapes : c.bodies) {
                PVQ::RigidBody& body = desc.vecRigidBodies.emplace_back();
                for (const Shape shape : shapes)
                    body.vecShapes.push_back(shape == Box ? box() : flat());
            }
            CPhysModel model(3);
            model.BuildFromModel(desc);
            // Added after the build, so that it stands beside the described bodies in the finished
            // model.
            if (c.bCodeBody)
                model.AddActor(true);
            EXPECT_EQ(model.GetSolidity(), bRunning ? c.running : c.stopped);
        }
    }
}

// A skeleton of the tests: named bones in a hierarchy given by parent indices.
class TestSkeleton final : public IRagDollSkeleton {
public:
    // One place in the hierarchy. The children point into m_entries.
    struct Entry {
        int nIndex;
        std::vector<const Entry*> children;
    };

    TestSkeleton(std::vector<std::string> names, const std::vector<int>& parents) : m_names(std::move(names))
    {
        // Sized once, with one entry more than there are bones. It must not be resized later,
        // because the child pointers would then dangle.
        m_entries.resize(m_names.size() + 1);
        m_entries[0].nIndex = -1; // the root entry is no bone
        for (size_t i = 0; i < m_names.size(); ++i) {
            m_entries[i + 1].nIndex = int(i);
            // Bone i sits at entry i + 1, so parent -1 leads to the root entry 0. Parents {-1, 0,
            // 1} give one chain: root, bone 0, bone 1, bone 2.
            m_entries[size_t(parents[i] + 1)].children.push_back(&m_entries[i + 1]);
        }
        m_local.resize(m_names.size(), float4x3::Identity());
        m_object.resize(m_names.size(), float4x3::Identity());
    }

    uint32_t GetNodeCount() const override { return uint32_t(m_names.size()); }
    int FindNode(const char* pszName) const override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == pszName)
                return int(i);
        return -1;
    }
    // Hierarchy entries are handed out as untyped pointers, and the three methods after this one
    // cast them back. Only pointers that came from this class may be passed in.
    const void* GetHierarchyRoot() const override { return &m_entries[0]; }
    int GetHierarchyNodeIndex(const void* p) const override { return static_cast<const Entry*>(p)->nIndex; }
    uint32_t GetHierarchyChildCount(const void* p) const override
    {
        return uint32_t(static_cast<const Entry*>(p)->children.size());
    }
    const void* GetHierarchyChild(const void* p, uint32_t n) const override
    {
        return static_cast<const Entry*>(p)->children[n];
    }
    const float4x3* GetLocalNodeMatrices() const override { return m_local.data(); }
    float4x3* GetObjectNodeMatrices() override { return m_object.data(); }
    float4x3 GetWorldMatrix() const override { return m_world; }
    // Kept apart from m_world, so a test sees the placement the doll asked for while
    // GetWorldMatrix goes on returning the one it was given.
    void SetWorldPlacement(const float4x3& mx) override { m_placed = mx; }

    std::vector<std::string> m_names;
    std::vector<Entry> m_entries;
    std::vector<float4x3> m_local;
    std::vector<float4x3> m_object;
    float4x3 m_world = float4x3::Identity();
    float4x3 m_placed;
};

// A rag doll of named capsules at chosen places.
std::unique_ptr<CRagDoll> MakeRagDoll(const std::vector<std::pair<const char*, float3>>& bodies)
{
    // The actors get no joints, so each stays where the test puts it until moved. Names are set
    // here because the mapping to bones goes by name.
    auto pDoll = std::make_unique<CRagDoll>();
    for (const auto& [pszName, vPos] : bodies) {
        CPhysActor* pActor = pDoll->AddActor(false);
        pActor->m_sName = pszName;
        // The picking rays need a shape to hit.
        pActor->CreateCapsuleShape(float4x3::Identity(), 0.2f, 0.4f);
        pActor->SetGlobalPosition(vPos);
    }
    return pDoll;
}

TEST_F(PhysModelTest, RagDollMapsActorsToBones)
{
    TestSkeleton skeleton({"Hips", "Spine", "Head"}, {-1, 0, 1});
    auto pDoll = MakeRagDoll({{"Hips", {}}, {"Head", {}}, {"Head", {}}, {"Tail", {}}});
    pDoll->BuildNodeMap(skeleton);
    EXPECT_EQ(pDoll->GetNodeForActor(0), 0);  // the hips' actor finds the hips
    // Actors 1 and 2 are both called "Head" and the bone can follow only one of them. The loser
    // gets -1, just like "Tail", which has no bone at all.
    EXPECT_EQ(pDoll->GetNodeForActor(1), -1); // a later duplicate wins
    EXPECT_EQ(pDoll->GetNodeForActor(2), 2);
    EXPECT_EQ(pDoll->GetNodeForActor(3), -1);
    EXPECT_EQ(pDoll->m_vecNodeToActor[1], 0u); // the hips bone is still driven by actor 0
}

TEST_F(PhysModelTest, RagDollPosesDrivenAndUndrivenBones)
{
    // Hips (driven) -> Spine (not) -> Head (driven); and Arm (not) -> Hand (driven).
    TestSkeleton skeleton({"Hips", "Spine", "Head", "Arm", "Hand"}, {-1, 0, 1, -1, 3});
    skeleton.m_local[1] = float4x3(float3x3::Identity(), {0, 1, 0});
    skeleton.m_local[3] = float4x3(float3x3::Identity(), {2, 0, 0});
    skeleton.m_object[0] = float4x3(float3x3::Identity(), {0, 5, 0});
    skeleton.m_world = float4x3(float3x3::Identity(), {10, 0, 0});
    auto pDoll = MakeRagDoll({{"Hips", {}}, {"Head", {}}, {"Hand", {}}});
    // Attaching puts each mapped actor at its bone: object position (0, 5, 0) moved by the world's
    // (10, 0, 0) gives (10, 5, 0) for the hips. The matrices above must therefore be set first.
    pDoll->AttachToMesh(&skeleton);
    EXPECT_NEAR(pDoll->GetActor(0)->GetGlobalPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(pDoll->GetActor(0)->GetGlobalPosition().y, 5.0f, 1e-4f);
    // The actors are moved by hand and the engine is not stepped, so the results can be compared
    // exactly.
    pDoll->GetActor(1)->SetGlobalPosition({10, 7, 0});
    pDoll->GetActor(2)->SetGlobalPosition({13, 5, 0});
    pDoll->Update();
    // The skeleton is placed where the hips' actor is, which makes the hips' own matrix the
    // identity. Other driven bones are taken relative to that: the head's (10, 7, 0) less (10, 5,
    // 0) is (0, 2, 0), and the hand's (13, 5, 0) becomes (3, 0, 0).
    EXPECT_EQ(skeleton.m_placed.Translation(), (float3{10, 5, 0}));
    EXPECT_EQ(skeleton.m_object[0].Translation(), (float3{0, 0, 0}));
    EXPECT_EQ(skeleton.m_object[1].Translation(), (float3{0, 1, 0}));  // local x its parent's output
    EXPECT_EQ(skeleton.m_object[2].Translation(), (float3{0, 2, 0}));  // its actor, relative to the hips
    EXPECT_EQ(skeleton.m_object[3].Translation(), (float3{2, 0, 0}));  // chained from the identity
    EXPECT_EQ(skeleton.m_object[4].Translation(), (float3{3, 0, 0}));  // its actor under an undriven bone
}

TEST_F(PhysModelTest, RagDollWithoutBoneNamesLeavesBonesChainedAndWithoutHipsDoesNothing)
{
    TestSkeleton skeleton({"Root", "Child"}, {-1, 0});
    skeleton.m_local[0] = float4x3(float3x3::Identity(), {1, 0, 0});
    skeleton.m_local[1] = float4x3(float3x3::Identity(), {0, 1, 0});
    auto pDoll = MakeRagDoll({{"Hips", {3, 3, 3}}, {"Other", {4, 4, 4}}});
    skeleton.m_names[0] = "Pelvis";
    pDoll->AttachToMesh(&skeleton);
    // No bone is called "Hips", so attaching has no place to move the actor to and it stays.
    EXPECT_EQ(pDoll->GetActor(0)->GetGlobalPosition(), (float3{3, 3, 3}));
    pDoll->Update();
    // With no bone driven, each takes its local matrix times its parent's result: (1, 0, 0) and
    // then (0, 1, 0) add up to (1, 1, 0).
    EXPECT_EQ(skeleton.m_object[1].Translation(), (float3{1, 1, 0}));
    auto pNoHips = MakeRagDoll({{"Spine", {}}});
    TestSkeleton other({"Spine"}, {-1});
    pNoHips->AttachToMesh(&other);
    // Set after attaching, as a mark that any write by Update would destroy.
    other.m_object[0] = float4x3(float3x3::Identity(), {9, 9, 9});
    pNoHips->Update();
    EXPECT_EQ(other.m_object[0].Translation(), (float3{9, 9, 9}));
    // Counted over both dolls, so the lack of a hips actor is reported once and not again on each
    // call.
    EXPECT_EQ(CountLog("Hips"), 1u);
}

TEST_F(PhysModelTest, BundledRagDollFallsInOnePiece)
{
    const std::string sPath = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/HUMANS/RagDoll.pvq";
    CRagDoll doll;
    ASSERT_TRUE(doll.Load(sPath.c_str(), true));
    ASSERT_EQ(doll.GetActorCount(), 11u);
    // Eleven bodies need at least ten joints to hang together as one piece.
    EXPECT_EQ(doll.GetJointCount(), 10u);
    EXPECT_EQ(doll.FindActorIndex("Hips"), 0);
    // Lifts the whole doll by 20, so the hips' height can be compared with that below.
    doll.Transform(float4x3(float3x3::Identity(), {0.0f, 20.0f, 0.0f}));
    Run(60);
    // Every limb stays within its reach of the hips while the body falls.
    const float3 vHips = doll.GetActor(0)->GetGlobalPosition();
    EXPECT_LT(vHips.y, 20.0f);
    for (uint32_t i = 0; i < doll.GetActorCount(); ++i) {
        const float3 v = doll.GetActor(i)->GetGlobalPosition();
        ASSERT_TRUE(IsValidFloat3(v));
        // Gravity pulls all limbs alike, so the distance to the hips leaves out the fall itself
        // and shows whether the joints hold.
        EXPECT_LT(Length(v - vHips), 1.2f) << doll.GetActor(i)->GetName().c_str();
    }
}

TEST_F(PhysModelTest, PickingFindsOwnActorsOnly)
{
    auto pNear = MakeRagDoll({{"Hips", {0, 0, 5}}});
    auto pFar = MakeRagDoll({{"Hips", {0, 0, 10}}, {"Head", {0, 0, 20}}});
    // Both dolls are in one scene. The ray meets the near doll at z = 5 first, and since that
    // actor is not pFar's own the answer is -1; the search does not go on to the actor behind it.
    EXPECT_EQ(pFar->PickActor({0, 0, 0}, {0, 0, 1}), -1);
    // The direction need not have length 1.
    EXPECT_EQ(pNear->PickActor({0, 0, 0}, {0, 0, 3}), 0);
    // Starting at z = 15, past the first two bodies, the ray reaches the head at 20, which is
    // actor 1.
    EXPECT_EQ(pFar->PickActor({0, 0, 15}, {0, 0, 1}), 1);
    // A direction of zero length picks nothing.
    EXPECT_EQ(pFar->PickActor({0, 0, 15}, {0, 0, 0}), -1);
    pFar->SetLinearVelocity({1, 2, 3});
    // Checked on the second actor, because the doll's velocity must reach more than its hips.
    EXPECT_EQ(pFar->GetActor(1)->GetLinearVelocitySDK(), (float3{1, 2, 3}));
}

} // namespace
