/*
 * Checks how the naval sound presets and the two reverb blocks are read from XML and looked up.
 * Each test runs against a temporary program folder and normally writes the preset file before its
 * first Load(), since Load() reads once and then keeps returning the same manager. That manager,
 * the file system object and ProgramFolder are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include "soundscene/CNavalSoundsPresetManager.h"

#include "core/FileSystem.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class NavalSoundsPresetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put the folder back for whatever runs next in this process.
        m_saved = ProgramFolder;
        ProgramFolder = (m_dir.str() + "/").c_str();
        // Without this, Load() could return a manager filled by an earlier test, and the file
        // written here would never be read.
        CNavalSoundsPresetManager::DestroyInstance();
        // The game-data search path is taken from the program folder when
        // the file system is made.
        CFileSystem::DestroyInstance();
    }
    void TearDown() override
    {
        // Drops the presets read from the temporary folder, so that later code loads its own.
        CNavalSoundsPresetManager::DestroyInstance();
        ProgramFolder = m_saved;
    }
    void WritePresets(const std::string& body)
    {
        // The body is placed inside the root element, so tests pass just the child elements. A
        // call after the first Load() changes nothing that the manager holds.
        m_dir.write("gamedata/NAVALS/NavalsSoundsPresets.xml", "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
    }

    testsupport::TempDir m_dir;
    StringA m_saved;
};

TEST_F(NavalSoundsPresetTest, TheFileIsReadOnceEvenWhenMissing)
{
    // No file exists yet. Load() still returns a usable manager, with no presets and a silent
    // reverb, and this counts as the one read.
    CNavalSoundsPresetManager& first = CNavalSoundsPresetManager::Load();
    EXPECT_TRUE(first.sound_preset.IsEmpty());
    EXPECT_FALSE(first.EAX_Air.IsAudible());
    WritePresets("\t<sound_preset><preset_name>late</preset_name></sound_preset>\n");
    // The same address and a list that is still empty show that the file written in between was
    // not picked up.
    EXPECT_EQ(&CNavalSoundsPresetManager::Load(), &first);
    EXPECT_TRUE(CNavalSoundsPresetManager::Load().sound_preset.IsEmpty());
}

TEST_F(NavalSoundsPresetTest, PresetsByExactNameAndReverbsWithTheirIntegerKeysBesideTheBlock)
{
    // The two names differ only in the case of their first letter, so a lookup that ignored case
    // could not tell them apart.
    WritePresets("\t<sound_preset><preset_name>Boat</preset_name></sound_preset>\n"
                 "\t<sound_preset><preset_name>boat</preset_name></sound_preset>\n"
                 "\t<EAX_Air><flDecayTime val=\"2.5\" /><lRoom val=\"-900\" /><lRoomHF val=\"-200\" />"
                 "<lReflections val=\"-1600\" /><lReverb val=\"-1700\" /><ulFlags val=\"31\" /></EAX_Air>\n"
                 "\t<EAX_Water><flEnvironmentSize val=\"1.8\" /><flDecayTime val=\"1.49\" /></EAX_Water>\n");
    const CNavalSoundsPresetManager& presets = CNavalSoundsPresetManager::Load();
    ASSERT_EQ(presets.sound_preset.GetSize(), 2u);
    const NAVAL_SOUNDS* boat = presets.FindPreset("boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_NE(boat, presets.FindPreset("Boat"));
    // A name that matches neither spelling gives null and not the nearest preset, so callers have
    // to test the result.
    EXPECT_EQ(presets.FindPreset("BOAT"), nullptr);

    const EAXREVERBPROPERTIES& air = presets.EAX_Air.block;
    EXPECT_TRUE(presets.EAX_Air.IsAudible());
    // Exact comparison works here because 2.5 has an exact float form.
    EXPECT_EQ(air.flDecayTime, 2.5f);
    // The integer keys land in members of EAX_Air itself. The block has entries of the same names,
    // which stay 0 as checked below, so reading air.lRoom in place of EAX_Air.lRoom would give 0
    // and not -900.
    EXPECT_EQ(presets.EAX_Air.lRoom, -900);
    EXPECT_EQ(presets.EAX_Air.lRoomHF, -200);
    EXPECT_EQ(presets.EAX_Air.lReflections, -1600);
    EXPECT_EQ(presets.EAX_Air.lReverb, -1700);
    EXPECT_EQ(presets.EAX_Air.ulFlags, 31u);
    // Never filled from the file: the block's integer entries, the
    // environment and the pans.
    EXPECT_EQ(air.lRoom, 0);
    EXPECT_EQ(air.lRoomHF, 0);
    EXPECT_EQ(air.lReflections, 0);
    EXPECT_EQ(air.lReverb, 0);
    EXPECT_EQ(air.ulFlags, 0u);
    EXPECT_EQ(air.ulEnvironment, 0u);
    EXPECT_EQ(air.vReverbPan[2], 0.0f);

    // Floats only: no room, reverb or flags, so not an environment to register.
    EXPECT_FALSE(presets.EAX_Water.IsAudible());
    // Not being audible does not discard the data: the floats that were in the file are still
    // loaded.
    EXPECT_EQ(presets.EAX_Water.block.flEnvironmentSize, 1.8f);
}

TEST_F(NavalSoundsPresetTest, PresetsCarryTheirExplosionSounds)
{
    // The two sounds name their samples differently: the first has a name and two sound_path
    // elements, the second has a name alone.
    WritePresets("\t<sound_preset><preset_name>boat</preset_name>\n"
                 "\t\t<explode_sound><name>x</name><volume val=\"-200\"/><far_distance val=\"900\"/>"
                 "<sound_path>SOUNDS/Explode_1.wav</sound_path><sound_path>SOUNDS/Explode_2.wav</sound_path>"
                 "</explode_sound>\n"
                 "\t\t<explosion_burning_sound><name>SOUNDS/Fire.wav</name></explosion_burning_sound>\n"
                 "\t</sound_preset>\n"
                 "\t<sound_preset><preset_name>ship</preset_name></sound_preset>\n");
    const CNavalSoundsPresetManager& presets = CNavalSoundsPresetManager::Load();
    const NAVAL_SOUNDS* boat = presets.FindPreset("boat");
    ASSERT_NE(boat, nullptr);
    // Two and not three: with sound_path elements present, the name "x" is not taken as a path.
    EXPECT_EQ(boat->explode_sound->GetPaths().m_paths.GetSize(), 2u);
    EXPECT_EQ(boat->explode_sound->GetVolume(), -200);
    EXPECT_EQ(boat->explode_sound->GetFarDistance(), 900.0f);
    // Without sound_path elements the name itself serves as the single path.
    ASSERT_EQ(boat->explosion_burning_sound->GetPaths().m_paths.GetSize(), 1u);
    EXPECT_EQ(boat->explosion_burning_sound->GetPaths().m_paths.At(0), StringA("SOUNDS/Fire.wav"));
    // A preset without them has silent ones.
    const NAVAL_SOUNDS* ship = presets.FindPreset("ship");
    ASSERT_NE(ship, nullptr);
    // The ship's XML has neither element, yet both members can be dereferenced. Code using a
    // preset therefore asks IsReady() to learn whether there is something to play.
    EXPECT_FALSE(ship->explode_sound->IsReady());
    EXPECT_FALSE(ship->explosion_burning_sound->IsReady());
}

} // namespace
