#include "soundscene/CNavalSoundsPresetManager.h"

#include "core/FileSystem.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class NavalSoundsPresetTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ProgramFolder;
        ProgramFolder = (m_dir.str() + "/").c_str();
        CNavalSoundsPresetManager::DestroyInstance();
    }
    void TearDown() override
    {
        CNavalSoundsPresetManager::DestroyInstance();
        ProgramFolder = m_saved;
    }
    void WritePresets(const std::string& body)
    {
        m_dir.write("gamedata/NAVALS/NavalsSoundsPresets.xml", "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
    }

    testsupport::TempDir m_dir;
    StringA m_saved;
};

TEST_F(NavalSoundsPresetTest, TheFileIsReadOnceEvenWhenMissing)
{
    CNavalSoundsPresetManager& first = CNavalSoundsPresetManager::Load();
    EXPECT_TRUE(first.sound_preset.IsEmpty());
    EXPECT_FALSE(first.EAX_Air.IsAudible());
    WritePresets("\t<sound_preset><preset_name>late</preset_name></sound_preset>\n");
    EXPECT_EQ(&CNavalSoundsPresetManager::Load(), &first);
    EXPECT_TRUE(CNavalSoundsPresetManager::Load().sound_preset.IsEmpty());
}

TEST_F(NavalSoundsPresetTest, PresetsByExactNameAndReverbsWithTheirIntegerKeys)
{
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
    EXPECT_EQ(presets.FindPreset("BOAT"), nullptr);

    const EAXREVERBPROPERTIES& air = presets.EAX_Air.block;
    EXPECT_TRUE(presets.EAX_Air.IsAudible());
    EXPECT_EQ(air.flDecayTime, 2.5f);
    EXPECT_EQ(air.lRoom, -900);
    EXPECT_EQ(air.lRoomHF, -200);
    EXPECT_EQ(air.lReflections, -1600);
    EXPECT_EQ(air.lReverb, -1700);
    EXPECT_EQ(air.ulFlags, 31u);
    // Never read from the file: the environment and the pans.
    EXPECT_EQ(air.ulEnvironment, 0u);
    EXPECT_EQ(air.vReverbPan[2], 0.0f);

    // Floats only: no room, reverb or flags, so not an environment to register.
    EXPECT_FALSE(presets.EAX_Water.IsAudible());
    EXPECT_EQ(presets.EAX_Water.block.flEnvironmentSize, 1.8f);
}

} // namespace
