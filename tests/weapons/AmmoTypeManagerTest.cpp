// The ammunition-type table: duplicate names, colours and impact sets, the
// fallback type, a missing file, unloading, the impact sounds by kind and
// medium, and the launch record that follows its objects.
#include "weapons/CAmmoTypeManager.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "scene/SceneObjectRegistry.h"
#include "world/CAbstractInteractiveObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The tests write a small XML table into a temporary game-data folder, load it through the
// singleton manager and compare what lookups return. Sound calls reach a recording output that
// registers itself globally, so tests read the order, flags and distances of sounds from its
// lists. Since the manager outlives a test, the fixture unloads it after each one and clears the
// scene registry. Launch records are tested without the table, and the last test loads a larger
// table from the test data.
struct Played {
    int nKind;
    std::string sSample;
    uint32_t dwFlags;
    float fNear, fFar;
};

// Impact sounds noted instead of played.
struct RecordingSoundOutput : AmmoSoundOutput {
    // Registration lasts as long as the object. As a fixture member it is still in place while
    // TearDown unloads the manager.
    RecordingSoundOutput() { AmmoSoundOutput::Set(this); }
    ~RecordingSoundOutput() override { AmmoSoundOutput::Set(nullptr); }
    void PlayEffect(int nKind, const StringA& sSample, const SoundPlayParams& params, uint32_t dwFlags) override
    {
        // Position and the other parameters are dropped; only what the tests compare is kept.
        played.push_back({nKind, sSample.c_str(), dwFlags, params.fMinDistance, params.fMaxDistance});
    }
    void Preload(const StringA& sSample) override { preloaded.push_back(sSample.c_str()); }
    bool IsCameraUnderWater() const override { return bUnderWater; }

    std::vector<Played> played;
    std::vector<std::string> preloaded;
    bool bUnderWater = false;
};

// The repeated names are deliberate: red, air and Elco_Torpedo each occur twice with different
// values, so a lookup shows which entry won. Shell leaves out its class and its under-water set to
// reach the defaults, and deep has only an explosion sound.
const char kTable[] = R"(<root>
<tracer_color><name>red</name><color><x val="1"/></color></tracer_color>
<tracer_color><name>red</name><color><x val="0.5"/></color></tracer_color>
<clash_sounds><name>air</name><splash_sound>first.wav</splash_sound></clash_sounds>
<clash_sounds><name>air</name><splash_sound>a.wav</splash_sound><splash_sound_near_distance val="10"/>
  <splash_sound_far_distance val="100"/><explosion_sound>boom.wav</explosion_sound>
  <explosion_sound_near_distance val="20"/><explosion_sound_far_distance val="200"/>
  <metal_clash_sound>clang.wav</metal_clash_sound><engine_sound>hum.wav</engine_sound></clash_sounds>
<clash_sounds><name>deep</name><explosion_sound>thud.wav</explosion_sound>
  <explosion_sound_near_distance val="5"/><explosion_sound_far_distance val="50"/></clash_sounds>
<ammo_ttx><name>Elco_Torpedo</name><mass val="1000"/><class val="1"/><clash_sounds>air</clash_sounds>
  <clash_sounds_underwater>deep</clash_sounds_underwater>
  <day_tracer><tracer_color>red</tracer_color><smoke_color>none</smoke_color></day_tracer></ammo_ttx>
<ammo_ttx><name>Elco_Torpedo</name><mass val="2"/></ammo_ttx>
<ammo_ttx><name>Shell</name><explosion val="3"/><clash_sounds>air</clash_sounds></ammo_ttx>
<splash_map><impulse val="5"/><emitter>splash</emitter></splash_map>
</root>)";

class AmmoTypeManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A manager left by a test is loaded for the next unload to take.
        CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
        // Unload leaves a manager that was never loaded in place, so without this load the same
        // instance would pass into the next test.
        if (!pManager->IsLoaded())
            pManager->Load();
        CAmmoTypeManager::Unload();
        ClearSceneObjectRegistry();
    }
    // The file has to be written before Load reads it. The returned reference is good until the
    // manager is unloaded.
    CAmmoTypeManager& LoadTable(const char* pszText)
    {
        m_data.Write("WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml", pszText);
        CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
        pManager->Load();
        return *pManager;
    }

    // Members are built in this order and destroyed in reverse, so the log capture covers the
    // whole life of the data folder and the sound output.
    testsupport::LogCapture m_log;
    testsupport::GameDataFolder m_data;
    RecordingSoundOutput m_sounds;
};

TEST_F(AmmoTypeManagerTest, TheFirstTypeOfANameWinsAndTheLastColourAndSoundSet)
{
    CAmmoTypeManager& manager = LoadTable(kTable);
    EXPECT_TRUE(manager.IsLoaded());
    // Three entries carry two names, so the second torpedo is not counted.
    EXPECT_EQ(manager.GetTypeCount(), 2u);
    const CAmmoTypeManager::AMMO_TTX& torpedo = manager.GetAmmoType("Elco_Torpedo");
    EXPECT_EQ(torpedo.mass, 1000.0f);
    EXPECT_EQ(torpedo.ammo_class, 1u);
    // The later red, 0.5, replaces the earlier 1.
    EXPECT_EQ(torpedo.tracers[0].tracerColor.x, 0.5f);
    // No colour called none is defined in the table, and an unknown colour reads as all zeros.
    EXPECT_EQ(torpedo.tracers[0].smokeColor, float4{});
    // One sample shows that the later air set replaces the earlier one instead of adding to it;
    // first.wav is gone.
    EXPECT_EQ(torpedo.airSounds.splash_sound.GetSize(), 1u);
    EXPECT_EQ(std::string(torpedo.airSounds.splash_sound[0].c_str()), "a.wav");
    EXPECT_EQ(torpedo.underwaterSounds.name, "deep");
    // No class is class 0; an unknown set is silence.
    const CAmmoTypeManager::AMMO_TTX& shell = manager.GetAmmoType("Shell");
    EXPECT_EQ(shell.ammo_class, 0u);
    EXPECT_EQ(shell.underwaterSounds.name, "silence");
    EXPECT_EQ(manager.GetSplashMap().GetSize(), 1u);
}

TEST_F(AmmoTypeManagerTest, UnknownNamesGetTheFallbackAndNamesAreCaseSensitive)
{
    CAmmoTypeManager& manager = LoadTable(kTable);
    for (const char* pszName : {"elco_torpedo", "ELCO_TORPEDO", "", "Nothing"}) {
        const CAmmoTypeManager::AMMO_TTX& ammo = manager.GetAmmoType(pszName);
        // Addresses are compared, so this proves that the lookup returns the one shared fallback
        // and not an equal copy.
        EXPECT_EQ(&ammo, &manager.GetFallbackType()) << pszName;
        EXPECT_EQ(ammo.mass, 10000.0f);
        EXPECT_EQ(ammo.explosion, 0.0f);
        EXPECT_EQ(ammo.airSounds.name, "silence");
        EXPECT_EQ(manager.GetAmmoMesh(pszName), nullptr);
    }
    // A type without a mesh has none either.
    EXPECT_EQ(manager.GetAmmoMesh("Shell"), nullptr);
}

// The reader says the file is missing; the table says what that means in play.
TEST_F(AmmoTypeManagerTest, AMissingFileLoadsEmptyAndSaysWhatWeaponsFire)
{
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    const size_t nBefore = m_log.Lines().size();
    // No Load is called here: the lookup itself loads the table, and the manager counts as loaded
    // even though the file is missing.
    const CAmmoTypeManager::AMMO_TTX& ammo = pManager->GetAmmoType("Elco_Torpedo");
    EXPECT_TRUE(pManager->IsLoaded());
    EXPECT_EQ(&ammo, &pManager->GetFallbackType());
    EXPECT_EQ(pManager->GetTypeCount(), 0u);
    // Exactly two new lines are expected, the reader's first and the table's second; the indexing
    // below relies on it.
    ASSERT_EQ(m_log.Lines().size(), nBefore + 2);
    const std::string& sReader = m_log.Lines()[nBefore];
    const std::string& sTable = m_log.Lines()[nBefore + 1];
    EXPECT_NE(sReader.find("Could not find file '"), std::string::npos) << sReader;
    EXPECT_NE(sReader.find("AmmoTypeManager.xml'"), std::string::npos) << sReader;
    EXPECT_NE(sTable.find("AmmoTypeManager.xml' could not be read: no ammunition type is known, and every weapon "
                          "fires a stand-in shell of 10000 kg in place of its own ammunition"),
              std::string::npos)
        << sTable;
}

TEST_F(AmmoTypeManagerTest, UnloadKeepsANeverLoadedManagerAndRebuildsAfterARealOne)
{
    CAmmoTypeManager* pFirst = CAmmoTypeManager::GetInstance();
    CAmmoTypeManager::Unload();
    // Nothing had been loaded, so Unload must keep the very same instance.
    EXPECT_EQ(CAmmoTypeManager::GetInstance(), pFirst);
    EXPECT_FALSE(pFirst->IsLoaded());
    LoadTable(kTable);
    CAmmoTypeManager::Unload();
    CAmmoTypeManager* pFresh = CAmmoTypeManager::GetInstance();
    // The new manager is known by its unloaded state. Its address is not compared with the old
    // one, since freed memory may be used again.
    EXPECT_FALSE(pFresh->IsLoaded());
    // The file is still in the folder, so this lookup loads it again and finds Shell's explosion
    // of 3.
    EXPECT_EQ(pFresh->GetAmmoType("Shell").explosion, 3.0f);
}

TEST_F(AmmoTypeManagerTest, ImpactSoundsPlayUnderWaterFirstThenInTheAir)
{
    CAmmoTypeManager& manager = LoadTable(kTable);
    const CAmmoTypeManager::AMMO_TTX& torpedo = manager.GetAmmoType("Elco_Torpedo");
    // The torpedo has an explosion sound in both of its sets, so one call gives two sounds:
    // thud.wav from deep, then boom.wav from air.
    manager.PlayClashSound(CAmmoTypeManager::kExplosion, torpedo, {1.0f, 2.0f, 3.0f});
    ASSERT_EQ(m_sounds.played.size(), 2u);
    EXPECT_EQ(m_sounds.played[0].sSample, "thud.wav");
    EXPECT_EQ(m_sounds.played[0].nKind, 4);
    EXPECT_EQ(m_sounds.played[0].dwFlags, 0x8000u | 0x4011u);
    EXPECT_EQ(m_sounds.played[0].fFar, 50.0f);
    EXPECT_EQ(m_sounds.played[1].sSample, "boom.wav");
    // Both sounds share 0x8000 and 0x4001; the under-water one adds 0x10, the air one that follows
    // it adds 8.
    EXPECT_EQ(m_sounds.played[1].dwFlags, 0x8000u | 0x4001u | 8u);
    // The camera under water does not shorten the air sound after an under-water one.
    m_sounds.played.clear();
    m_sounds.bUnderWater = true;
    manager.PlayClashSound(CAmmoTypeManager::kExplosion, torpedo, {});
    // 200 is the far distance the table gives boom.wav, unchanged.
    EXPECT_EQ(m_sounds.played[1].fFar, 200.0f);

    const struct {
        int nKind;
        int nEffectKind;
        uint32_t dwFlags;
        const char* pszSample;
        float fNear;
    } kinds[] = {
        {CAmmoTypeManager::kSplash, 3, 0x1000u | 0x4001u, "a.wav", 10.0f * 0.3f},
        {CAmmoTypeManager::kMetal, 2, 0x1000u | 0x4001u, "clang.wav", 0.0f},
    };
    // Shell's under-water set is silence, so each kind can yield only its air sound, and exactly
    // one entry is expected.
    const CAmmoTypeManager::AMMO_TTX& shell = manager.GetAmmoType("Shell");
    for (const auto& k : kinds) {
        m_sounds.played.clear();
        manager.PlayClashSound(k.nKind, shell, {});
        ASSERT_EQ(m_sounds.played.size(), 1u) << k.nKind;
        EXPECT_EQ(m_sounds.played[0].nKind, k.nEffectKind);
        EXPECT_EQ(m_sounds.played[0].dwFlags, k.dwFlags);
        EXPECT_EQ(m_sounds.played[0].sSample, k.pszSample);
        EXPECT_FLOAT_EQ(m_sounds.played[0].fNear, k.fNear);
    }
    // Wood and glass have no samples here; an unknown kind plays nothing.
    m_sounds.played.clear();
    manager.PlayClashSound(CAmmoTypeManager::kWood, shell, {});
    manager.PlayClashSound(7, shell, {});
    EXPECT_TRUE(m_sounds.played.empty());
}

TEST_F(AmmoTypeManagerTest, PreloadingWalksTheSetsThenEachTypesPairInKindOrder)
{
    CAmmoTypeManager& manager = LoadTable(kTable);
    manager.PreloadSounds();
    // The sets come first, in file order and including the replaced air set, which gives 6 names.
    // The torpedo adds 4 from air and 1 from deep, the shell 4, so 15 calls in all. Repeats are
    // not filtered: a.wav is requested three times.
    const std::vector<std::string> expected = {
        "first.wav", "a.wav", "boom.wav", "clang.wav", "hum.wav", "thud.wav",  // the sets
        "a.wav", "boom.wav", "clang.wav", "hum.wav", "thud.wav",               // torpedo: air, under water
        "a.wav", "boom.wav", "clang.wav", "hum.wav"}; // shell: air (the second torpedo has none)
    EXPECT_EQ(m_sounds.preloaded, expected);
}

TEST(AmmoParamsTest, CopiesReadNullOnceTheirObjectsAreGone)
{
    auto* pShooter = new CAbstractInteractiveObject();
    auto* pTarget = new CAbstractInteractiveObject();
    auto* pTracked = new CAbstract3DObject();
    // The constructor takes the initial velocity and the tracked object; the course and the
    // guidance point start at zero.
    CAmmoTypeManager::AMMO_PARAMS params({0.0f, -1.0f, 0.0f}, pTracked);
    EXPECT_EQ(params.vcCourse, float3{});
    EXPECT_EQ(params.vcGuidancePoint, float3{});
    params.SetShooter(pShooter);
    params.SetTarget(pTarget);
    CAmmoTypeManager::AMMO_PARAMS copy(params);
    CAmmoTypeManager::AMMO_PARAMS assigned;
    // Assigning from the copy, not from the original, tests the links after two transfers.
    assigned = copy;
    EXPECT_EQ(assigned.GetShooter(), pShooter);
    EXPECT_EQ(assigned.vcInitialVelocity, float3(0.0f, -1.0f, 0.0f));
    // The records must not keep their objects alive. Releasing the references made above ends the
    // objects, though three records still point at them.
    pShooter->Release();
    pTarget->Release();
    pTracked->Release();
    // Each record has to notice the loss by itself, the copied and the assigned one as well as the
    // first.
    for (const CAmmoTypeManager::AMMO_PARAMS* p : {&params, &copy, &assigned}) {
        EXPECT_EQ(p->GetShooter(), nullptr);
        EXPECT_EQ(p->GetTarget(), nullptr);
        EXPECT_EQ(p->pTracked.Get(), nullptr);
    }
}

} // namespace

// The shipped table with the torpedo's mass at 1e11 kg: the mass is refused
// by name and the torpedo keeps the default, which the line says cannot
// work; the rest of the table loads.
TEST_F(AmmoTypeManagerTest, AnAbsurdMassIsRefusedByName)
{
    std::ifstream in(std::string(std::getenv("KORVANE_TEST_DATA")) + "/ammo_torpedo_mass_1e11.xml");
    const std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable data file would give an empty text, so the test stops here instead of blaming
    // the table.
    ASSERT_FALSE(sText.empty());
    CAmmoTypeManager& manager = LoadTable(sText.c_str());
    const CAmmoTypeManager::AMMO_TTX& torpedo = manager.GetAmmoType("Elco_Torpedo");
    // Checked first, because a missing torpedo would yield the fallback and the values below would
    // describe the wrong type.
    ASSERT_NE(&torpedo, &manager.GetFallbackType());
    // 99999999999 is above the limit of 100000, so the field keeps its 0. The explosion of 180
    // shows that the rest of the same entry was still read.
    EXPECT_EQ(torpedo.mass, 0.0f);
    EXPECT_EQ(torpedo.explosion, 180.0f);
    // The refused text is quoted digit by digit as the file has it, not as a rounded number.
    EXPECT_TRUE(m_log.Contains("Refused '99999999999' for 'mass' in '"));
    EXPECT_TRUE(m_log.Contains("AmmoTypeManager.xml': outside the field's range (0.001..100000); the field keeps 0, "
                               "outside its range too: the object cannot work with it"));
}
