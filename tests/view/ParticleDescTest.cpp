/*
 * Checks that particle effects survive being read from XML, written and read again, and that
 * absent, refused or unusable input leaves defined values behind. Effect text is either a whole
 * document or a body wrapped by Layer. It goes through LoadEffectText into a ParticleEffectDesc,
 * whose fields are checked directly or after SaveEffectText and a second load. Tests that need
 * meshes point the global ProgramFolder at the build output for their duration and drop the
 * CFileSystem instance around each switch. Refusals are checked through the captured log.
 */
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"

#include "FakeParticleSound.h"
#include "GameDataFolder.h"
#include "LogCapture.h"
#include "ParticleTestData.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using viewtest::Curve;
using viewtest::LoadEffectText;
using viewtest::SaveEffectText;

namespace {

// Wraps sBody in the smallest effect the tests need: one layer, a period time of 2 and one period.
// The body goes in as raw XML, so Layer("") gives a layer with every key absent.
std::string Layer(const std::string& sBody)
{
    return "<root><period_time val=\"2\"/><periods val=\"1\"/><particle>" + sBody + "</particle></root>";
}

// Every key the writer writes, compared through a second load and save.
void ExpectSameLayers(const ParticleEffectDesc& a, const ParticleEffectDesc& b)
{
    // The counts must agree before the layers are indexed in pairs. A failed ASSERT returns from
    // this helper only; the calling test goes on.
    ASSERT_EQ(a.particles.GetSize(), b.particles.GetSize());
    for (uint32_t i = 0; i < a.particles.GetSize(); ++i) {
        const ParticleDesc& x = a.particles[i];
        const ParticleDesc& y = b.particles[i];
        EXPECT_EQ(x.behaviour, y.behaviour) << i;
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.area, y.area);
        EXPECT_STREQ(x.name.c_str(), y.name.c_str());
        EXPECT_STREQ(x.mesh.c_str(), y.mesh.c_str());
        EXPECT_STREQ(x.trail_effect.c_str(), y.trail_effect.c_str());
        EXPECT_STREQ(x.death_effect.c_str(), y.death_effect.c_str());
        ASSERT_EQ(x.texture_names.GetSize(), y.texture_names.GetSize());
        EXPECT_EQ(x.number.GetCount(), y.number.GetCount());
        // The number curve is compared by its key count and its integral up to 1, not key by key.
        EXPECT_FLOAT_EQ(x.number.Integrate(1.0f), y.number.Integrate(1.0f));
        EXPECT_FLOAT_EQ(x.far_distance, y.far_distance);
        EXPECT_EQ(x.max_global, y.max_global);
        EXPECT_EQ(x.mesh_vertices.GetSize(), y.mesh_vertices.GetSize());
        EXPECT_FLOAT_EQ(x.mesh_radius, y.mesh_radius);
        ASSERT_EQ(x.color.rgb.GetCount(), y.color.rgb.GetCount());
        // Colour keys hold whole numbers, so they are compared exactly, unlike the float fields
        // above. The counts were asserted equal first, which keeps k valid for both curves.
        for (int k = 0; k < x.color.rgb.GetCount(); ++k)
            EXPECT_EQ(x.color.rgb.m_keys[k].green, y.color.rgb.m_keys[k].green);
        ASSERT_EQ(x.fade_color.alpha.GetCount(), y.fade_color.alpha.GetCount());
        for (int k = 0; k < x.fade_color.alpha.GetCount(); ++k)
            EXPECT_EQ(x.fade_color.alpha.m_keys[k].value, y.fade_color.alpha.m_keys[k].value);
    }
}

// Members are built in this order and destroyed in reverse, so the log capture starts after the
// data folder is set up and ends before it is taken down.
class ParticleDescTest : public ::testing::Test {
protected:
    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
};

} // namespace

// The shipped effects with the generated meshes: each loads, saves and loads
// again to the same effect, and every layer finds its mesh.
TEST(ShippedParticleEffects, LoadSaveAndLoadAgainEqual)
{
    // ProgramFolder is global, so its old value is kept and put back at the end. The file system
    // instance is destroyed after each use of one folder so that none made for it serves the
    // other. KORVANE_BIN must be set, because a std::string cannot be built from a null pointer.
    const StringA sOldProgramFolder = ProgramFolder;
    ProgramFolder = (std::string(std::getenv("KORVANE_BIN")) + "/").c_str();
    CFileSystem::DestroyInstance();
    const std::filesystem::path folder = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES";
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml")
            continue;
        ++nFiles;
        SCOPED_TRACE(entry.path().string());
        XmlDocument file(StringA(entry.path().string().c_str()), false);
        ASSERT_TRUE(file.IsOpen());
        ParticleEffectDesc first;
        first.LoadXml(file);
        ASSERT_FALSE(first.particles.IsEmpty());
        for (const ParticleDesc& layer : first.particles) {
            EXPECT_TRUE(layer.Has(ParticleDesc::ENABLED)) << layer.name.c_str();
            EXPECT_FALSE(layer.mesh_vertices.IsEmpty());
            EXPECT_GT(layer.mesh_radius, 0.0f);
            // Textures and their names are parallel arrays: a name must have its texture at the
            // same index.
            EXPECT_EQ(layer.textures.GetSize(), layer.texture_names.GetSize());
        }
        const std::string sSaved = SaveEffectText(first);
        ParticleEffectDesc second;
        LoadEffectText(second, sSaved);
        ExpectSameLayers(first, second);
        // Equal text from both saves also covers the keys that ExpectSameLayers does not compare,
        // such as the curves it leaves out.
        EXPECT_EQ(SaveEffectText(second), sSaved);
        EXPECT_FLOAT_EQ(first.GetFarDistance(), second.GetFarDistance());
    }
    // Without a lower bound the test would pass on a folder that holds no effects at all.
    EXPECT_GE(nFiles, 6);
    CFileSystem::DestroyInstance();
    ProgramFolder = sOldProgramFolder;
}

// An effect with no layers has a far distance of 0. For max_global and far_distance a written 0
// counts as absent, so the layer below gets 419 and 2563.2, and the effect reports the distance of
// its only layer.
TEST_F(ParticleDescTest, AbsentKeysReadTheirDefaultsAndDefaultsAreNotWritten)
{
    ParticleEffectDesc empty;
    LoadEffectText(empty, "<root><period_time val=\"3\"/></root>");
    EXPECT_TRUE(empty.particles.IsEmpty());
    EXPECT_EQ(empty.GetFarDistance(), 0.0f);

    ParticleEffectDesc effect;
    LoadEffectText(effect, Layer("<max_global val=\"0\"/><far_distance val=\"0\"/>"));
    ASSERT_EQ(effect.particles.GetSize(), 1u);
    const ParticleDesc& layer = effect.particles[0];
    EXPECT_EQ(layer.max_global, 419);
    EXPECT_FLOAT_EQ(layer.far_distance, 2563.2f);
    EXPECT_FLOAT_EQ(effect.GetFarDistance(), 2563.2f);
    // With no hdr_color in the text the curve still has one key, so it gives 1 at whatever time it
    // is asked.
    ASSERT_EQ(layer.hdr_color.GetCount(), 1);
    EXPECT_EQ(layer.hdr_color.Evaluate(0.7f), 1.0f);
    EXPECT_EQ(layer.distortion_intensity.Evaluate(0.2f), 1.0f);
    const std::string sSaved = SaveEffectText(effect);
    // The names are searched without a bracket, so none of them may occur anywhere in the text.
    // The second list starts each name with "<" and holds elements that are written even though
    // the body gave none of them.
    for (const char* pszOmitted : {"max_global", "far_distance", "owner_rotation_lock", "sort_from_origin",
                                   "random_skip", "parent_speed_inheritance", "waterplane_offset", "sound"})
        EXPECT_EQ(sSaved.find(pszOmitted), std::string::npos) << pszOmitted;
    for (const char* pszWritten : {"<mesh", "<PartEmi2", "<PartEmi3", "<texture_sequence_period", "<hdr_color"})
        EXPECT_NE(sSaved.find(pszWritten), std::string::npos) << pszWritten;
}

TEST_F(ParticleDescTest, OptionalKeysSurviveARoundTrip)
{
    ParticleEffectDesc effect;
    LoadEffectText(effect,
                   "<root><period_time val=\"2\"/><periods val=\"3\"/><owner_rotation_lock val=\"0.5\"/>"
                   "<sort_from_origin val=\"1\"/><backward_draworder val=\"1\"/><particle><name>spray</name>"
                   "<max_global val=\"50\"/><far_distance val=\"300\"/><random_skip val=\"0.25\"/>"
                   "<texture_sequence_period val=\"0.4\"/><parent_speed_inheritance val=\"0.5\"/>"
                   "<waterplane_offset val=\"-1.5\"/><PartEmi2>trail</PartEmi2><PartEmi3>death</PartEmi3>"
                   "<texture></texture><texture>a.dds</texture><texture>b.dds</texture></particle></root>");
    // The checks read the second effect, so each value has passed through the reader, the writer
    // and the reader again. The values differ from the defaults, because a default would be left
    // out of the text and prove nothing.
    ParticleEffectDesc again;
    LoadEffectText(again, SaveEffectText(effect));
    EXPECT_EQ(again.periods, 3);
    EXPECT_FLOAT_EQ(again.owner_rotation_lock, 0.5f);
    EXPECT_EQ(again.sort_from_origin, 1);
    EXPECT_EQ(again.backward_draworder, 1);
    const ParticleDesc& layer = again.particles[0];
    EXPECT_EQ(layer.max_global, 50);
    EXPECT_FLOAT_EQ(layer.far_distance, 300.0f);
    EXPECT_FLOAT_EQ(layer.random_skip, 0.25f);
    // Saving keeps the sequence period instead of writing 0.
    EXPECT_FLOAT_EQ(layer.texture_sequence_period, 0.4f);
    EXPECT_FLOAT_EQ(effect.particles[0].texture_sequence_period, 0.4f);
    EXPECT_FLOAT_EQ(layer.parent_speed_inheritance, 0.5f);
    EXPECT_FLOAT_EQ(layer.waterplane_offset, -1.5f);
    EXPECT_STREQ(layer.trail_effect.c_str(), "trail");
    EXPECT_STREQ(layer.death_effect.c_str(), "death");
    // The empty texture name is ignored; names and textures stay parallel.
    ASSERT_EQ(layer.texture_names.GetSize(), 2u);
    EXPECT_STREQ(layer.texture_names[1].c_str(), "b.dds");
    EXPECT_EQ(layer.textures.GetSize(), 2u);
}

// Bits 0..13 and 15 follow the curves whatever the file says; the others are
// the file's.
TEST_F(ParticleDescTest, CurveBitsFollowTheCurves)
{
    // Bits in neither mask are not checked. The behaviour case passes 0x2FFFF, which asks for bits
    // 0..15 and 17 with no curves in the file: the curve bits must be cleared while the two others
    // stay. A curve whose only key is 0 counts as unused for velocity, but for colour a mod_x key
    // of 0 is enough, and mod_y without mod_x is not.
    struct Case {
        std::string body;
        uint32_t dwSet;
        uint32_t dwClear;
    } cases[] = {
        {Curve("velocity", {{0, 1}, {1, 3}}), ParticleDesc::USES_VELOCITY, 0},
        {Curve("velocity", {{0, 0}}), 0, ParticleDesc::USES_VELOCITY},
        {Curve("velocity", {{0, 4}}), ParticleDesc::USES_VELOCITY, 0},
        // A NaN key is refused, which leaves the curve unused.
        {"<velocity><node><t val=\"0\"/><v val=\"nan\"/></node></velocity>", 0, ParticleDesc::USES_VELOCITY},
        {"<behaviour val=\"" + std::to_string(0x3FFF | 0x8000 | 0x4000 | 0x20000) + "\"/>",
         ParticleDesc::RANDOM_ORIENTATION | ParticleDesc::LOCAL_SPACE,
         ParticleDesc::USES_VELOCITY | ParticleDesc::USES_COLOR | ParticleDesc::USES_RANDOM_ASPECT},
        {"<direction><mod_z><node><t val=\"0\"/><v val=\"2\"/></node></mod_z></direction>",
         ParticleDesc::USES_DIRECTION, ParticleDesc::USES_RANDOM_DIRECTION},
        {"<fade_color><mod_w><node><t val=\"0\"/><v val=\"0.5\"/></node></mod_w></fade_color>",
         ParticleDesc::USES_FADE_COLOR, ParticleDesc::USES_COLOR},
        {"<color><mod_y><node><t val=\"0\"/><v val=\"1\"/></node></mod_y></color>", 0, ParticleDesc::USES_COLOR},
        {"<color><mod_x><node><t val=\"0\"/><v val=\"0\"/></node></mod_x><mod_y><node><t val=\"0\"/><v "
         "val=\"1\"/></node></mod_y></color>",
         ParticleDesc::USES_COLOR, 0},
        {Curve("random_aspect", {{0, 1}}) + Curve("random_life_time", {{0, 0.5f}}),
         ParticleDesc::USES_RANDOM_ASPECT | ParticleDesc::USES_RANDOM_LIFE_TIME, 0},
    };
    for (const Case& c : cases) {
        ParticleEffectDesc effect;
        LoadEffectText(effect, Layer(c.body));
        ASSERT_EQ(effect.particles.GetSize(), 1u) << c.body;
        const uint32_t dwBits = effect.particles[0].behaviour;
        // Comparing with the whole mask demands each bit of it; a plain non-zero test would pass
        // with just one of them.
        EXPECT_EQ(dwBits & c.dwSet, c.dwSet) << c.body;
        EXPECT_EQ(dwBits & c.dwClear, 0u) << c.body;
    }
}

// The second load goes into the same effect. It must replace the old layer, not add to it, or the
// flag at index 0 would still be true.
TEST_F(ParticleDescTest, HasRandomOffsetFollowsItsCurve)
{
    ParticleEffectDesc effect;
    LoadEffectText(effect, Layer("<random_offset><mod_x><node><t val=\"0\"/><v val=\"3\"/></node></mod_x>"
                                 "</random_offset>"));
    EXPECT_TRUE(effect.particles[0].has_random_offset);
    LoadEffectText(effect, Layer(""));
    EXPECT_FALSE(effect.particles[0].has_random_offset);
}

// The last radius is 0.7071 * 3 * 1.5 * 2 = 6.364. The size gives 3, the larger magnitude of -3
// and 2; a random size of 0.5 gives 1 + 0.5; the random aspect of -1 gives 1 + 1. Signs must
// therefore be dropped before the largest value is picked.
TEST_F(ParticleDescTest, MissingMeshSwitchesTheLayerOffAndAMeshScalesItsRadius)
{
    const StringA sOldProgramFolder = ProgramFolder;
    ProgramFolder = (std::string(std::getenv("KORVANE_BIN")) + "/").c_str();
    CFileSystem::DestroyInstance();
    // The file asks for the layer to be enabled in each case, so where it ends up off, the missing
    // or empty mesh is the cause.
    const std::string sEnabled = "<behaviour val=\"" + std::to_string(ParticleDesc::ENABLED) + "\"/>";
    struct Case {
        const char* mesh;
        std::string curves;
        bool enabled;
        float radius;
    } cases[] = {
        {"missing.vq", "", false, 0.0f},
        {"", "", false, 0.0f},
        // The sprite quad's corners lie 0.5 * sqrt(2) from its centre.
        {"particle.vq", "", true, 0.70710677f},
        {"particle.vq", "<size><mod_x><node><t val=\"0\"/><v val=\"-3\"/></node></mod_x><mod_y><node><t val=\"0\"/>"
                        "<v val=\"2\"/></node></mod_y></size>" + Curve("random_size", {{0, 0.5f}}) +
                        Curve("random_aspect", {{0, -1}, {1, 0.5f}}),
         true, 0.70710677f * 3.0f * 1.5f * 2.0f},
    };
    for (const Case& c : cases) {
        ParticleEffectDesc effect;
        LoadEffectText(effect, Layer(sEnabled + "<mesh>" + c.mesh + "</mesh>" + c.curves));
        const ParticleDesc& layer = effect.particles[0];
        EXPECT_EQ(layer.Has(ParticleDesc::ENABLED), c.enabled) << c.mesh;
        EXPECT_NEAR(layer.mesh_radius, c.radius, 1e-5f) << c.mesh;
        if (c.enabled) {
            // The mesh has as many vertices as indices. The normal may point either way along z,
            // hence the absolute value.
            EXPECT_EQ(layer.mesh_vertices.GetSize(), layer.mesh_indices.GetSize());
            EXPECT_FLOAT_EQ(layer.mesh_half_extent, 0.5f);
            EXPECT_FLOAT_EQ(std::fabs(layer.mesh_vertices[0].normal.z), 1.0f);
        }
    }
    CFileSystem::DestroyInstance();
    ProgramFolder = sOldProgramFolder;
}

// Components are 0..255 after multiplying by 255; the writer's digits must
// bring every value back, and short component curves read 0.
TEST_F(ParticleDescTest, ColourCurvesMergeByKeyAndKeepEveryValue)
{
    ParticleEffectDesc effect;
    LoadEffectText(effect,
                   Layer("<color><mod_x><node><t val=\"0\"/><v val=\"1\"/></node><node><t val=\"0.5\"/><v "
                         "val=\"0.5\"/></node><node><t val=\"1\"/><v val=\"0\"/></node></mod_x><mod_y><node><t "
                         "val=\"0\"/><v val=\"0.2\"/></node></mod_y></color>"));
    const RGBModifier& rgb = effect.particles[0].color.rgb;
    ASSERT_EQ(rgb.GetCount(), 3);
    // A component is multiplied by 255 and cut to a whole number: 0.2 gives 51, and 0.5 gives
    // 127.5, which becomes 127. There is no mod_z in the text, so blue stays 0.
    EXPECT_EQ(rgb.m_keys[0].red, 255);
    EXPECT_EQ(rgb.m_keys[0].green, 51);
    EXPECT_EQ(rgb.m_keys[1].red, 127);
    // "mod_y" has one key: the later keys take its value at their times.
    EXPECT_EQ(rgb.m_keys[1].green, 51);
    EXPECT_EQ(rgb.m_keys[2].green, 51);
    EXPECT_EQ(rgb.m_keys[2].blue, 0);

    ParticleDesc& layer = effect.particles[0];
    // Red runs over 0, 4 to 252, green over 1 to 253, blue over 3 to 255, and alpha from 255 down
    // to 3. Since reading cuts the fraction off, too few digits would lose a step: 128 / 255 is
    // 0.50196, and written as 0.50 it would come back as 127.
    for (int i = 0; i < 64; ++i) {
        layer.color.rgb.m_keys[i] = RGBModifier::Key{};
        layer.color.rgb.m_keys[i].time = static_cast<float>(i) / 64.0f;
        layer.color.rgb.m_keys[i].red = i * 4;
        layer.color.rgb.m_keys[i].green = i * 4 + 1;
        layer.color.rgb.m_keys[i].blue = i * 4 + 3;
        layer.color.alpha.m_keys[i] = AlphaModifier::Key{};
        layer.color.alpha.m_keys[i].time = static_cast<float>(i) / 64.0f;
        layer.color.alpha.m_keys[i].value = 255 - i * 4;
    }
    // The keys were written straight into the arrays, so the counts have to be set by hand; until
    // then the curves still report the number they were loaded with.
    layer.color.rgb.m_nCount = layer.color.alpha.m_nCount = 64;
    ParticleEffectDesc again;
    LoadEffectText(again, SaveEffectText(effect));
    const ParticleColorModifier& color = again.particles[0].color;
    ASSERT_EQ(color.rgb.GetCount(), 64);
    ASSERT_EQ(color.alpha.GetCount(), 64);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(color.rgb.m_keys[i].red, i * 4);
        EXPECT_EQ(color.rgb.m_keys[i].green, i * 4 + 1);
        EXPECT_EQ(color.rgb.m_keys[i].blue, i * 4 + 3);
        EXPECT_EQ(color.alpha.m_keys[i].value, 255 - i * 4);
    }
}

TEST_F(ParticleDescTest, ColourCurveWritesFractionsAndReadsThemBack)
{
    // Times of 0.5 and 0.25 are exact in binary, which is why they can be compared with EXPECT_EQ
    // after the round trip. Green and the alpha value are left at what a fresh key holds, which
    // the checks below expect to be 0.
    ParticleColorModifier color;
    color.rgb.m_keys[0] = RGBModifier::Key{};
    color.rgb.m_keys[0].time = 0.5f;
    color.rgb.m_keys[0].red = 255;
    color.rgb.m_keys[0].blue = 255;
    color.rgb.m_nCount = 1;
    color.rgb.Prepare();
    color.alpha.m_keys[0] = AlphaModifier::Key{};
    color.alpha.m_keys[0].time = 0.25f;
    color.alpha.m_nCount = 1;
    color.alpha.Prepare();
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText("<root/>"));
    color.SaveXml(doc, "color");
    // The element is looked up directly under the cursor, so SaveXml must leave the cursor on the
    // root. The LoadXml call further down relies on the same position.
    const pugi::xml_node written = doc.GetCursor().child("color");
    const std::pair<const char*, float> parts[] = {{"mod_x", 1.0f}, {"mod_y", 0.0f}, {"mod_z", 1.0f}, {"mod_w", 0.0f}};
    for (const auto& [name, value] : parts) {
        const pugi::xml_node node = written.child(name).child("node");
        ASSERT_TRUE(node) << name;
        // One colour key must give exactly one node in each component element, including those
        // whose value is 0.
        EXPECT_FALSE(node.next_sibling("node")) << name;
        EXPECT_EQ(node.child("v").attribute("val").as_float(), value) << name;
    }
    ParticleColorModifier read;
    ASSERT_TRUE(read.LoadXml(doc, "color"));
    ASSERT_EQ(read.rgb.GetCount(), 1);
    EXPECT_EQ(read.rgb.m_keys[0].time, 0.5f);
    EXPECT_EQ(read.rgb.m_keys[0].red, 255);
    EXPECT_EQ(read.rgb.m_keys[0].green, 0);
    EXPECT_EQ(read.rgb.m_keys[0].blue, 255);
    ASSERT_EQ(read.alpha.GetCount(), 1);
    EXPECT_EQ(read.alpha.m_keys[0].time, 0.25f);
    EXPECT_EQ(read.alpha.m_keys[0].value, 0);

    // Without "mod_w" the alpha curve is left as it was.
    ASSERT_TRUE(doc.ParseText("<root><color><mod_x><node><t val=\"0\"/><v val=\"1\"/></node></mod_x></color></root>"));
    ASSERT_TRUE(read.LoadXml(doc, "color"));
    EXPECT_EQ(read.rgb.m_keys[0].red, 255);
    EXPECT_EQ(read.alpha.GetCount(), 1);
}

TEST_F(ParticleDescTest, SoundIsReadThroughTheSoundLibraryAndNotCopied)
{
    const std::string sText = "<root><period_time val=\"1\"/><sound><sound_path>Sounds\\boom.wav</sound_path>"
                              "<looped_playback val=\"1\"/></sound><particle><far_distance val=\"50\"/></particle></root>";
    {
        // Without the scene-sound library the effect knows it has a sound
        // but holds none, and writes none.
        ParticleEffectDesc silent;
        LoadEffectText(silent, sText);
        EXPECT_TRUE(silent.has_sound);
        // The flag and the pointer can disagree, so code that wants to play the sound has to test
        // the pointer and not has_sound.
        EXPECT_EQ(silent.sound, nullptr);
        EXPECT_EQ(SaveEffectText(silent).find("<sound"), std::string::npos);
    }
    // From here on sounds are made by the fake, which installs itself when constructed and
    // uninstalls itself when destroyed. It is declared before the effects so that it outlives
    // them, since each sound it makes keeps a reference to its call counters.
    viewtest::FakeParticleSounds sounds;
    ParticleEffectDesc effect;
    LoadEffectText(effect, sText);
    ASSERT_TRUE(effect.has_sound);
    ASSERT_NE(effect.sound, nullptr);
    // The cast holds because the fake installed above is what created this sound.
    const auto& record = static_cast<const viewtest::FakeParticleSound&>(*effect.sound);
    EXPECT_EQ(record.sPath, "Sounds\\boom.wav");
    EXPECT_TRUE(record.bLooped);
    // The record is written back in its element, before the layers.
    const std::string sSaved = SaveEffectText(effect);
    EXPECT_NE(sSaved.find("<sound_path>Sounds\\boom.wav</sound_path>"), std::string::npos) << sSaved;
    EXPECT_LT(sSaved.find("<sound>"), sSaved.find("<particle>")) << sSaved;
    ParticleEffectDesc again;
    LoadEffectText(again, sSaved);
    EXPECT_TRUE(again.has_sound);
    EXPECT_EQ(SaveEffectText(again), sSaved);
    ParticleEffectDesc none;
    LoadEffectText(none, "<root><period_time val=\"1\"/></root>");
    EXPECT_FALSE(none.has_sound);
    EXPECT_EQ(none.sound, nullptr);
    // Only the loads into "effect" and "again" made a sound. The silent effect was loaded before
    // the fake was installed, and the last text has no sound element.
    EXPECT_EQ(sounds.calls.nMade, 2);

    effect.name = "boom";
    // The far distance is asked for before copying, and the copy's cache field is then read
    // without calling GetFarDistance on the copy, so the 50 has to be there already. Name and
    // layers are copied too, while the sound and its flag are not.
    EXPECT_FLOAT_EQ(effect.GetFarDistance(), 50.0f);
    ParticleEffectDesc copy(effect);
    EXPECT_STREQ(copy.name.c_str(), "boom");
    EXPECT_EQ(copy.particles.GetSize(), 1u);
    EXPECT_FLOAT_EQ(copy.far_distance_cache, 50.0f);
    EXPECT_FALSE(copy.has_sound);
    EXPECT_EQ(copy.sound, nullptr);
    // Assignment must treat the sound as the copy constructor does, even when the source has one.
    ParticleEffectDesc assigned;
    assigned = again;
    EXPECT_FALSE(assigned.has_sound);
    EXPECT_EQ(SaveEffectText(assigned).find("<sound"), std::string::npos);
}

// Numbers that are not numbers, not finite, too large or outside what a key
// can mean are refused one by one: the layer keeps its value, a curve leaves
// the key out, and a line names the key and the text.
TEST_F(ParticleDescTest, RefusedNumbersKeepTheLayersValues)
{
    // Each body holds a single bad number, so one load must log exactly one line. The check
    // confirms the value the layer had before reading.
    struct Case {
        const char* pszBody;
        const char* pszKey;
        std::function<void(const ParticleDesc&)> check;
    };
    // The bad inputs are text, nan, an infinite time, 1e300, which does not fit a float, and
    // numbers outside the key's range. In the size curve only the key with the infinite time is
    // dropped, leaving one of two. Some logged names carry their parent, as in
    // "particle.behaviour" and "mod_x.t".
    const std::vector<Case> cases = {
        {"<type val=\"nan\"/>", "'type'", [](const ParticleDesc& l) { EXPECT_EQ(l.type, ParticleDesc::MESH); }},
        {"<type val=\"9\"/>", "'type'", [](const ParticleDesc& l) { EXPECT_EQ(l.type, ParticleDesc::MESH); }},
        {"<area val=\"-1\"/>", "'area'", [](const ParticleDesc& l) { EXPECT_EQ(l.area, ParticleDesc::POINT); }},
        {"<max_container_size val=\"-5\"/>", "'max_container_size'",
         [](const ParticleDesc& l) { EXPECT_EQ(l.max_container_size, 0.0f); }},
        {"<far_distance val=\"1e300\"/>", "'far_distance'",
         [](const ParticleDesc& l) { EXPECT_FLOAT_EQ(l.far_distance, 2563.2f); }},
        {"<max_global val=\"lots\"/>", "'max_global'", [](const ParticleDesc& l) { EXPECT_EQ(l.max_global, 419); }},
        {"<behaviour val=\"nan\"/>", "'particle.behaviour'",
         [](const ParticleDesc& l) { EXPECT_FALSE(l.Has(ParticleDesc::ENABLED)); }},
        {"<size><mod_x><node><t val=\"0\"/><v val=\"2\"/></node><node><t val=\"inf\"/><v val=\"4\"/></node>"
         "</mod_x></size>",
         "'mod_x.t'", [](const ParticleDesc& l) { EXPECT_EQ(l.size.x.GetCount(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszBody);
        // The capture keeps collecting across the cases, so the new line is counted from here.
        const size_t nBefore = m_log.Lines().size();
        ParticleEffectDesc effect;
        LoadEffectText(effect, Layer(c.pszBody));
        ASSERT_EQ(effect.particles.GetSize(), 1u);
        c.check(effect.particles[0]);
        // This has to be an ASSERT: with no line logged, the call to back() below could run on an
        // empty vector.
        ASSERT_EQ(m_log.Lines().size(), nBefore + 1);
        EXPECT_NE(m_log.Lines().back().find(c.pszKey), std::string::npos) << m_log.Lines().back();
    }
}

// An exhaust whose every number reads "nan", through the effect reader: no
// NaN reaches the effect, and every refusal names the file.
TEST_F(ParticleDescTest, EffectOfNaNsReadsNoNaN)
{
    // KORVANE_TEST_DATA must be set for the path to be built. The document is read from disk and
    // not from a string, so that the log lines have a file name to give.
    const std::string sPath = std::string(std::getenv("KORVANE_TEST_DATA")) + "/exhaust_nan.xml";
    ParticleEffectDesc effect;
    {
        XmlDocument doc(StringA(sPath.c_str()), false);
        ASSERT_TRUE(doc.IsOpen());
        effect.LoadXml(doc);
    }
    // Each number was refused, so the effect still has the values it was constructed with.
    EXPECT_EQ(effect.period_time, 0.0f);
    EXPECT_EQ(effect.periods, 0);
    ASSERT_EQ(effect.particles.GetSize(), 1u);
    const ParticleDesc& layer = effect.particles[0];
    EXPECT_EQ(layer.type, ParticleDesc::MESH);
    EXPECT_EQ(layer.number.GetCount(), 0);   // every key was refused
    EXPECT_EQ(layer.life_time.GetCount(), 0);
    for (float f : {layer.priority, layer.max_container_size, layer.texture_sequence_period, layer.far_distance})
        EXPECT_TRUE(std::isfinite(f));
    // The lower bound keeps the loop below from passing on an empty or nearly empty log.
    EXPECT_GT(m_log.Lines().size(), 40u);
    for (const std::string& sLine : m_log.Lines())
        EXPECT_NE(sLine.find("exhaust_nan.xml"), std::string::npos) << sLine;
    EXPECT_TRUE(m_log.Contains("Refused 'nan' for 'period_time'"));
}
