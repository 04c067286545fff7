/*
 * Drives the particle system against effect and scheme XML written into a test data folder, from
 * name lookup and weighted picks to batch slots, instance lifetime and camera queueing. The system
 * under test builds scripted managers, so a test sets a batch's live count by hand and the next
 * PostStep treats the batch as running or ended. Tests of streams create an emitter, reach its
 * stream through the binding, add batches and step. Frame time and origin are global state, so the
 * fixture sets them before loading and unbinds the frame afterwards.
 */
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"
#include "world/CRootObject.h"

#include "platform/os/Random.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Mask 17 is 0x11, which is why the camera test sees passes 0x1 and 0x10 accepted and 0x2 refused.
// The layers of one effect are identical.
std::string EffectText(float fFarDistance = 0.0f, int nLayers = 1, int nType = 1)
{
    std::string s = "<root><period_time val=\"1\"/><periods val=\"1\"/>";
    for (int i = 0; i < nLayers; ++i)
        s += "<particle><type val=\"" + std::to_string(nType) + "\"/><camera_mask val=\"17\"/><far_distance val=\"" +
             std::to_string(fFarDistance) + "\"/><max_container_size val=\"2\"/></particle>";
    return s + "</root>";
}

// IsSphereVisibleRelative ignores the sphere and answers 0 for visible and -1 for hidden, so
// culling follows bVisible wherever a batch's box lies.
struct PassCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return dwPasses; }
    int32_t IsSphereVisibleRelative(const float3&, float) const override { return bVisible ? 0 : -1; }
    bool IsUnderWater() const override { return bUnderWater; }
    uint32_t dwPasses = 1;
    bool bVisible = true;
    bool bUnderWater = false;
};

// The batches these tests script hold no particles: their live counts are
// the tests' own.
class ScriptedManager : public CParticleManager {
public:
    using CParticleManager::CParticleManager;
    // True keeps the batch and false ends it, so a batch runs on until a test writes 0 to nLive.
    bool UpdateBatch(ParticleStream&, ParticleBatch& batch, const ParticleFrame&) override { return batch.nLive > 0; }
};

class ScriptedSystem : public ParticleSystem {
protected:
    std::unique_ptr<CParticleManager> MakeManager(int32_t nKind) override
    {
        return std::make_unique<ScriptedManager>(this, nKind, nullptr, false);
    }
};

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::Random::Seed(11);
        CurrentFrame().Unbind();
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
        m_data.Write("PARTICLES/gamma.xml", EffectText());
        m_data.Write("PARTICLES/alpha.xml", EffectText(0.0f, 2));
        m_data.Write("PARTICLES/Beta.xml", EffectText());
        m_data.Write("PARTICLES/SPLASH.XML", EffectText());
        m_data.Write("PARTICLES/notes.txt", "not an effect");
        // Mix has weights adding up to 1 and half only to 0.5; empty has no entries, and the last
        // scheme lacks both its name and its entry's probability.
        m_data.Write("PARTICLES/SCHEMES/test.xml",
                     "<root><redirect><effect>Mix</effect><emitter><name>alpha</name><probability val=\"0.3\"/>"
                     "</emitter><emitter><name>beta</name><probability val=\"0.7\"/></emitter></redirect>"
                     "<redirect><effect>half</effect><emitter><name>beta</name><probability val=\"0.25\"/>"
                     "</emitter><emitter><name>gamma</name><probability val=\"0.25\"/></emitter></redirect>"
                     "<redirect><effect>empty</effect></redirect><redirect><emitter><name>beta</name>"
                     "</emitter></redirect></root>");
        m_system.Load();
        m_system.LoadSchemes("test");
    }
    void TearDown() override { CurrentFrame().Unbind(); }

    // A stream's batch with live particles in a box.
    static ParticleBatch& AddBatch(ParticleStream& stream, const float3& vcMin, const float3& vcMax, int nLive = 1)
    {
        ParticleBatch& batch = stream.AllocateBatch();
        batch.nLive = nLive;
        batch.box = AABB{vcMin, vcMax};
        return batch;
    }

    // Members are destroyed in reverse order, so the system goes before the data folder it loaded
    // from.
    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    ScriptedSystem m_system;
    ParticleSystem::CameraList m_cameras;
};

} // namespace

TEST_F(ParticleSystemTest, LoadsEveryFileUnderItsLowerCaseNameSortedByBytes)
{
    EXPECT_STREQ(m_system.GetEffectNamesJoined().c_str(), "alpha;beta;gamma;splash");
    std::vector<StringA> names;
    m_system.GetEffectNames(names);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(m_system.GetEffects().front().particles.GetSize(), 2u);
    EXPECT_EQ(m_system.FindEffect("SPLASH"), &m_system.GetEffects().back());
    ASSERT_EQ(m_system.GetSchemes().GetSize(), 4u);
    EXPECT_STREQ(m_system.GetSchemes().GetTail()->value.sName.c_str(), "");
    EXPECT_EQ(m_system.GetSchemes().GetTail()->value.lstEntries.GetHead()->value.fWeight, 0.0f);
}

TEST_F(ParticleSystemTest, SchemesPickTheirEntriesByWeight)
{
    // For half, beta and gamma take 0.25 each. The remaining 0.5 matches no entry and falls to the
    // first effect, so alpha is expected at 0.5 although the scheme does not name it.
    struct Case {
        const char* scheme;
        const char* counted;
        double share;
    } cases[] = {{"mix", "alpha", 0.3}, {"MIX", "beta", 0.7}, {"half", "beta", 0.25}, {"half", "alpha", 0.5}};
    for (const Case& c : cases) {
        int n = 0;
        for (int i = 0; i < 10000; ++i)
            n += m_system.FindEffect(c.scheme)->name == c.counted;
        // The standard deviation of a 0.5 share over 10000 picks is sqrt(0.25 / 10000) = 0.005, so
        // 0.01 leaves two deviations.
        EXPECT_NEAR(n / 10000.0, c.share, 0.01) << c.scheme << " " << c.counted;
    }
    // A scheme without entries names itself: unknown, it falls to the first effect.
    EXPECT_STREQ(m_system.FindEffect("empty")->name.c_str(), "alpha");
}

// Weights that add up to 1 leave at most a rounding remainder: the last entry
// takes it; weights that add up to less fall through.
TEST_F(ParticleSystemTest, ARoundingRemainderTakesTheLastEntry)
{
    EffectScheme tenths;
    for (int i = 0; i < 10; ++i)
        tenths.lstEntries.AddTail(EffectScheme::Entry{StringA().Format("e%d", i), 0.1f});
    EffectScheme halves;
    halves.lstEntries.AddTail(EffectScheme::Entry{StringA("a"), 0.25f});
    halves.lstEntries.AddTail(EffectScheme::Entry{StringA("b"), 0.25f});
    // An entry's upper bound belongs to it: in halves 0.5 still picks b, while 0.51 is past the
    // total and picks nothing. In tenths 0.95 lies beyond the ninth entry's bound of 0.9, which
    // leaves e9.
    struct Case {
        const EffectScheme* scheme;
        float r;
        const char* expected;
    } cases[] = {{&tenths, 1.0f, "e9"}, {&tenths, 0.05f, "e0"}, {&tenths, 0.95f, "e9"},
                 {&halves, 0.5f, "b"},  {&halves, 0.51f, ""},   {&halves, 1.0f, ""}};
    for (const Case& c : cases) {
        const EffectScheme::Entry* pEntry = ParticleSystem::PickSchemeEntry(*c.scheme, c.r);
        EXPECT_STREQ(pEntry ? pEntry->sEffectName.c_str() : "", c.expected) << c.r;
    }
}

TEST_F(ParticleSystemTest, UnknownNamesLoadTheirFileOrFallToTheFirstEffect)
{
    // Written after SetUp loaded the folder, so the lookup itself has to read the file.
    m_data.Write("PARTICLES/delta.xml", EffectText(55.0f));
    const ParticleEffectDesc* pDelta = m_system.FindEffect("delta");
    ASSERT_NE(pDelta, nullptr);
    EXPECT_STREQ(pDelta->name.c_str(), "delta");
    EXPECT_EQ(pDelta, &m_system.GetEffects().back());
    EXPECT_FLOAT_EQ(pDelta->GetFarDistance(), 55.0f);
    EXPECT_STREQ(m_system.FindEffect("nowhere")->name.c_str(), "alpha");
    // Reloading keeps the entry in place.
    m_data.Write("PARTICLES/delta.xml", EffectText(77.0f));
    EXPECT_TRUE(m_system.LoadEffect("DELTA"));
    // Instances point at their effect, so a reload must refill the same object. The count of 5 is
    // the four loaded effects plus delta; the failed lookup of nowhere added none.
    EXPECT_EQ(m_system.FindEffect("delta"), pDelta);
    EXPECT_EQ(m_system.GetEffects().size(), 5u);
    EXPECT_FALSE(m_system.LoadEffect("nowhere"));

    // Without a first effect to fall back on, lookup and creation both return null, which callers
    // must check.
    ParticleSystem empty;
    EXPECT_EQ(empty.FindEffect("nowhere"), nullptr);
    EXPECT_EQ(empty.CreateEmitterByName("nowhere", nullptr, 0), nullptr);
}

TEST_F(ParticleSystemTest, SavedEffectsReadBackEqual)
{
    const ParticleEffectDesc* pAlpha = m_system.FindEffect("alpha");
    ASSERT_TRUE(m_system.SaveEffect("alpha"));
    ParticleSystem again;
    again.Load();
    ASSERT_NE(again.FindEffect("alpha"), nullptr);
    EXPECT_EQ(again.FindEffect("alpha")->particles.GetSize(), pAlpha->particles.GetSize());
    EXPECT_FALSE(m_system.SaveEffect("nowhere"));
}

TEST_F(ParticleSystemTest, EmittersGetTheirOwnInstanceWithOneStreamPerLayer)
{
    CRootObject* pRoot = new CRootObject();
    const ParticleEffectDesc* pAlpha = m_system.FindEffect("alpha");
    // kPrivateCopy alone changes nothing: while m_bPrivateCopies is false the instance uses the
    // shared pAlpha.
    std::unique_ptr<CParticleEmitter> pEmitter(m_system.CreateEmitter(pRoot, pAlpha, ParticleSystem::kPrivateCopy));
    ASSERT_NE(pEmitter, nullptr);
    ParticleEffectInstance* pInstance = pEmitter->GetBinding();
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->m_pEffect, pAlpha);
    EXPECT_EQ(pInstance->m_pRoot, pRoot);
    EXPECT_EQ(pInstance->m_bAlive, 1u);
    ASSERT_EQ(pInstance->m_streams.GetSize(), 2u);
    EXPECT_EQ(pInstance->m_streams.GetHead()->value.pManager, m_system.GetManager(ParticleDesc::BILLBOARD));
    EXPECT_GE(pInstance->m_streams.GetHead()->value.batches.GetCapacity(), ParticleStream::kInitialSlots);

    m_system.m_bPrivateCopies = true;
    std::unique_ptr<CParticleEmitter> pCopy(m_system.CreateEmitter(pRoot, pAlpha, ParticleSystem::kPrivateCopy));
    EXPECT_NE(pCopy->GetBinding()->m_pEffect, pAlpha);
    EXPECT_EQ(pCopy->GetBinding()->m_bPrivateCopy, 1u);
    EXPECT_EQ(pCopy->GetBinding()->m_pEffect->particles.GetSize(), 2u);
    EXPECT_EQ(m_system.GetInstances().GetSize(), 2u);

    // Releasing the effect's instances cuts their emitters loose.
    m_system.ReleaseEffectInstances(pAlpha);
    // pCopy's instance goes too although its m_pEffect is another object, so a private copy still
    // counts as an instance of the effect it came from.
    EXPECT_EQ(m_system.GetInstances().GetSize(), 0u);
    EXPECT_EQ(pEmitter->GetBinding(), nullptr);
    EXPECT_EQ(pCopy->GetBinding(), nullptr);
    // An emitter that lost its instance may still be started and updated; the check is that both
    // calls return with no binding to work on.
    pEmitter->Start(0.0f, 1, false);
    CurrentFrame().fGameTime = 2.0f;
    pEmitter->Update(float4x3::Identity());
    pRoot->Release();
}

TEST_F(ParticleSystemTest, BatchSlotsAreReusedRoundRobin)
{
    ParticleStream stream;
    ParticleBatch* p0 = &stream.AllocateBatch();
    stream.AllocateBatch();
    EXPECT_EQ(stream.batches.GetSize(), 2u);
    // The position is stored unwrapped; the next call reduces it by the slot count, here 2 % 2 =
    // 0.
    EXPECT_EQ(stream.dwNextSlot, 2u);
    // The slot at the round-robin place (0) is in use: a third is appended.
    stream.AllocateBatch();
    EXPECT_EQ(stream.batches.GetSize(), 3u);
    stream.batches[0].dwInUse = 0;
    // 3 % 3 = 0 leads to the slot just freed, so it is reused without growing the array and the
    // position becomes 1.
    stream.dwNextSlot = 3;
    ParticleBatch& reused = stream.AllocateBatch();
    EXPECT_EQ(&reused, &stream.batches[0]);
    EXPECT_EQ(stream.dwNextSlot, 1u);
    (void)p0;
    stream.batches[2].dwInUse = 0;
    stream.batches[1].dwInUse = 0;
    // Slots 1 and 2 are free and slot 0 is in use again, so trimming cuts the tail back to one
    // slot.
    stream.TrimSlots();
    EXPECT_EQ(stream.batches.GetSize(), 1u);
}

TEST_F(ParticleSystemTest, AnInstanceDiesOnePostStepAfterItsEnd)
{
    CParticleEmitter* pEmitter = m_system.CreateEmitter(nullptr, m_system.FindEffect("beta"), 0);
    ParticleStream& stream = pEmitter->GetBinding()->m_streams.GetHead()->value;
    ParticleBatch& batch = AddBatch(stream, float3{0, 0, 0}, float3{1, 1, 1});
    // The flag marks the batch as counted in its layer's live_batches. Setting it needs the
    // matching increment, or the decrement at the batch's end would take the counter to -1 instead
    // of 0.
    batch.bHoldsReference = 1;
    stream.pDesc->live_batches.Increment();
    delete pEmitter;
    m_system.PostStep(m_cameras);
    EXPECT_EQ(m_system.GetInstances().GetSize(), 1u);
    EXPECT_EQ(m_system.GetDyingCount(), 0u);
    stream.batches[0].nLive = 0;
    m_system.PostStep(m_cameras);
    EXPECT_EQ(m_system.GetDyingCount(), 1u);
    EXPECT_EQ(m_system.GetInstances().GetSize(), 1u);
    // The stream may still be read because a dying instance stays in the list; the next PostStep
    // destroys it, and the references taken above end with it.
    EXPECT_EQ(stream.pDesc->live_batches.Get(), 0);
    m_system.PostStep(m_cameras);
    EXPECT_EQ(m_system.GetDyingCount(), 0u);
    EXPECT_EQ(m_system.GetInstances().GetSize(), 0u);
}

TEST_F(ParticleSystemTest, SpreadStreamsSplitAndTheSplitGoesWhenEmpty)
{
    std::unique_ptr<CParticleEmitter> pEmitter(m_system.CreateEmitter(nullptr, m_system.FindEffect("beta"), 0));
    ParticleEffectInstance& instance = *pEmitter->GetBinding();
    ParticleStream& stream = instance.m_streams.GetHead()->value;
    // The cast writes to the descriptor that beta's instances share. It stays within this test, as
    // the fixture builds a new system for each one.
    const_cast<ParticleDesc*>(stream.pDesc)->mesh_radius = 1.0f;
    // 4 x size 1 x factor 2 = 8: a spread of 5 stays together, 30 splits.
    AddBatch(stream, float3{0, 0, 0}, float3{1, 1, 1});
    AddBatch(stream, float3{3, 0, 0}, float3{4, 1, 1});
    m_system.PostStep(m_cameras);
    EXPECT_EQ(instance.m_streams.GetSize(), 1u);
    AddBatch(stream, float3{28, 0, 0}, float3{29, 1, 1});
    m_system.PostStep(m_cameras);
    ASSERT_EQ(instance.m_streams.GetSize(), 2u);
    ParticleStream& split = instance.m_streams.GetTail()->value;
    EXPECT_EQ(split.pDesc, stream.pDesc);
    ASSERT_EQ(split.batches.GetSize(), 1u);
    EXPECT_EQ(split.batches[0].box.m_vcMin.x, 28.0f);
    // The batch that moved out may leave a free slot behind, so slots in use are counted instead
    // of the array's size.
    int nInUse = 0;
    for (const ParticleBatch& b : stream.batches)
        nInUse += b.dwInUse != 0;
    EXPECT_EQ(nInUse, 2);
    // Every batch is updated once: the split one ends and its stream goes.
    split.batches[0].nLive = 0;
    m_system.PostStep(m_cameras);
    m_system.PostStep(m_cameras);
    EXPECT_EQ(instance.m_streams.GetSize(), 1u);
}

TEST_F(ParticleSystemTest, RestartAllReArmsEveryBatchAndAllowsEmission)
{
    std::unique_ptr<CParticleEmitter> pEmitter(m_system.CreateEmitter(nullptr, m_system.FindEffect("alpha"), 0));
    for (ParticleStream& stream : pEmitter->GetBinding()->m_streams) {
        ParticleBatch& batch = AddBatch(stream, float3{}, float3{1, 1, 1});
        batch.fRestartTime = 9.0f;
    }
    m_system.SetStartTime(12.0f);
    m_system.RestartAll();
    // RestartAll clears the start time set just before, so a new one has to be set after it.
    EXPECT_EQ(m_system.GetStartTime(), 0.0f);
    for (ParticleStream& stream : pEmitter->GetBinding()->m_streams) {
        EXPECT_EQ(stream.batches[0].bRestart, 1u);
        EXPECT_EQ(stream.batches[0].fRestartTime, 0.0f);
    }
}

TEST_F(ParticleSystemTest, CamerasTakeTheStreamsTheirPassesMaySee)
{
    // Pass 0x10 refuses an UNDER_WATER layer and a box below y = 0; pass 0x1 takes both. A
    // WATER_DEPENDENT layer is drawn when its UNDER_WATER bit agrees with the camera's state, so a
    // submerged camera skips it without the bit and takes it with the bit.
    struct Case {
        uint32_t passes;
        bool visible;
        bool cameraUnderWater;
        uint32_t layerBits;
        float height;
        bool drawn;
    } cases[] = {
        {0x1, true, false, 0, 5.0f, true},
        {0x1, false, false, 0, 5.0f, false},
        {0x2, true, false, 0, 5.0f, false},  // the layer's mask is 0x11
        {0x10, true, false, 0, 5.0f, true},
        {0x10, true, false, 0, -5.0f, false},
        {0x10, true, false, ParticleDesc::UNDER_WATER, 5.0f, false},
        {0x1, true, false, ParticleDesc::WATER_DEPENDENT, 5.0f, true},
        {0x1, true, true, ParticleDesc::WATER_DEPENDENT, 5.0f, false},
        {0x1, true, true, ParticleDesc::WATER_DEPENDENT | ParticleDesc::UNDER_WATER, 5.0f, true},
        {0x1, true, false, ParticleDesc::UNDER_WATER, -5.0f, true},
    };
    PassCamera camera;
    m_cameras.AddTail(&camera);
    for (const Case& c : cases) {
        std::unique_ptr<CParticleEmitter> pEmitter(m_system.CreateEmitter(nullptr, m_system.FindEffect("beta"), 0));
        ParticleStream& stream = pEmitter->GetBinding()->m_streams.GetHead()->value;
        const_cast<ParticleDesc*>(stream.pDesc)->behaviour = ParticleDesc::ENABLED | c.layerBits;
        // The box is centred on c.height: for 5 it runs from 4 to 6, and the sort origin is
        // expected at 5.
        AddBatch(stream, float3{0, c.height - 1.0f, 0}, float3{1, c.height + 1.0f, 1});
        camera.dwPasses = c.passes;
        camera.bVisible = c.visible;
        camera.bUnderWater = c.cameraUnderWater;
        m_system.PostStep(m_cameras);
        CParticleManager* pManager = m_system.GetManager(ParticleDesc::BILLBOARD);
        EXPECT_EQ(stream.dwCameraMask != 0, c.drawn) << c.passes << " " << c.layerBits << " " << c.height;
        EXPECT_EQ(pManager->GetQueuedStreams().GetSize() == 1, c.drawn);
        EXPECT_EQ(pManager->GetFrameMask(), c.drawn ? c.passes : 0u);
        if (c.drawn)
            EXPECT_FLOAT_EQ(stream.vcSortOrigin.y, c.height);
        // Ends the batch, drops the emitter and runs the two post-steps an instance needs to die
        // and be removed; a leftover stream could be queued with the next row's.
        stream.batches[0].nLive = 0;
        pEmitter.reset();
        m_system.PostStep(m_cameras);
        m_system.PostStep(m_cameras);
    }
}
