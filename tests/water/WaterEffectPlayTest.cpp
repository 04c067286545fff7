/*
 * Drives water effects from their XML descriptions to what they cause on screen. The fixture
 * writes small effect files and a scheme into a temporary game-data folder, lets a real water
 * object load them in Init, and replaces the particle system with a recorder. The tests then play
 * effects by name and set the game time by hand. Update starts the emitters that have come due,
 * while AddToRenderCycle with its last argument true queues decals, sends the frame and end
 * signals and removes finished effects. Files have to be written before Init, and signals
 * connected before the first render pass.
 */
#include "config/FrameValues.h"
#include "platform/os/Random.h"
#include "water/WaterObject.h"
#include "world/CAbstract3DObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The inner name differs from the file name (splashA.xml holds "A"), so the library test can tell
// which of the two an effect is listed under. The z scale of 9 differs from x, so a played scale
// of (2, 5, 2) proves that z is not taken from the file.
std::string Effect(const std::string& sName, float fDuration, const std::string& sParts)
{
    return "<root><scale><x val=\"2\"/><y val=\"5\"/><z val=\"9\"/></scale><name>" + sName +
           "</name><duration val=\"" + std::to_string(fDuration) + "\"/>" + sParts + "</root>";
}

// The start is a fraction of the effect's duration, not seconds: 0.5 in a 4 s effect played at
// 10.0 comes due at 12.0.
std::string Emit(float fStart, const char* pszName)
{
    return "<emitters><int_start_time val=\"" + std::to_string(fStart) + "\"/><emitter_name>" + pszName +
           "</emitter_name></emitters>";
}

// A water object started on a game-data folder of test effects; the game
// time is the test's.
class WaterEffectPlayTest : public watertest::WaterDataFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it creates the folder that WriteData fills and clears the current
        // water object, which would undo the SetCurrent below.
        WaterDataFixture::SetUp();
        CurrentFrame().fGameTime = 10.0f;
        WriteData("ENVIRONMENTS/SEA/EFFECTS/splashA.xml", Effect("A", 4, Emit(0.5f, "spray") + Emit(0.0f, "start")));
        // The upper-case extension must be found as well; the library test expects splashB among
        // the loaded names.
        WriteData("ENVIRONMENTS/SEA/EFFECTS/splashB.XML", Effect("B", 4, ""));
        WriteData("ENVIRONMENTS/SEA/EFFECTS/instant.xml", Effect("instant", 0, Emit(0.5f, "spray") + Emit(0.0f, "start")));
        // The root element is never closed, so this file fails to load and must leave a log line
        // instead of a library entry.
        WriteData("ENVIRONMENTS/SEA/EFFECTS/broken.xml", "<root><duration val=\"1\"/>");
        // Unlike an emitter's, a decal's start and duration are in seconds: 1 and 2 give the
        // window from 11.0 up to 13.0 for an effect played at 10.0.
        WriteData("ENVIRONMENTS/SEA/EFFECTS/decal.xml",
                  Effect("decal", 10,
                         "<projz><int_start_time val=\"1\"/><int_duration val=\"2\"/><size><mod_x><node><t "
                         "val=\"0\"/><v val=\"3\"/></node></mod_x><mod_y><node><t val=\"0\"/><v "
                         "val=\"4\"/></node></mod_y></size></projz>"));
        // Three kinds of redirect: "mix" with weights 1 and 3, "zero" whose entries carry no
        // probability, and "decal" with no entries, which shares its name with a real effect.
        WriteData("ENVIRONMENTS/SEA/EFFECTS/SCHEMES/test.xml",
                  "<root><redirect><name>mix</name><effect><name>splashA</name><probability val=\"1\"/></effect>"
                  "<effect><name>splashB</name><probability val=\"3\"/></effect></redirect>"
                  "<redirect><name>zero</name><effect><name>splashB</name></effect><effect><name>splashA</name>"
                  "</effect></redirect><redirect><name>decal</name></redirect></root>");
        m_water.m_sEffectScheme = "test";
        CWaterObject::SetCurrent(&m_water);
        WorldParticles::Set(&m_particles);
        m_pRoot = new CRootObject();
        CurrentFrame().pRoot = m_pRoot;
        ASSERT_TRUE(m_water.Init());
    }
    void TearDown() override
    {
        WorldParticles::Set(nullptr);
        CurrentFrame().pRoot = nullptr;
        // The frame's pointer is cleared before the root is released, so that nothing reached
        // through CurrentFrame() can still find it.
        m_pRoot->Release();
        m_water.ReleaseResources();
        CWaterObject::SetCurrent(nullptr);
        WaterDataFixture::TearDown();
    }

    // A start time of -1 means the current game time, and a duration of 0 keeps the library's own.
    // The notify object is requested, so the result is null only when nothing was started.
    WATER_EFFECT::Notify* Play(const char* pszName, const float3* pScale = nullptr,
                               const float3x3& mRotation = float3x3::Identity())
    {
        return m_water.PlayWaterEffect(pszName, float2(7, -3), pScale, -1.0f, 0.0f, true, mRotation);
    }

    // The particle system as the test sees it: every name is an effect;
    // started emitters are logged with their position.
    struct Particles : WorldParticles {
        // The returned pointer only has to be non-null; this recorder never reads through it. The
        // name is kept because StartEmitter is not given one, so the log is right only if each
        // lookup comes just before its emitter's start.
        const ParticleEffectDesc* FindEffect(const StringA& sName) override
        {
            sLastName = sName.c_str();
            return sName == "unknown" ? nullptr : reinterpret_cast<const ParticleEffectDesc*>(&sLastName);
        }
        CAbstract3DObject* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc*, uint32_t) override
        {
            EXPECT_NE(pParent, nullptr);
            return new CAbstract3DObject();
        }
        void StartEmitter(CAbstract3DObject* pEmitter, float fStartTime) override
        {
            // An emitter fires only once its moment is behind the game time, so the start time
            // handed over has to be below zero.
            EXPECT_LT(fStartTime, 0.0f);
            started.push_back(sLastName);
            vcLast = pEmitter->GetLocalPosition();
        }
        std::string sLastName;
        std::vector<std::string> started;
        float3 vcLast;
    };

    CWaterObject m_water;
    Particles m_particles;
    CRootObject* m_pRoot = nullptr;
    // These references bind into m_particles, so it must stay declared above them.
    std::vector<std::string>& m_started = m_particles.started;
    float3& m_vcLastEmitter = m_particles.vcLast;
};

} // namespace

TEST_F(WaterEffectPlayTest, LibraryHoldsEveryReadableFileUnderItsFileName)
{
    std::vector<std::string> names;
    for (const WATER_EFFECT& effect : m_water.m_lstEffectLibrary)
        names.push_back(effect.sName.c_str());
    // Sorted because the order in which files are found in a folder is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"decal", "instant", "splashA", "splashB"}));
    EXPECT_TRUE(m_log.Contains("Water effect 'broken' not loaded"));
    // Loading a name again re-reads into the same entry.
    WATER_EFFECT* pFirst = &m_water.m_lstEffectLibrary.GetHead()->value;
    // Copied out first, since the entry that owns the name is the one being read again.
    const StringA sFirst = pFirst->sName;
    EXPECT_EQ(m_water.LoadEffect(sFirst), pFirst);
    EXPECT_EQ(m_water.m_lstEffectLibrary.GetSize(), 4u);
}

TEST_F(WaterEffectPlayTest, PlayedCopiesTakePositionScaleAndTime)
{
    // Played in capitals although the file is splashA: names match without regard to case.
    const WATER_EFFECT::Notify* pNotify = Play("SPLASHA");
    ASSERT_NE(pNotify, nullptr);
    const WATER_EFFECT& played = m_water.m_lstRunningEffects.GetTail()->value;
    EXPECT_EQ(played.m_notify.p.get(), pNotify);
    EXPECT_EQ(played.vcPos, float2(7, -3));
    EXPECT_EQ(played.vcScale, float3(2, 5, 2)) << "no scale: the library's x, y, x";
    EXPECT_EQ(played.fCreationTime, 10.0f);
    EXPECT_FALSE(played.m_bRotate);
    const float3 scale(1, 2, 3);
    m_water.PlayWaterEffect("splashB", float2(), &scale, 4.0f, 9.0f, false, float3x3::Identity());
    const WATER_EFFECT& second = m_water.m_lstRunningEffects.GetTail()->value;
    EXPECT_EQ(second.vcScale, scale);
    EXPECT_EQ(second.fCreationTime, 4.0f);
    EXPECT_EQ(second.duration, 9.0f);
    EXPECT_EQ(second.m_notify.p, nullptr);
    // Unknown names start nothing.
    EXPECT_EQ(m_water.PlayWaterEffect("nothing", float2(), nullptr, -1, 0, true, float3x3::Identity()), nullptr);
    EXPECT_EQ(m_water.m_lstRunningEffects.GetSize(), 2u);
}

TEST_F(WaterEffectPlayTest, SchemesPickByWeight)
{
    os::Random::Seed(1234);
    int nA = 0, nB = 0;
    for (int i = 0; i < 4000; ++i) {
        m_water.PlayWaterEffect("Mix", float2(), nullptr, -1, 0, false, float3x3::Identity());
        const StringA& sName = m_water.m_lstRunningEffects.GetTail()->value.sName;
        (sName == "splashA" ? nA : nB)++;
        m_water.m_lstRunningEffects.Clear();
    }
    // The weights 1 and 3 give splashA 1 / (1 + 3) = 0.25, so between 880 and 1120 of the 4000
    // plays pass.
    EXPECT_NEAR(nA / 4000.0, 0.25, 0.03);
    EXPECT_EQ(nA + nB, 4000);
    // All weights 0: the first entry; no entries: the name itself.
    m_water.PlayWaterEffect("zero", float2(), nullptr, -1, 0, false, float3x3::Identity());
    EXPECT_STREQ(m_water.m_lstRunningEffects.GetTail()->value.sName.c_str(), "splashB");
    m_water.PlayWaterEffect("decal", float2(), nullptr, -1, 0, false, float3x3::Identity());
    EXPECT_STREQ(m_water.m_lstRunningEffects.GetTail()->value.sName.c_str(), "decal");
}

TEST_F(WaterEffectPlayTest, EmittersFireOnceWhenTheirTimeComes)
{
    Play("splashA");
    m_water.Update();  // same time: the emitter at 0 is not yet behind
    EXPECT_TRUE(m_started.empty());
    CurrentFrame().fGameTime = 10.5f;
    m_water.Update();
    EXPECT_EQ(m_started, (std::vector<std::string>{"start"}));
    EXPECT_EQ(m_vcLastEmitter, float3(7, 0, -3));
    // 1.9 s of 4 s is 0.475, still short of the 0.5 at which "spray" comes due.
    CurrentFrame().fGameTime = 11.9f;
    m_water.Update();
    EXPECT_EQ(m_started.size(), 1u);
    CurrentFrame().fGameTime = 12.1f;  // 0.5 of 4 s has passed
    m_water.Update();
    CurrentFrame().fGameTime = 13.0f;
    m_water.Update();
    EXPECT_EQ(m_started, (std::vector<std::string>{"start", "spray"}));

    // One frame spanning the whole effect fires all of them, last first.
    m_started.clear();
    Play("splashA");
    // Played at 13.0, the effect is 17 s old at its first update, far past its 4 s, yet neither
    // emitter may be skipped. The file lists "spray" before "start", hence the reversed order in
    // the log.
    CurrentFrame().fGameTime = 30.0f;
    m_water.Update();
    EXPECT_EQ(m_started, (std::vector<std::string>{"start", "spray"}));

    // An effect without length has no time to divide: the first update
    // after its start spans it whole and fires all of it, once.
    m_started.clear();
    Play("instant");
    m_water.Update();
    EXPECT_TRUE(m_started.empty());
    for (float fTime : {30.05f, 30.1f}) {
        CurrentFrame().fGameTime = fTime;
        m_water.Update();
        EXPECT_EQ(m_started, (std::vector<std::string>{"start", "spray"})) << fTime;
    }
}

TEST_F(WaterEffectPlayTest, EffectsEndOnceAndShortOnesAtTheirFirstUpdate)
{
    int nFrames = 0, nEnds = 0;
    WATER_EFFECT::Notify* pNotify = Play("splashB");
    ASSERT_NE(pNotify, nullptr);
    pNotify->signalFrame.connect([&](WATER_EFFECT*) { ++nFrames; });
    pNotify->signalEnd.connect([&](WATER_EFFECT*) { ++nEnds; });
    WATER_EFFECT::Notify* pInstant = Play("instant");
    int nInstantEnds = 0;
    // Connected before any render pass, because an effect of zero length ends in the very first
    // one.
    pInstant->signalEnd.connect([&](WATER_EFFECT*) { ++nInstantEnds; });

    m_water.AddToRenderCycle(float3(), 1, true);
    EXPECT_EQ(nInstantEnds, 1);
    EXPECT_EQ(m_water.m_lstRunningEffects.GetSize(), 1u);
    CurrentFrame().fGameTime = 13.9f;
    m_water.AddToRenderCycle(float3(), 1, true);
    // Other cameras do not advance effects.
    m_water.AddToRenderCycle(float3(), 1, false);
    EXPECT_EQ(nFrames, 2);
    EXPECT_EQ(nEnds, 0);
    // Exactly 10 + 4 s: the end is inclusive. This pass still sends a frame signal, the third,
    // along with the end; the pass after it finds the effect gone and sends neither.
    CurrentFrame().fGameTime = 14.0f;
    m_water.AddToRenderCycle(float3(), 1, true);
    m_water.AddToRenderCycle(float3(), 1, true);
    EXPECT_EQ(nEnds, 1);
    EXPECT_EQ(nFrames, 3);
    EXPECT_EQ(m_water.m_lstRunningEffects.GetSize(), 0u);
}

TEST_F(WaterEffectPlayTest, DecalsQueueWithinTheirOwnWindow)
{
    struct Case {
        float fTime;
        bool bQueued;
    };
    Play("decal");
    // The window includes its start and excludes its end. The count stays at 1 on the second hit,
    // so items do not pile up from frame to frame.
    for (const Case& c : {Case{10.9f, false}, Case{11.0f, true}, Case{12.9f, true}, Case{13.0f, false}}) {
        CurrentFrame().fGameTime = c.fTime;
        m_water.Update();
        m_water.AddToRenderCycle(float3(), 1, true);
        EXPECT_EQ(m_water.m_aRenderItems.GetSize(), c.bQueued ? 1u : 0u) << c.fTime;
    }
    // Time steps back from 13.0 into the window and the decal returns: the window is judged from
    // the current time alone, and the effect itself lasts until 20.0.
    CurrentFrame().fGameTime = 12.0f;
    m_water.Update();
    m_water.AddToRenderCycle(float3(), 1, true);
    ASSERT_EQ(m_water.m_aRenderItems.GetSize(), 1u);
    // Sizes 3 and 4 times the scale (2, 5, 2): rows (6, 0, 0), (0, 0, 8), (0, 8, 0), position (7, 0, -3).
    const float4x4& m = m_water.m_aRenderItems[0].mWorld;
    EXPECT_EQ(m.m[0][0], 6.0f);
    EXPECT_EQ(m.m[1][2], 8.0f);
    EXPECT_EQ(m.m[2][1], 8.0f);
    EXPECT_EQ(m.m[3][0], 7.0f);
    EXPECT_EQ(m.m[3][2], -3.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);

    // With a rotation the rows are sx r0, sy r2, sy r1.
    const float3x3 turn({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    m_water.m_lstRunningEffects.Clear();
    Play("decal", nullptr, turn);
    ASSERT_TRUE(m_water.m_lstRunningEffects.GetTail()->value.m_bRotate);
    // This copy was played at 12.0, so its window runs from 13.0 to 15.0.
    CurrentFrame().fGameTime = 13.5f;
    m_water.Update();
    m_water.AddToRenderCycle(float3(), 1, true);
    ASSERT_EQ(m_water.m_aRenderItems.GetSize(), 1u);
    const float4x4& r = m_water.m_aRenderItems[0].mWorld;
    EXPECT_EQ(r.m[0][2], 6.0f);
    EXPECT_EQ(r.m[1][0], -8.0f);
    EXPECT_EQ(r.m[2][1], 8.0f);
}
