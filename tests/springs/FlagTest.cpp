// Flags without a graphics device: the shared data a flag mesh gives, the
// manager that shares it, and a flag's heading, levels, phase and frames.
#include "springs/CFlagSharedAnimationData.h"
#include "springs/CFlagVQ.h"
#include "springs/CFlagVQManager.h"

#include "FlagMeshes.h"
#include "GameDataFolder.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

using flagtest::AddFlagAnimation;
using flagtest::MakeFlagMesh;

class WindyEnvironment : public IEnvironment {
public:
    // The wind is whatever a test last wrote to the field. It starts at zero, so a flag meets
    // still air unless its test sets it.
    float2 GetWind() const override { return wind; }
    float2 wind{};
};

// A level: its set, "level_hi" and "level_ani_autodir"; the speed factor 0.
CFlagSharedAnimationData::CFlagLevel Level(const char* pszSet, float fHigh, int nAutoDir = 0, float fLow = 0.0f)
{
    // Levels are written by hand here instead of being read from a description, so a field not set
    // below keeps the default of CFlagLevel.
    CFlagSharedAnimationData::CFlagLevel level;
    level.level_ani_float = pszSet;
    level.level_hi = fHigh;
    level.level_ani_autodir = nAutoDir;
    level.level_low = fLow;
    return level;
}

class FlagTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The frame values are global to the program, so they are saved before the first write and
        // put back in TearDown. Without that, a later test would find pEnvironment pointing at a
        // member of a fixture that is gone.
        m_saved = CurrentFrame();
        CurrentFrame().pRoot = nullptr;
        CurrentFrame().pEnvironment = &m_environment;
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fGameTime = 10.0f;
        CurrentFrame().fStep = 0.0f;
    }
    void TearDown() override { CurrentFrame() = m_saved; }

    // Shared data over an in-memory mesh with a five-frame set "wave".
    void MakeShared(std::initializer_list<CFlagSharedAnimationData::CFlagLevel> levels)
    {
        // The five keys lie 0.5 s apart, so the last is at 2.0 s and the set lasts 2 s at rate 1.
        // The frames use streams 0, 1, 0, 1, 0 in turn, and five frames leave four intervals, each
        // a quarter of the phase.
        XMesh mesh = MakeFlagMesh({"cloth", "wave_bs01", "wave_bs02"});
        AddFlagAnimation(mesh, "wave", {{"wave_bs01"}, {"wave_bs02"}, {"wave_bs01"}, {"wave_bs02"}, {"wave_bs01"}});
        ASSERT_TRUE(m_shared.LoadMesh(mesh));
        for (const auto& level : levels)
            m_shared.m_aLevels.Add(level);
    }
    // One update of the flag at a still parent, at the given time and step.
    void Step(CFlagVQ& flag, float fTime, float fStep, const float3& vcParent = {})
    {
        // Time and step are separate because a flag uses both: the tests below expect heading and
        // wind strength to follow the difference between game times, and the phase to follow
        // fStep. A call at an unchanged time with step 0 therefore lets a test see the effect of
        // the fields it has just set.
        CurrentFrame().fGameTime = fTime;
        CurrentFrame().fStep = fStep;
        flag.Update(float4x3(float3x3::Identity(), vcParent));
    }
    // A flag on the shared data without flutter.
    void Prepare(CFlagVQ& flag)
    {
        // The flag is given the address of the fixture's own record, so a test that edits m_shared
        // afterwards changes what its flags play. With the flutter rate at 0 the tests can expect
        // exact strengths and phases.
        flag.SetSharedData(&m_shared);
        flag.m_fFlutterRate = 0.0f;
    }

    testsupport::LogCapture m_log;
    FrameValues m_saved;
    WindyEnvironment m_environment;
    CFlagSharedAnimationData m_shared;
};

TEST_F(FlagTest, BlendShapeSubsetsAfterTheFirstBecomeStreamsAndKeysBecomeFrames)
{
    // Each subset's shift is its position in the list, so wave_bs01 moves by 1, rope by 2 and
    // wave_bs02 by 3. Leaving out rope makes wave_bs02 stream 1 but does not change its shift.
    XMesh mesh = MakeFlagMesh({"cloth_bs", "wave_bs01", "rope", "wave_bs02"});
    // The keys fall at 0, 0.5, 1.0 and 1.5 s. The last two name no shape and give no frame, yet
    // the time of the last one still sets the duration: 1.5 / 2 = 0.75 s.
    AddFlagAnimation(mesh, "flutter", {{"wave_bs01"}, {"wave_bs02", "wave_bs01"}, {}, {"rope"}}, 2.0f);
    AddFlagAnimation(mesh, "still", {{"rope"}, {}});
    // The target is in capitals while the subset is in small letters. The set is still made, so
    // shape names match without regard to case.
    AddFlagAnimation(mesh, "slow", {{"WAVE_BS02"}}, 0.0005f);
    // An animation with no keys at all must give no set, just like "still", whose keys name no
    // shape. That leaves "flutter" and "slow" as the two sets.
    mesh.m_aAnimations.AddNew()->m_sName = "posed";
    CFlagSharedAnimationData data;
    ASSERT_TRUE(data.LoadMesh(mesh));
    EXPECT_TRUE(data.HasMesh());
    // The first subset is the base whatever its name; "rope" is no shape.
    ASSERT_EQ(data.m_drawRecord.m_aBlendShapeStreams.GetSize(), 2u);
    EXPECT_EQ(data.m_drawRecord.m_aBlendShapeStreams[0].dwStride, 24u);
    EXPECT_EQ(data.m_drawRecord.m_nTriangleCount, 2);
    EXPECT_EQ(data.m_drawRecord.m_nVertexCount, 4);
    EXPECT_EQ(data.m_drawRecord.m_nPrimitiveKind, SceneObjectSubset::kTriangleList);
    // Sets only where keys name shapes; frames keep their shapes in order.
    ASSERT_EQ(data.m_aSets.size(), 2u);
    EXPECT_EQ(data.m_aSets[0].sName, "flutter");
    EXPECT_FLOAT_EQ(data.m_aSets[0].fDuration, 0.75f) << "last key 1.5 s over rate 2";
    ASSERT_EQ(data.m_aSets[0].aFrames.size(), 2u);
    EXPECT_EQ(data.m_aSets[0].aFrames[0], std::vector<uint32_t>{0});
    // The numbers index m_aBlendShapeStreams, not the mesh's subsets. The key listed wave_bs02
    // before wave_bs01, hence 1 before 0.
    EXPECT_EQ(data.m_aSets[0].aFrames[1], (std::vector<uint32_t>{1, 0}));
    EXPECT_FLOAT_EQ(data.m_aSets[1].fDuration, 0.0f) << "a rate of 0.001 or less gives no duration";
    EXPECT_EQ(data.FindSet("FLUTTER"), 0);
    EXPECT_EQ(data.FindSet("still"), -1);
    EXPECT_EQ(data.FindSet(""), -1);
    // The box holds the base and every shape's reach (shapes move 1 and 3 along z).
    EXPECT_FLOAT_EQ(data.m_meshBounds.m_vcMax.z, 3.0f);
    EXPECT_FLOAT_EQ(data.m_meshBounds.m_vcMin.y, -1.0f);
}

TEST_F(FlagTest, BrokenFlagMeshesAreRefusedAndLogged)
{
    struct Case {
        const char* pszWhat;
        XMesh mesh;
    };
    std::vector<Case> cases;
    cases.push_back({"no levels", XMesh()});
    cases.push_back({"an index past the vertices", MakeFlagMesh({"cloth", "wave_bs01"})});
    // Four vertices allow indices 0 to 3, so 4 is the smallest index out of range.
    cases.back().mesh.m_aLevels[0].m_aSubsets[0].m_aIndices[2] = 4;
    cases.push_back({"a short shape", MakeFlagMesh({"cloth", "wave_bs01"})});
    // Three records of 24 bytes make 72, while the four vertices of the base need 96. A shape must
    // cover every base vertex.
    cases.back().mesh.m_aLevels[0].m_aSubsets[1].m_aStreams[0].m_aData.SetSize(24 * 3);
    cases.push_back({"a shape without its stream", MakeFlagMesh({"cloth", "wave_bs01"})});
    // A shape's data is looked up by the name of its subset, so a stream with another name does
    // not count even when its bytes are complete.
    cases.back().mesh.m_aLevels[0].m_aSubsets[1].m_aStreams[0].m_sName = "other";
    cases.push_back({"more vertices than 16-bit indices reach", MakeFlagMesh({"cloth"}, 65540)});
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CFlagSharedAnimationData data;
        EXPECT_FALSE(data.LoadMesh(c.mesh));
        // A refused load must leave the record empty, not half filled: the later cases fail only
        // after a base subset with sound vertex data has been seen.
        EXPECT_FALSE(data.HasMesh());
        EXPECT_TRUE(data.m_drawRecord.m_aBlendShapeStreams.IsEmpty());
        EXPECT_TRUE(m_log.Contains("refused"));
    }
    // 65,536 vertices still fit.
    CFlagSharedAnimationData widest;
    // The highest index is then 65535, the largest a 16-bit index can hold. The refused mesh above
    // has 65540 vertices, since the helper builds quads of four.
    EXPECT_TRUE(widest.LoadMesh(MakeFlagMesh({"cloth"}, 65536)));
}

TEST_F(FlagTest, FieldsDeclaredShortAreReadShortAndTheRestIsZero)
{
    // The texture set declared as the position (two floats in the stride's
    // last 8 bytes), the real position moved to another usage index.
    XMesh mesh = MakeFlagMesh({"cloth", "wave_bs01"});
    ARRAY<VertexElement>& layout = mesh.m_aLevels[0].m_aSubsets[0].m_aStreams[0].m_aDeclaration;
    layout[0].UsageIndex = 0x51;
    // Only the usage changes; the element stays a Float2 at offset 24 of a 32-byte stride. Reading
    // three floats there would take 12 bytes and end at 36, which for the last vertex is past the
    // end of the stream. The missing z must come out as 0.
    layout[2].Usage = XVertexStream::Position;
    CFlagSharedAnimationData data;
    ASSERT_TRUE(data.LoadMesh(mesh));
    // Base corners (u, v, 0) and the shape one along z.
    EXPECT_EQ(data.m_meshBounds, AABB({0, 0, 0}, {1, 1, 1}));

    // The shipped flag mesh with the same two bytes changed, as a fuzz seed
    // (its first byte marks it as a whole file).
    const std::filesystem::path seedPath = std::filesystem::path(std::getenv("KORVANE_TEST_DATA")).parent_path() /
                                           "fuzz" / "flag_mesh.corpus" / "position_element_short.bin";
    // KORVANE_TEST_DATA has to be set for this test, because a path cannot be built from the null
    // that getenv returns otherwise. The fuzz folder is looked for beside the folder it names.
    std::ifstream in(seedPath, std::ios::binary);
    const std::vector<uint8_t> seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(seed.size(), 1u) << seedPath;
    const std::vector<uint8_t> file(seed.begin() + 1, seed.end());
    XMesh shipped;
    ASSERT_TRUE(shipped.LoadFromMemory(file.data(), file.size(), "flag.vq"));
    CFlagSharedAnimationData fromFile;
    EXPECT_TRUE(fromFile.LoadMesh(shipped));
}

TEST_F(FlagTest, FlagsOfOneDescriptionShareOneRecordLoadedOnce)
{
    testsupport::GameDataFolder data;
    data.Write("SPRINGS/FLAGVQ/flag.xml", "<?xml version=\"1.0\"?>\n<root><mesh>cloth.vq</mesh>"
                                          "<flag_level><level_ani_float>wave</level_ani_float>"
                                          "<level_hi val=\"2\"/></flag_level></root>");
    XMesh mesh = MakeFlagMesh({"cloth", "wave_bs01", "wave_bs02"});
    AddFlagAnimation(mesh, "wave", {{"wave_bs01"}, {"wave_bs02"}});
    ASSERT_TRUE(mesh.SaveToFile(data.DataPath("SPRINGS/FLAGVQ/cloth.vq")));
    RefPtr<CFlagVQManager> pManager(new CFlagVQManager());
    // Registration has to come before the flags load. At the end of this test a flag loaded after
    // Unregister gets no shared data.
    CFlagVQManager::Register(&m_environment, pManager.Get());
    // There is no mesh element, so both flags fall back to flag.xml and must end up with the same
    // record. The third flag names a description that was never written to the folder.
    const std::string sFlag = "<?xml version=\"1.0\"?>\n<root><texture>ensign.tga</texture></root>";
    CFlagVQ first, second, other;
    for (CFlagVQ* pFlag : {&first, &second}) {
        XmlDocument doc;
        doc.ParseText(sFlag.c_str());
        pFlag->LoadXml(doc);
    }
    XmlDocument doc;
    doc.ParseText("<?xml version=\"1.0\"?>\n<root><mesh>missing.xml</mesh></root>");
    other.LoadXml(doc);
    ASSERT_NE(first.GetSharedData(), nullptr);
    EXPECT_EQ(first.GetSharedData(), second.GetSharedData());
    EXPECT_EQ(first.mesh, "flag.xml") << "an empty name means the default description";
    EXPECT_TRUE(first.GetSharedData()->HasMesh());
    EXPECT_EQ(first.GetSharedData()->m_aLevels.GetSize(), 1u);
    EXPECT_EQ(first.GetSharedData()->m_aSets.size(), 1u);
    EXPECT_EQ(first.GetTexturePath().Right(17), "FLAGVQ/ensign.dds");
    EXPECT_EQ(first.texture, "ensign.tga") << "saved as it was read";
    // Written and read back, the description stays as it was: the name of
    // its texture, no quantum, nothing logged for a kind that never simulates.
    const std::string sSaved = first.SaveToString(EDAX_MODE_INLINE).c_str();
    EXPECT_NE(sSaved.find("<texture>ensign.tga</texture>"), std::string::npos);
    EXPECT_EQ(sSaved.find("time_quantum"), std::string::npos);
    CFlagVQ reread;
    XmlDocument savedDoc;
    savedDoc.ParseText(sSaved.c_str());
    reread.LoadXml(savedDoc);
    // Comparing the two saved texts covers every field that is written, including those not
    // checked one by one.
    EXPECT_EQ(std::string(reread.SaveToString(EDAX_MODE_INLINE).c_str()), sSaved);
    EXPECT_FALSE(m_log.Contains("quantum"));
    EXPECT_EQ(first.m_subset.m_sName, "FlagVQ");
    EXPECT_EQ(first.m_subset.m_aTextures.GetSize(), 1u) << "no texture source: one empty entry";
    // A failed load is kept all the same; the loaded one is not read again.
    ASSERT_NE(other.GetSharedData(), nullptr);
    EXPECT_FALSE(other.GetSharedData()->HasMesh());
    // One entry is flag.xml, shared by two flags, and the other is the failed missing.xml. Keeping
    // the failure gives later flags of that name an entry to find.
    EXPECT_EQ(pManager->GetEntryCount(), 2u);
    // The new file has no levels. If the manager read it again, the level count below would be 0
    // instead of 1.
    data.Write("SPRINGS/FLAGVQ/flag.xml", "<?xml version=\"1.0\"?>\n<root/>");
    EXPECT_EQ(pManager->GetSharedData("flag.xml"), first.GetSharedData());
    EXPECT_EQ(first.GetSharedData()->m_aLevels.GetSize(), 1u);
    // Another environment has its own manager; a gone one has none.
    CFlagVQManager::Unregister(&m_environment);
    EXPECT_EQ(CFlagVQManager::Find(&m_environment), nullptr);
    CFlagVQ orphan;
    XmlDocument again;
    again.ParseText(sFlag.c_str());
    orphan.LoadXml(again);
    EXPECT_EQ(orphan.GetSharedData(), nullptr);
}

TEST_F(FlagTest, FramesRunForwardOrBackThroughTheSet)
{
    MakeShared({Level("wave", 2.0f)});
    CFlagVQ flag;
    Prepare(flag);
    Step(flag, 10.0f, 0.0f);
    EXPECT_EQ(flag.m_nCurrentLevel, 0);
    ASSERT_EQ(flag.GetActiveAnimations().size(), 1u);
    // With five frames the place is phase times 4: 0.6 gives 2.4, so frames 2 and 3 going forward.
    // Going back it is 4 - 2.4 = 1.6, so the flag passes from frame 2 to 1. Phase 1 starts again
    // at frame 0 and a negative phase counts as 0. The expected weight depends on the direction
    // alone, 0 forward and 1 back.
    const struct {
        float fPhase;
        int32_t nDirection;
        int32_t i, j;
        float fWeight;
    } cases[] = {{0.6f, 1, 2, 3, 0.0f}, {0.6f, -1, 2, 1, 1.0f}, {1.0f, 1, 0, 1, 0.0f}, {0.0f, -1, 4, 3, 1.0f},
                 {-0.5f, 1, 0, 1, 0.0f}, {0.99f, 1, 3, 4, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fPhase << " " << c.nDirection);
        flag.m_fPhase = c.fPhase;
        flag.m_nDirection = c.nDirection;
        Step(flag, 10.0f, 0.0f);
        const FlagAnimationState& state = flag.GetActiveAnimations().front();
        EXPECT_EQ(state.nFrameI, c.i);
        EXPECT_EQ(state.nFrameJ, c.j);
        EXPECT_FLOAT_EQ(state.fWeight, c.fWeight);
    }
}

TEST_F(FlagTest, StrengthPicksTheLevelAndIsClampedToTheLevels)
{
    MakeShared({Level("wave", 0.0f, 0, 0.5f), Level("wave", 2.0f), Level("wave", 5.0f)});
    // The target is the last level whose level_hi lies below the strength, and an equal value is
    // not enough: 2.0 stays at level 0 although level 1 starts at 2.0. The clamp runs from the
    // first level's level_low, 0.5, to the last level's level_hi, 5.0, so 0.2 becomes 0.5 and 6.0
    // becomes 5.0.
    const struct {
        float fStrength;
        int32_t nLevel;
        float fClamped;
    } cases[] = {{3.0f, 1, 3.0f}, {6.0f, 2, 5.0f}, {0.2f, 0, 0.5f}, {2.0f, 0, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fStrength);
        CFlagVQ flag;
        Prepare(flag);
        Step(flag, 10.0f, 0.0f);
        // Two completed cycles: room for two level changes.
        for (int i = 0; i < 2; ++i) {
            // The strength is set before each update because the update clamps it. For 6.0 the
            // clamped 5.0 would no longer exceed the top level's 5.0.
            flag.m_fWindStrength = c.fStrength;
            flag.m_fPhase = 1.5f;
            Step(flag, 10.0f, 0.0f);
        }
        EXPECT_EQ(flag.m_nCurrentLevel, c.nLevel);
        EXPECT_FLOAT_EQ(flag.m_fWindStrength, c.fClamped);
    }
}

TEST_F(FlagTest, LevelsChangeOncePerCycleSkippingPlainLevels)
{
    // Levels of autodir 0 are passed over on the way to a far target.
    MakeShared({Level("wave", 0.5f), Level("wave", 1.0f), Level("wave", 2.0f), Level("wave", 3.0f)});
    CFlagVQ flag;
    Prepare(flag);
    Step(flag, 10.0f, 0.0f);
    ASSERT_EQ(flag.m_nCurrentLevel, 0);
    // Strength 10 lies above all four levels, so the target is level 3. A phase of 1.5 marks a
    // finished cycle, which is what allows a change.
    flag.m_fWindStrength = 10.0f;
    flag.m_fPhase = 1.5f;
    Step(flag, 10.0f, 0.0f);
    EXPECT_EQ(flag.m_nCurrentLevel, 2) << "0 -> 2 in one change";
    EXPECT_EQ(flag.m_fPhase, 0.0f) << "a change starts the cycle again";
    // The last update clamped the strength to 3.0, which does not exceed the top level's 3.0.
    // Setting it to 10 again keeps level 3 the target, so the level stays at 2 only because the
    // cycle is not over.
    flag.m_fWindStrength = 10.0f;
    Step(flag, 10.0f, 0.0f);
    EXPECT_EQ(flag.m_nCurrentLevel, 2) << "no second change within the cycle";
    flag.m_fWindStrength = 10.0f;
    flag.m_fPhase = 1.2f;
    Step(flag, 10.0f, 0.0f);
    EXPECT_EQ(flag.m_nCurrentLevel, 3);

    // Entering an autodir level from below plays it backwards.
    CFlagSharedAnimationData::CFlagLevel& top = m_shared.m_aLevels[3];
    // This edits the shared record in place, so a new flag is used to climb from level 0 again.
    // Its first cycle takes it to level 2 and its second to level 3.
    top.level_ani_autodir = 1;
    CFlagVQ climber;
    Prepare(climber);
    Step(climber, 10.0f, 0.0f);
    for (int i = 0; i < 2; ++i) {
        climber.m_fWindStrength = 10.0f;
        climber.m_fPhase = 1.5f;
        Step(climber, 10.0f, 0.0f);
    }
    EXPECT_EQ(climber.m_nCurrentLevel, 3);
    EXPECT_EQ(climber.m_nDirection, -1);
}

TEST_F(FlagTest, UnderWaterTheFlagTurnsAtItsRateAndPlaysFaster)
{
    // The top level of 2000 keeps the clamp clear of the strength's goal of 1000 under water.
    MakeShared({Level("wave", 0.0f, 0, 0.5f), Level("wave", 2000.0f)});
    // With no duration in the set, the expected phase is simply a fixed rate times fStep: 2.5 *
    // 0.04 = 0.1 under water and 1.5 * 0.04 = 0.06 above it.
    m_shared.m_aSets[0].fDuration = 0.0f;
    CFlagVQ flag;
    Prepare(flag);
    const float3 below{0.0f, -5.0f, 0.0f};
    Step(flag, 10.0f, 0.0f, below);
    flag.m_fYaw = 3.0f;
    flag.m_fPhase = 0.0f;
    // The strength is read after the first update, so the test checks only the gain of the next
    // one: 0.1 s at 2 per second is 0.2.
    const float fStrength = flag.m_fWindStrength;
    // The clock moves 0.1 s but the step is 0.04 s, so a value that followed the wrong one would
    // miss its expectation.
    Step(flag, 10.1f, 0.04f, below);
    EXPECT_NEAR(flag.m_fYaw, 3.0f - 1.5f * 0.1f, 1e-5f) << "toward 0 at 1.5 rad/s";
    EXPECT_NEAR(flag.m_fWindStrength, fStrength + 2.0f * 0.1f, 1e-4f) << "toward 1000 at 2 per second";
    EXPECT_NEAR(flag.m_fPhase, 2.5f * 0.04f, 1e-6f);

    // Above the water the same flag plays at 1.5 and heads into the wind.
    CFlagVQ dry;
    Prepare(dry);
    m_environment.wind = float2{0.0f, 3.0f};
    Step(dry, 10.0f, 0.0f);
    dry.m_fPhase = 0.0f;
    // Only 0.01 s passes on the clock, yet the yaw is expected at -0.075, which is 1.5 rad/s over
    // 0.05 s. The phase still follows fStep.
    Step(dry, 10.01f, 0.04f);
    EXPECT_NEAR(dry.m_fPhase, 1.5f * 0.04f, 1e-6f);
    EXPECT_NEAR(dry.m_fYaw, -1.5f * 0.05f, 1e-5f) << "the first heading step covers 0.05 s toward -pi/2";
}

TEST_F(FlagTest, TheFirstUpdateScalesAndGuardsTheClockAndTheLevels)
{
    CFlagVQ flag;
    XmlDocument doc;
    // A size_x of 8 gives the factor 2, which also doubles the translation. The much larger size_y
    // is there to show that it does not enter the rows checked below.
    doc.ParseText("<?xml version=\"1.0\"?>\n<root><size_x val=\"8\"/><size_y val=\"100\"/></root>");
    flag.LoadXml(doc);
    flag.SetLocalMatrix(float4x3(float3x3::Identity(), float3{1.0f, 2.0f, 3.0f}));
    Step(flag, 10.0f, 0.0f);
    EXPECT_EQ(flag.GetLocalMatrix().Row(0), (float3{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(flag.GetLocalMatrix().Row(2), (float3{0.0f, 0.0f, 2.0f}));
    EXPECT_EQ(flag.GetLocalMatrix().Translation(), (float3{2.0f, 4.0f, 6.0f}));
    Step(flag, 10.0f, 0.0f);
    EXPECT_EQ(flag.GetLocalMatrix().Translation(), (float3{2.0f, 4.0f, 6.0f})) << "once only";
    EXPECT_EQ(flag.GetEditorCaption(), " [FlagVQ]");

    // Without levels the flag plays nothing; without a mesh it draws nothing.
    CFlagSharedAnimationData empty;
    CFlagVQ bare;
    bare.SetSharedData(&empty);
    for (int i = 0; i < 3; ++i)
        Step(bare, 10.0f + float(i), 0.1f);
    EXPECT_EQ(bare.m_nCurrentLevel, -1);
    EXPECT_TRUE(bare.GetActiveAnimations().empty());

    // An endless or huge phase is taken whole at once.
    MakeShared({Level("wave", 2.0f)});
    CFlagVQ spun;
    Prepare(spun);
    Step(spun, 10.0f, 0.0f);
    // An fAfter of -1 means that only the range is checked. At 1.0e30 a float cannot show a change
    // of 1, so taking off one cycle at a time would never end; the whole part has to go in one
    // operation. For 3.25 that leaves 0.25.
    const struct {
        float fPhase;
        float fAfter;
    } cases[] = {{std::numeric_limits<float>::infinity(), 0.0f}, {std::nanf(""), 0.0f}, {3.25f, 0.25f},
                 {1.0e30f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPhase);
        // The same flag runs through all the cases, so the cycle count is compared with its value
        // just before the update, not with a fixed number.
        const int32_t nCycle = spun.m_nCycle;
        spun.m_fPhase = c.fPhase;
        Step(spun, 10.0f, 0.0f);
        if (c.fAfter >= 0.0f)
            EXPECT_FLOAT_EQ(spun.m_fPhase, c.fAfter);
        EXPECT_TRUE(spun.m_fPhase >= 0.0f && spun.m_fPhase <= 1.0f);
        if (std::isfinite(c.fPhase))
            EXPECT_GT(spun.m_nCycle, nCycle);
    }
}

} // namespace
