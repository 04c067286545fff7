// The vessels' hull marks as the program registers them: a hit on a hull
// part's mesh leaves a relief mark in the part's decal set.
#include "app/GameServices.h"
#include "app/NavalServicesSeam.h"
#include "naval/NavalServices.h"
#include "scene/CCollisionSurface.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CGameObject.h"
#include "world/DecalSet.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Copies the transport's files and the decals into a temporary game folder, registers the seam as
// the naval service, then marks a hull part through that interface and reads the outcome from the
// part's decal set. The materials are loaded only once the copied files are in place.
TEST(NavalServicesSeamTest, AHullHitLeavesAMarkOnThePartsMesh)
{
    testsupport::LogCapture log;
    testsupport::GameDataFolder data;
    const fs::path built = fs::path(std::getenv("KORVANE_BIN")) / "gamedata";
    // Recursive copy creates the target folder itself but not its parents, so NAVALS has to exist
    // first.
    fs::create_directories(data.GameData() / "NAVALS");
    fs::copy(built / "NAVALS" / "Transport", data.GameData() / "NAVALS" / "Transport", fs::copy_options::recursive);
    fs::copy(built / "Decals", data.GameData() / "Decals", fs::copy_options::recursive);
    GameServices services;
    services.LoadDecalMaterials();
    NavalServicesSeam seam;
    NavalServices::Register(&seam);

    CSceneObject* pMesh = GetSceneObject("NAVALS/Transport/hull.vq");
    ASSERT_NE(pMesh, nullptr);
    ASSERT_TRUE(pMesh->m_pCollision);
    const CCollisionSurface& surface = *pMesh->m_pCollision;
    // Triangle 0 is read below, so an empty surface must stop the test here.
    ASSERT_GT(surface.GetTriangleCount(), 0u);
    // The mean of the three corners lies inside the triangle: corners (0,0,0), (3,0,0) and (0,3,0)
    // would give (1,1,0).
    const float3 vcPoint = (surface.CornerPosition(0, 0) + surface.CornerPosition(0, 1) + surface.CornerPosition(0, 2)) *
                           (1.0f / 3.0f);
    const float3 vcNormal = surface.m_aPlanes[0].vNormal;
    auto* pPart = new CGameObject(pMesh);
    INavalServices& naval = NavalServices::Get();
    EXPECT_TRUE(naval.MakeHullMark(*pPart, StringA("torpedo"), StringA("hull"), vcPoint, vcNormal, 1.0f, 30.0f));
    ASSERT_NE(pPart->GetDecalSet(), nullptr);
    EXPECT_EQ(pPart->GetDecalSet()->GetDecalCount(), 1u);
    EXPECT_GT(pPart->GetDecalSet()->GetTotalIndices(), 0u);
    // A second hit on the same spot replaces the first.
    EXPECT_TRUE(naval.MakeHullMark(*pPart, StringA("torpedo"), StringA("hull"), vcPoint, vcNormal, 1.0f, 0.0f));
    EXPECT_EQ(pPart->GetDecalSet()->GetDecalCount(), 1u);
    // Nothing to cut: no mesh, or a point off the mesh.
    auto* pBare = new CGameObject(nullptr);
    // The point is the one that worked before, so only the missing mesh can explain the refusal.
    EXPECT_FALSE(naval.MakeHullMark(*pBare, StringA("torpedo"), StringA("hull"), vcPoint, vcNormal, 1.0f, 0.0f));
    EXPECT_FALSE(naval.MakeHullMark(*pPart, StringA("torpedo"), StringA("hull"), float3{0, 5000, 0},
                                    float3{0, 1, 0}, 1.0f, 0.0f));
    pBare->Release();
    pPart->Release();
    // The service holds the address of a local, so it is unregistered before the seam goes out of
    // scope.
    NavalServices::Register(nullptr);
    services.ReleaseDecals();
    ClearSceneObjectRegistry();
}

} // namespace
