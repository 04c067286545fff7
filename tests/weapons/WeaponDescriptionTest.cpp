// Weapon descriptions as shipped and as written back: every shipped weapon
// loads with its meshes, bound clips and cached fire samples and writes
// itself back unchanged; a saved template keeps the launcher's distance; a
// folder that cannot be written keeps its file; a low-detail document
// leaves the high-poly mesh out.
#include "weapons/C3DSoundFire.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"

#include "../support/FilePermissions.h"
#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "scene/SceneObjectRegistry.h"
#include "sound/CSoundSource.h"
#include "sound/SoundEngine.h"
#include "world/CGameObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Shipped {
    const char* pszName;
    // The kind goes to the weapon's constructor before the text is read; the description itself
    // does not pick it in these tests.
    CAbstract3DObject::TypeId pKind;
    uint32_t nClass;
};

const Shipped kShipped[] = {
    {"TorpedoTube", CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1},
    {"MachineGun", CWeaponObject::TYPEID_LIGHT_GUN, 2},
    {"DeckGun", CWeaponObject::TYPEID_HEAVY_GUN, 0},
    {"RocketRail", CWeaponObject::TYPEID_ROCKET_LAUNCHER, 4},
    {"DepthChargeThrower", CWeaponObject::TYPEID_DEPTH_CHARGE_LAUNCHER, 3},
};

class WeaponDescriptionTest : public ::testing::Test {
protected:
    // The tests work on a copy of the built game data, since one of them saves a template and
    // takes write permissions away.
    void SetUp() override
    {
        const fs::path built = fs::path(std::getenv("KORVANE_BIN")) / "gamedata";
        fs::copy(built / "WEAPONS", m_data.GameData() / "WEAPONS", fs::copy_options::recursive);
        // The sound tool writes into whichever spelling of the folder is there.
        for (const char* pszFolder : {"SOUNDS", "Sounds"})
            if (fs::exists(built / pszFolder))
                fs::copy(built / pszFolder, m_data.GameData() / pszFolder, fs::copy_options::recursive);
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override
    {
        // The ammunition table holds shell meshes, so it is emptied before the purge; meshes it
        // still held would not count as unused.
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        CurrentFrame().Unbind();
    }
    static std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The transfer argument has to be on the document before LoadXml, which goes by it while
    // loading. The weapon returned has no parent, so the caller ends it with Release.
    static CWeaponObject* FromText(CAbstract3DObject::TypeId pKind, const std::string& sText, uint32_t dwArg = 0)
    {
        auto* pWeapon = new CWeaponObject(pKind);
        XmlDocument doc;
        doc.ParseText(sText.c_str());
        doc.SetTransferArg(dwArg);
        pWeapon->LoadXml(doc);
        return pWeapon;
    }

    testsupport::LogCapture m_log;
    testsupport::GameDataFolder m_data;
};

TEST_F(WeaponDescriptionTest, EveryShippedWeaponLoadsWholeAndWritesItselfBackUnchanged)
{
    // The engine stands before the first weapon is loaded and outlives the loop, because the fire
    // samples are looked up through it.
    SoundEngine engine;
    for (const Shipped& w : kShipped) {
        SCOPED_TRACE(w.pszName);
        const std::string sText = ReadText(m_data.GameData() / "WEAPONS" / w.pszName / "def.xml");
        ASSERT_FALSE(sText.empty());
        CWeaponObject* pWeapon = FromText(w.pKind, sText);
        ASSERT_NE(pWeapon->GetCurrentMesh(), nullptr);
        EXPECT_NE(pWeapon->GetCurrentMesh()->GetMesh(), nullptr) << "its mesh is generated";
        ASSERT_GE(pWeapon->GetDeviceCount(), 1u);
        CWeaponBarrel* pBarrel = pWeapon->GetDevice(0)->GetBarrel(0);
        ASSERT_NE(pBarrel, nullptr);
        ASSERT_NE(pBarrel->GetClip(), nullptr);
        EXPECT_EQ(pBarrel->GetAmmoClass(), w.nClass);
        // The fire sample is the weapon's own, not the stand-in.
        const StringA& sFire = pBarrel->GetFireSound()->GetNormalSample();
        ASSERT_FALSE(sFire.IsEmpty());
        EXPECT_EQ(engine.GetSample(sFire)->GetFileName().Find("Default.wav"), -1) << sFire.c_str();
        // The first saved text is compared with the save of a weapon loaded from it, not with the
        // shipped file. Mere layout differences from def.xml therefore do not count, while a field
        // lost or changed between save and load does.
        const StringA sFirst = pWeapon->SaveToString();
        CWeaponObject* pAgain = FromText(w.pKind, sFirst.c_str());
        EXPECT_EQ(std::string(pAgain->SaveToString().c_str()), std::string(sFirst.c_str()));
        pAgain->Release();
        pWeapon->Release();
    }
}

TEST_F(WeaponDescriptionTest, ATemplateKeepsTheLaunchersDistanceAndAFailedSaveKeepsTheOldFile)
{
    CWeaponObject* pTube = FromText(CWeaponObject::TYPEID_TORPEDO_LAUNCHER,
                                    "<root><name>Spare</name><effective_distance val=\"1200\"/></root>");
    fs::create_directories(m_data.GameData() / "WEAPONS" / "Spare");
    ASSERT_TRUE(pTube->SaveAsTemplate());
    const std::string sSaved = ReadText(m_data.GameData() / "WEAPONS" / "Spare" / "def.xml");
    // A launcher's distance is four times the value read, 4 * 1200 = 4800, and the template holds
    // this distance in effect, not the 1200 of the text.
    EXPECT_NE(sSaved.find("<effective_distance val=\"4800\""), std::string::npos) << sSaved;

    testsupport::ScopedFilePermissions permissions;
    if (!permissions.Active())
        GTEST_SKIP() << "file permissions cannot apply here";
    const fs::path folder = m_data.GameData() / "WEAPONS" / "Spare";
    // Both ways of writing are shut: without write permission on the folder no new file can be put
    // into it, and the read-only def.xml cannot be overwritten in place.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(folder / "def.xml", fs::perms::owner_read);
    // A changed distance gives the comparison below its meaning: had the save got through, the
    // file would hold another number than 4800.
    pTube->setEffectiveDistance(2.0f);
    pTube->SetName("Spare");
    EXPECT_FALSE(pTube->SaveAsTemplate());
    // The folder is opened up again before the file is read back, and so that the test's data can
    // be removed afterwards.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadText(folder / "def.xml"), sSaved);
    EXPECT_TRUE(m_log.Contains("could not be saved"));
    pTube->Release();
}

TEST_F(WeaponDescriptionTest, ALowDetailDocumentLeavesTheHighPolyMeshOut)
{
    // Both fields name the same existing mesh, so a missing file cannot be the reason when the
    // low-detail weapon has no high-poly mesh.
    const std::string sText = "<root><hipoly_mesh>WEAPONS\\MachineGun\\mount.vq</hipoly_mesh>"
                              "<lopoly_mesh>WEAPONS\\MachineGun\\mount.vq</lopoly_mesh></root>";
    CWeaponObject* pFull = FromText(CWeaponObject::TYPEID_LIGHT_GUN, sText);
    EXPECT_NE(pFull->GetHiPolyMesh(), nullptr);
    CWeaponObject* pLow = FromText(CWeaponObject::TYPEID_LIGHT_GUN, sText, CWeaponObject::kLowDetailArg);
    EXPECT_EQ(pLow->GetHiPolyMesh(), nullptr);
    EXPECT_TRUE(pLow->GetHiPolyMeshName().IsEmpty());
    EXPECT_NE(pLow->GetLoPolyMesh()->GetMesh(), nullptr);
    pFull->Release();
    pLow->Release();
}

} // namespace

// A tube whose capacity is not a number or is absurd holds nothing, and the
// line says so: the empty tube is the default the refusal keeps.
TEST_F(WeaponDescriptionTest, ARefusedCapacityLeavesTheTubeEmptyAndSaysSo)
{
    const std::string sShipped = ReadText(m_data.GameData() / "WEAPONS" / "TorpedoTube" / "def.xml");
    const std::string sCapacity = "<capacity val=\"1\"/>";
    // Guards the replace below: with the text not found, find gives npos and std::string::replace
    // would throw.
    ASSERT_NE(sShipped.find(sCapacity), std::string::npos);
    // Not a number, far beyond integer range, above the 32-bit limit of 4294967295, and below
    // zero: each has to end at the default capacity of 0.
    for (const char* pszValue : {"nan", "1e300", "99999999999", "-1"}) {
        SCOPED_TRACE(pszValue);
        std::string sText = sShipped;
        sText.replace(sText.find(sCapacity), sCapacity.size(), std::string("<capacity val=\"") + pszValue + "\"/>");
        // Lines from this count on belong to the current round, so the refusal of an earlier value
        // cannot pass for this one.
        const size_t nBefore = m_log.Lines().size();
        CWeaponObject* pTube = FromText(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, sText);
        CWeaponAmmoClip* pClip = pTube->GetDevice(0)->GetBarrel(0)->GetClip();
        ASSERT_NE(pClip, nullptr);
        EXPECT_EQ(pClip->capacity, 0u);
        bool bSaid = false;
        // Both parts must stand in one and the same line: the refused value with its field, and
        // the reason for it.
        for (size_t i = nBefore; i < m_log.Lines().size(); ++i)
            bSaid |= m_log.Lines()[i].find(std::string("Refused '") + pszValue + "' for 'capacity'") != std::string::npos &&
                     m_log.Lines()[i].find("the object cannot work with it") != std::string::npos;
        EXPECT_TRUE(bSaid);
        pTube->Release();
    }
}
