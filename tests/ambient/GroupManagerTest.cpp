// The ambient group manager: the description, spawning, spawn spacing,
// wandering and migration, pausing, the mesh cache and the refusals.
#include "GroupFixture.h"
#include "LogCapture.h"

#include "ambient/CGR_FloaThings.h"
#include "ambient/CGR_Gull.h"
#include "scene/CSceneObject.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ambienttest::GroupFixture;

float Horizontal(const float3& a, const float3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

class GroupManagerTest : public GroupFixture {};

TEST_F(GroupManagerTest, TheShippedDescriptionSpawnsItsGroupsAndLoadsItsCansMeshes)
{
    XmlDocument doc("/GAMEDATA/GROUPS/groups.xml", false);
    ASSERT_TRUE(doc.IsOpen());
    doc.SetTransferMode(EDAX_MODE_FILES);
    CGR_GeneralManager& manager = CGR_GeneralManager::Instance();
    manager.LoadXml(doc);
    EXPECT_EQ(manager.GetCans().GetSize(), 2u);
    EXPECT_EQ(manager.GetTemplates().GetSize(), 6u);
    EXPECT_EQ(manager.GetGroupCount(), 6u);
    // Four part, gull and dolphin meshes, each cached once.
    EXPECT_EQ(manager.GetCachedMeshCount(), 4u);
    for (const char* pszGroup : {"Barrels", "Crates", "Planks", "HarbourGulls", "ReefGulls", "Dolphins"})
        EXPECT_NE(manager.FindGroup(pszGroup), nullptr) << pszGroup;
    EXPECT_EQ(manager.FindGroup("HarbourGulls")->members.size(), 8u);
}

TEST_F(GroupManagerTest, BarrelsKeepTheirClearanceAroundTheCentreAndBelowItsHeight)
{
    Load(Template("FLOAT", "B", "barrel_part.vq", 6, 12.0f, 0.0f, "BARREL", {100.0f, 2.0f, -40.0f}));
    const CGR_AbstractGeneral::Group& group = *FindGroup("B");
    ASSERT_EQ(group.members.size(), 6u);
    for (size_t i = 0; i < group.members.size(); ++i) {
        const CGR_Ancestor& a = *group.members[i];
        EXPECT_EQ(a.m_sKind, "BARREL");
        EXPECT_LE(Horizontal(a.m_vcPosition, group.centre), 12.0f + 1e-3f);
        EXPECT_GE(a.m_vcPosition.y, 2.0f - 10.0f);
        EXPECT_LE(a.m_vcPosition.y, 2.0f);
        // Each spawn point (at the target's height) kept clear of the
        // barrels spawned before it.
        float3 vcSpawn = a.m_vcPosition;
        vcSpawn.y = group.target.y;
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(Length(vcSpawn - group.members[j]->m_vcPosition), 0.8f + 0.7f);
    }
}

TEST_F(GroupManagerTest, FindSpawnPointKeepsClearanceUntilTheBudgetIsSpent)
{
    // Members whose spacing covers the whole patrol circle: every candidate
    // conflicts, so only the spent budget lets one through.
    struct Case {
        float fPatrol;
        float fMemberRadius;
        bool bAllConflict;
    };
    for (const Case& c : {Case{20.0f, 0.5f, false}, Case{3.0f, 1000.0f, true}}) {
        Load(Template("GULLS", "G", "gull.vq", 4, c.fPatrol, 0.0f));
        CGR_AbstractGeneral::Group& group = *FindGroup("G");
        for (CGR_Ancestor* pMember : group.members) {
            pMember->m_vcPosition = group.target;
            pMember->m_fRadius = c.fMemberRadius;
        }
        // A member's own spot is taken: with room, a point keeps away.
        for (int i = 0; i < 20; ++i) {
            const float3 p = CGR_AbstractGeneral::FindSpawnPoint(group, 0.5f);
            EXPECT_LE(Horizontal(p, group.target), c.fPatrol + 1e-3f);
            if (!c.bAllConflict)
                EXPECT_GE(Length(p - group.target), c.fMemberRadius + 0.5f);
        }
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GroupManagerTest, ANameUsedTwiceMakesOneGroupWithTheFirstCentreAndRadii)
{
    CGR_GeneralManager& manager =
        Load(Template("GULLS", "Flock", "gull.vq", 3, 40.0f, 500.0f, "", {10.0f, 0.0f, 10.0f}) +
             Template("DOLPHINS", "Flock", "dolphin.vq", 2, 5.0f, 900.0f, "", {-300.0f, 0.0f, 70.0f}));
    ASSERT_EQ(manager.GetGroupCount(), 1u);
    const CGR_AbstractGeneral::Group& group = manager.GetGroup(0);
    EXPECT_EQ(group.members.size(), 5u);
    EXPECT_EQ(group.centre, float3(10.0f, 0.0f, 10.0f));
    EXPECT_EQ(group.patrolRadius, 40.0f);
    EXPECT_EQ(group.migrationRadius, 500.0f);
    // The later members spawn around the first group's target.
    for (const CGR_Ancestor* pMember : group.members)
        EXPECT_LE(Horizontal(pMember->m_vcPosition, group.target), 40.0f + 1e-3f);
    EXPECT_EQ(manager.GetMeshEntryCount(), 2u);
}

TEST_F(GroupManagerTest, EmptyGroupsGoAtTheNextUpdateAndEmptyEntriesAtTheNextDraw)
{
    struct Case {
        const char* pszKind;
        int nCount;
    };
    for (const Case& c : {Case{"GULLS", 0}, Case{"GULLS", -4}, Case{"WHALES", 3}}) {
        CGR_GeneralManager& manager = Load(Template(c.pszKind, "E", "gull.vq", c.nCount, 10.0f, 0.0f));
        EXPECT_EQ(manager.GetGroupCount(), 1u) << c.pszKind << c.nCount;
        EXPECT_EQ(manager.GetMeshEntryCount(), 1u);
        EXPECT_TRUE(manager.GetGroup(0).members.empty());
        Step();
        EXPECT_EQ(manager.GetGroupCount(), 0u);
        EXPECT_EQ(manager.GetMeshEntryCount(), 1u);
        ambienttest::EyeAt camera;
        manager.AddToRenderCycle(camera, 1, 0);
        EXPECT_EQ(manager.GetMeshEntryCount(), 0u);
        manager.Release();
    }
}

TEST_F(GroupManagerTest, AMigrationTargetLiesBetweenTheRadiusAnd300FromTheCentre)
{
    for (const float fMigration : {0.0f, 120.0f, 299.0f, 300.0f, 750.0f}) {
        Load(Template("GULLS", "M", "gull.vq", 2, 30.0f, fMigration, "", {50.0f, 0.0f, -20.0f}));
        CGR_AbstractGeneral::Group& group = *FindGroup("M");
        for (int i = 0; i < 10; ++i) {
            group.mode = CGR_AbstractGeneral::kSettled;
            CGR_AbstractGeneral::StartMigration(group);
            const float fDistance = Horizontal(group.target, group.centre);
            EXPECT_GE(fDistance, std::min(fMigration, 300.0f) - 1e-2f) << fMigration;
            EXPECT_LE(fDistance, std::max(fMigration, 300.0f) + 1e-2f) << fMigration;
            EXPECT_EQ(group.mode, CGR_AbstractGeneral::kMigrating);
            for (const CGR_Ancestor* pMember : group.members)
                EXPECT_EQ(pMember->m_nState, CGR_Ancestor::kMigrating);
        }
        // A group on its way does not pick another target.
        const float3 vcTarget = group.target;
        CGR_AbstractGeneral::StartMigration(group);
        EXPECT_EQ(group.target, vcTarget);
        // Arrival is judged horizontally, within the patrol radius.
        CGR_AbstractGeneral::CheckArrival(group, vcTarget + float3{29.0f, 500.0f, 0.0f});
        EXPECT_EQ(group.mode, CGR_AbstractGeneral::kSettled);
        for (const CGR_Ancestor* pMember : group.members)
            EXPECT_EQ(pMember->m_nState, CGR_Ancestor::kNormal);
        CGR_GeneralManager::Instance().Release();
    }
}

TEST_F(GroupManagerTest, ASettledGroupWandersWithinItsMigrationRadiusEveryFortySeconds)
{
    Load(Template("DOLPHINS", "W", "dolphin.vq", 1, 30.0f, 200.0f));
    CGR_AbstractGeneral::Group& group = *FindGroup("W");
    bool bMoved = false;
    for (int i = 0; i < 100 && !bMoved; ++i) {
        const float3 vcBefore = group.target;
        group.wanderTimer = 39.9f;
        Step(0.2f);
        EXPECT_EQ(group.wanderTimer, 0.0f);
        bMoved = group.target != vcBefore;
        EXPECT_LE(Horizontal(group.target, group.centre), 200.0f + 1e-2f);
    }
    EXPECT_TRUE(bMoved);
}

TEST_F(GroupManagerTest, NothingMovesOrWandersWhileTheSceneIsPaused)
{
    auto* pRoot = new CRootObject();
    CurrentFrame().pRoot = pRoot;
    // Made inside the frame's logic, the manager joins the root at once.
    CurrentFrame().bInLogic = true;
    Load(Template("GULLS", "P", "gull.vq", 3, 30.0f, 400.0f) + Template("DOLPHINS", "D", "dolphin.vq", 2, 30.0f, 400.0f) +
         Template("FLOAT", "F", "box_part.vq", 2, 10.0f, 0.0f, "BOX"));
    CurrentFrame().bInLogic = false;
    EXPECT_EQ(CGR_GeneralManager::Find()->GetParent(), pRoot);
    for (int i = 0; i < 5; ++i)
        Step();
    std::vector<float3> before;
    for (uint32_t g = 0; g < CGR_GeneralManager::Find()->GetGroupCount(); ++g)
        for (const CGR_Ancestor* pMember : CGR_GeneralManager::Find()->GetGroup(g).members)
            before.push_back(pMember->m_vcPosition);
    FindGroup("P")->wanderTimer = 39.0f;
    pRoot->Pause();
    for (int i = 0; i < 60; ++i)
        Step(0.5f);
    size_t n = 0;
    for (uint32_t g = 0; g < CGR_GeneralManager::Find()->GetGroupCount(); ++g)
        for (const CGR_Ancestor* pMember : CGR_GeneralManager::Find()->GetGroup(g).members)
            EXPECT_EQ(pMember->m_vcPosition, before[n++]);
    EXPECT_EQ(FindGroup("P")->wanderTimer, 39.0f);
    // Releasing the scene root ends the manager with it.
    CurrentFrame().pRoot = nullptr;
    pRoot->Release();
    EXPECT_EQ(CGR_GeneralManager::Find(), nullptr);
}

TEST_F(GroupManagerTest, TwoCansNamingOneMeshLoadItOnceAndReleaseGivesItBack)
{
    const std::string sCan = "<can><type>C</type><unit><type>U</type><mesh>barrel_part.vq</mesh></unit></can>";
    CGR_GeneralManager& manager = Load(sCan + sCan + Template("FLOAT", "B", "barrel_part.vq", 2, 5.0f, 0.0f, "BARREL"));
    ASSERT_EQ(manager.GetCachedMeshCount(), 1u);
    CSceneObject* pMesh = manager.GetMesh("GROUPS/barrel_part.vq");
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), 1);
    EXPECT_EQ(manager.GetCans().GetSize(), 2u);
    manager.Release();
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), 0);
}

TEST_F(GroupManagerTest, ANamelessGroupOrAMeshThatDoesNotLoadSpawnsNothingAndIsLogged)
{
    struct Case {
        const char* pszName;
        const char* pszMesh;
    };
    for (const Case& c : {Case{"", "gull.vq"}, Case{"G", ""}, Case{"G", "no_such_mesh.vq"}}) {
        testsupport::LogCapture log;
        CGR_GeneralManager& manager = Load(Template("GULLS", c.pszName, c.pszMesh, 3, 10.0f, 0.0f));
        EXPECT_EQ(manager.GetGroupCount(), 0u) << c.pszName << "/" << c.pszMesh;
        EXPECT_EQ(manager.GetMeshEntryCount(), 0u);
        bool bLogged = false;
        for (const auto& sLine : log.Lines())
            bLogged = bLogged || sLine.find("is not spawned") != std::string::npos;
        EXPECT_TRUE(bLogged);
        manager.Release();
    }
}

TEST_F(GroupManagerTest, APositionRadiusOrBurstThatIsNotANumberSpawnsNothingAndIsLogged)
{
    const float fNan = std::nanf("");
    const float fInf = std::numeric_limits<float>::infinity();
    struct Case {
        float3 vcPosition;
        float fPatrol, fMigration, fSpread;
    };
    for (const Case& c : {Case{{fNan, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f}, Case{{}, fInf, 0.0f, 0.0f},
                          Case{{}, 10.0f, fNan, 0.0f}, Case{{}, 10.0f, 0.0f, fInf}}) {
        testsupport::LogCapture log;
        CGR_GeneralManager::SpawnParam param;
        param.fSpread = c.fSpread;
        CGR_GeneralManager::SpawnGroup(c.vcPosition, 3, c.fPatrol, c.fMigration, param, "FRAGMENTS", "N",
                                       "box_part.vq");
        EXPECT_EQ(FindGroup("N"), nullptr);
        EXPECT_FALSE(log.Lines().empty());
    }
}

TEST_F(GroupManagerTest, AHugeCountIsCutToOneSpawnsWorth)
{
    CGR_GeneralManager& manager = Load(Template("FRAGMENTS", "F", "box_part.vq", 2000000000, 0.0f, 0.0f));
    ASSERT_EQ(manager.GetGroupCount(), 1u);
    EXPECT_EQ(manager.GetGroup(0).members.size(), size_t(CGR_GeneralManager::kMaxSpawnCount));
}

} // namespace
