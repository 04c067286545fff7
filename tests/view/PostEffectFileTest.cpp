/*
 * Checks post effects without drawing: descriptions read from XML, render target formats and
 * sizes, names taken from paths, the course of a timed run and the values of semantic providers.
 * The description test writes its text to the data folder and loads it into the fixture's one
 * effect, which later loads overwrite. The timing test moves the global frame time by hand and
 * calls Update after each change, then unbinds the frame so that other tests do not inherit it.
 */
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "view/PostEffect.h"
#include "view/PostEffectSemantics.h"

#include "platform/os/Random.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using PostProcessing::PostEffect;

namespace {

// T2 has no height and the second pass no technique, so defaults are read next to given values.
// The first pass lists T2 before T1, the reverse of the targets' order, which shows that inputs
// keep their own order.
constexpr const char* kTwoPassDescription =
    "<root><type>STATIC</type><fx_filename>tint.fx</fx_filename>"
    "<fx_parameters><float_param><name>gain</name><value val=\"2\"/></float_param>"
    "<texture><name>tNoise</name><file>noise.dds</file></texture></fx_parameters>"
    "<render_target><name>T1</name><format>R32F</format><width val=\"-4\"/><height val=\"-4\"/></render_target>"
    "<render_target><name>T2</name><format>SELF</format><width val=\"256\"/></render_target>"
    "<pass><in>SOURCE</in><in>T2</in><in>T1</in><out>T1</out><technique>blur</technique>"
    "<only_initial val=\"1\"/></pass>"
    "<pass><in>T1</in><out>FINAL</out><target_copy val=\"1\"/></pass></root>";

class PostEffectFileTest : public ::testing::Test {
protected:
    // The same m_effect is returned each time, so a second Load changes what earlier references
    // show; check one description before loading the next.
    PostEffect& Load(const std::string& sFile, const std::string& sText)
    {
        m_data.Write("ENVIRONMENTS/PostEffects/" + sFile, sText);
        XmlDocument doc(m_data.DataPath("ENVIRONMENTS/PostEffects/" + sFile), false);
        m_effect.LoadXml(doc);
        return m_effect;
    }

    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    PostEffect m_effect{nullptr};
};

} // namespace

// Every key of a description: targets and passes in file order, the "in"
// entries in theirs, the parameters; only "STATIC" is static.
TEST_F(PostEffectFileTest, DescriptionsReadEveryKeyInFileOrder)
{
    PostEffect& effect = Load("old_tv.xml", kTwoPassDescription);
    EXPECT_EQ(effect.m_sName, StringA("old_tv"));
    EXPECT_EQ(effect.m_eRunMode, PostEffect::RUN_STATIC);
    EXPECT_EQ(effect.m_eRenderKind, PostEffect::KIND_QUAD);
    EXPECT_EQ(effect.m_pMesh, nullptr);
    EXPECT_EQ(effect.m_sFxFile, StringA("tint.fx"));
    ASSERT_EQ(effect.m_aTargets.GetSize(), 2u);
    EXPECT_EQ(effect.m_aTargets[0].m_sName, StringA("T1"));
    EXPECT_EQ(effect.m_aTargets[0].m_nWidth, -4);
    EXPECT_EQ(effect.m_aTargets[1].m_sFormat, StringA("SELF"));
    EXPECT_EQ(effect.m_aTargets[1].m_nHeight, -1) << "no key: the camera's size";
    ASSERT_EQ(effect.m_aPasses.GetSize(), 2u);
    ASSERT_EQ(effect.m_aPasses[0].m_aIn.GetSize(), 3u);
    EXPECT_EQ(effect.m_aPasses[0].m_aIn[1], StringA("T2"));
    EXPECT_EQ(effect.m_aPasses[0].m_sTechnique, StringA("blur"));
    EXPECT_TRUE(effect.m_aPasses[0].m_bOnlyInitial);
    EXPECT_FALSE(effect.m_aPasses[0].m_bDrawn);
    EXPECT_EQ(effect.m_aPasses[1].m_nTargetCopy, 1);
    ASSERT_EQ(effect.m_Parameters.m_aFloats.GetSize(), 1u);
    EXPECT_EQ(effect.m_Parameters.m_aFloats[0].m_value, 2.0f);
    ASSERT_EQ(effect.m_Parameters.m_aTextures.GetSize(), 1u);
    EXPECT_EQ(effect.m_Parameters.m_aTextures[0].m_sFile, StringA("noise.dds"));

    // The rows reuse one effect, so they also show that a load resets both modes. The first row
    // follows a STATIC description and still ends up timed, since lower-case static does not
    // match; SPRITES matches no kind and gives QUAD right after a MESH_QUAD row.
    struct Case {
        const char* type;
        const char* renderType;
        uint32_t runMode;
        uint32_t kind;
    } cases[] = {{"static", "QUAD", PostEffect::RUN_TIMED, PostEffect::KIND_QUAD},
                 {"", "", PostEffect::RUN_TIMED, PostEffect::KIND_QUAD},
                 {"STATIC", "MESHES", PostEffect::RUN_STATIC, PostEffect::KIND_MESHES},
                 {"TIMED", "MESH_QUAD", PostEffect::RUN_TIMED, PostEffect::KIND_MESH_QUAD},
                 {"STATIC", "SPRITES", PostEffect::RUN_STATIC, PostEffect::KIND_QUAD}};
    for (const Case& c : cases) {
        PostEffect& other = Load("kinds.xml", std::string("<root><type>") + c.type + "</type><render_type>" +
                                                  c.renderType + "</render_type></root>");
        EXPECT_EQ(other.m_eRunMode, c.runMode) << c.type;
        EXPECT_EQ(other.m_eRenderKind, c.kind) << c.renderType;
    }
}

TEST(PostEffectTargets, FormatsSizesAndNames)
{
    // Names match by exact case; r32f and an empty name both fall to code 21.
    PostEffect::RenderTarget target;
    for (const auto& [name, code] : {std::pair{"R32F", 114u}, std::pair{"r32f", 21u}, std::pair{"", 21u},
                                     std::pair{"A16B16G16R16F", 113u}, std::pair{"X1R5G5B5", 24u}})
        EXPECT_EQ(target.FormatCode(name), code) << name;
    // A negative key divides the reference and drops the fraction: -3 of 1280 is 426, not 427.
    // Zero and positive keys are the size itself, whatever the reference.
    const struct {
        int32_t key;
        uint32_t reference;
        uint32_t size;
    } sizes[] = {{-2, 1280, 640}, {-3, 1280, 426}, {-4, 1024, 256}, {-4, 768, 192}, {300, 1280, 300}, {0, 1280, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(PostEffect::RenderTarget::SizeFrom(s.key, s.reference), s.size) << s.key;
    // Both slash kinds end the folder part, and only the last extension goes: old_tv.xml.bak keeps
    // its .xml.
    const std::pair<const char*, const char*> names[] = {
        {"C:\\game\\GAMEDATA\\ENVIRONMENTS\\PostEffects\\old_tv.xml", "old_tv"},
        {"/x/PostEffects/old_tv.xml.bak", "old_tv.xml"},
        {"old_tv.xml~", "old_tv"},
        {"plain", "plain"}};
    for (const auto& [path, name] : names)
        EXPECT_EQ(PostEffect::NameFromPath(path), StringA(name)) << path;
}

// A timed run evaluates its curve over its duration, clamped to 0..1, and
// ends (colour white again, finished emitted) once the duration has passed.
TEST(PostEffectTiming, TimedRunsFollowTheirCurveAndEnd)
{
    CurrentFrame().Unbind();
    PostEffect effect(nullptr);
    typedModifier<float> curve;
    curve.AddKey(0.0f, 0.0f);
    curve.AddKey(1.0f, 2.0f);
    effect.SetCurve(curve, 2.0f);
    effect.m_fStartTime = 100.0f;
    effect.m_vcColor = float3{0.5f, 0.5f, 0.5f};
    int nFinished = 0;
    effect.m_sigFinished.connect([&nFinished] { ++nFinished; });
    // Over 2 seconds from 100, time 100.5 is a quarter of the way, where the curve from 0 to 2
    // gives 0.5. At 101.9 it gives 1.9, which is clamped to 1.
    const std::pair<float, float> frames[] = {{100.0f, 0.0f}, {100.5f, 0.5f}, {101.0f, 1.0f}, {101.9f, 1.0f}};
    for (const auto& [t, intensity] : frames) {
        CurrentFrame().fGameTime = t;
        effect.Update();
        EXPECT_NEAR(effect.m_fIntensity, intensity, 1e-5f) << t;
    }
    EXPECT_EQ(nFinished, 0);
    CurrentFrame().fGameTime = 102.0f;
    effect.Update();
    EXPECT_EQ(nFinished, 1);
    EXPECT_EQ(effect.m_vcColor, (float3{1, 1, 1}));
    EXPECT_EQ(effect.m_fDuration, 0.0f);
    // Duration 0 ends at once.
    effect.Update();
    // Update does not remember that the run ended: finished is emitted a second time, so a
    // listener must bear repeated calls.
    EXPECT_EQ(nFinished, 2);
    CurrentFrame().Unbind();
}

TEST(PostEffectSemantics, ValuesOfTheSixProviders)
{
    PostProcessing::PostEffectSemantics& s = PostProcessing::PostEffectSemantics::Instance();
    // The noise offset's cycle is observed through its values (Apply needs an
    // effect; the order is checked in the drawing test).
    EXPECT_FLOAT_EQ(PostProcessing::PPSemantic03::Brightness(0.0f, 0.37f), 1.2f);
    // The expected wave is a sine of 30 times the second argument, 30 x 0.05 = 1.5. With a first
    // argument of 0, as above, the wave is absent and 1.2 remains.
    EXPECT_NEAR(PostProcessing::PPSemantic03::Brightness(1.0f, 0.05f), float(1.2 + 0.1 * std::sin(1.5)), 1e-6f);
    // Elapsed time over duration, held at 1: (11 - 10) / 2 = 0.5, while 15 would give 2.5. A
    // duration of 0 counts as finished instead of being divided by.
    const std::tuple<float, float, float, float> trickles[] = {
        {11.0f, 10.0f, 2.0f, 0.5f}, {12.0f, 10.0f, 2.0f, 1.0f}, {15.0f, 10.0f, 2.0f, 1.0f}, {10.0f, 10.0f, 0.0f, 1.0f}};
    for (const auto& [now, start, duration, progress] : trickles)
        EXPECT_FLOAT_EQ(PostProcessing::PPSemantic05::Progress(now, start, duration), progress) << now << " " << duration;
    EXPECT_EQ(s.noiseOffset.m_sName, StringA("noiseOffsetPP"));
    EXPECT_EQ(s.oldTvBrightness.m_sName, StringA("oldTvBrightnesPP"));
    EXPECT_EQ(s.trickleSpeed.m_sName, StringA("speedTricklePP"));
}
