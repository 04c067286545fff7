// The kinds of scene sound: single, random-sample, engine, music and speech.
#include "SceneSoundFixture.h"

#include "soundscene/C3DSoundRnd.h"
#include "soundscene/CEngineSound.h"
#include "soundscene/CSpeechSound.h"
#include "soundscene/SceneSoundLibrary.h"
#include "world/WorldServices.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

// Checks the rules that single, random-sample, engine and speech sounds add to a plain scene
// sound, by looking at the state they end in and not at the queued voice commands. A test builds a
// sound from an XML record or with Setup, moves the clock with At, and calls Play or SetIdle again
// so that rules based on time can advance. The one-second block is shared between single sounds,
// so these tests rely on the fixture resetting it in SetUp. The last test goes through the world's
// sound registration instead of building sounds directly.
std::string Xml(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>" + body + "</root>"; }

// The block belongs to the last start and not to the sound that made it, so neither finishing nor
// destroying that sound lifts it. A refused Play leaves the sound stopped, and the caller has to
// ask again.
TEST_F(SceneSoundTest, OnlyOneSingleSoundStartsPerSecond)
{
    C3DSoundSingle first(true), second(true);
    Setup(first, "half.wav", float3{});
    Setup(second, "two.wav", float3{});
    first.Play(false);
    second.Play(false);
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());

    // The half-second sample has finished and no tick cleared anything:
    // still blocked within the second, free after it.
    At(10.6f);
    Frame(first);
    EXPECT_FALSE(first.IsPlaying());
    second.Play(false);
    EXPECT_FALSE(second.IsPlaying());
    // The first start was at 10.0. The sample ended at 10.5, but the block runs to 11.0, so 10.6
    // was refused and 11.01 is accepted.
    At(11.01f);
    second.Play(false);
    EXPECT_TRUE(second.IsPlaying());

    // A sound stopped or destroyed half a second in blocks nothing after 1 s.
    At(20.0f);
    {
        C3DSoundSingle gone(true);
        Setup(gone, "two.wav", float3{});
        gone.Play(true);
        EXPECT_TRUE(gone.IsPlaying());
    }
    // The sound was destroyed at the end of its scope, yet its start at 20.0 still counts: 0.5 s
    // later is refused, 1.1 s later is accepted.
    At(20.5f);
    C3DSoundSingle third(true);
    Setup(third, "two.wav", float3{});
    third.Play(true);
    EXPECT_FALSE(third.IsPlaying());
    At(21.1f);
    third.Play(true);
    EXPECT_TRUE(third.IsPlaying());
}

TEST_F(SceneSoundTest, RandomSoundsWalkTheirPathsInFileOrderThenShuffled)
{
    // A fixed seed makes the shuffle repeatable. The check for a changed order needs that, because
    // a random shuffle can also give back the file order.
    os::Random::Seed(7);
    C3DSoundRnd sound(true);
    sound.LoadFromString(Xml("<name>x</name><sound_path>a.wav</sound_path><sound_path>b.wav</sound_path>"
                             "<sound_path>c.wav</sound_path><min_pause val=\"1\"/><rnd_pause val=\"0\"/>"
                             "<looped_playback val=\"1\"/>")
                             .c_str());
    ASSERT_EQ(sound.GetPaths().m_paths.GetSize(), 3u);
    EXPECT_EQ(sound.GetSampleName(), StringA("x")) << "the object name loads first";
    EXPECT_TRUE(sound.IsLoopedPlayback());
    std::vector<std::string> walk;
    for (int i = 0; i < 9; ++i) {
        sound.TakeNextPath();
        walk.push_back(sound.GetSampleName().c_str());
    }
    EXPECT_EQ(std::vector<std::string>(walk.begin(), walk.begin() + 3), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    bool bShuffled = false;
    // Walk 0 was compared above; walk 1 is entries 3 to 5 and walk 2 is entries 6 to 8. One of the
    // two differing from the file order is enough.
    for (int w = 1; w < 3; ++w) {
        std::vector<std::string> part(walk.begin() + 3 * w, walk.begin() + 3 * w + 3);
        bShuffled = bShuffled || part != std::vector<std::string>{"a.wav", "b.wav", "c.wav"};
        // Sorting must come after the order check because it destroys the order. The sorted part
        // shows that no path is missing or doubled.
        std::sort(part.begin(), part.end());
        EXPECT_EQ(part, (std::vector<std::string>{"a.wav", "b.wav", "c.wav"})) << "each walk plays every path once";
    }
    EXPECT_TRUE(bShuffled);

    // The pause: the first play starts it, a play after it ends takes the next path.
    sound.GetPaths().m_nIndex = -1;
    At(10.0f);
    sound.Play(false);
    // The play at 10.0 plus a minimum pause of 1 and a random part of 0 gives 11.0.
    EXPECT_FLOAT_EQ(sound.GetPauseEnd(), 11.0f);
    const StringA sBefore = sound.GetSampleName();
    At(11.5f);
    sound.Play(false);
    EXPECT_EQ(sound.GetPauseEnd(), C3DSoundRnd::kNoPause);
    EXPECT_NE(sound.GetSampleName(), sBefore);
}

// Without a sound_path the object name becomes the single path. Without a name either, the list
// stays empty and the sound is not ready.
TEST_F(SceneSoundTest, ARandomSoundWithoutPathsUsesItsNameOrStaysSilent)
{
    C3DSoundRnd named;
    named.LoadFromString(Xml("<name>two.wav</name>").c_str());
    ASSERT_EQ(named.GetPaths().m_paths.GetSize(), 1u);
    EXPECT_EQ(named.GetPaths().m_paths.At(0), StringA("two.wav"));
    EXPECT_TRUE(named.IsReady());

    C3DSoundRnd empty;
    empty.LoadFromString(Xml("<volume val=\"-10\"/>").c_str());
    EXPECT_FALSE(empty.IsReady());
    // A name set by hand shows that TakeNextPath on an empty list leaves the sample alone and does
    // not overwrite it with the empty path from Next.
    empty.SetSampleName("kept.wav");
    EXPECT_TRUE(empty.GetPaths().Next().IsEmpty());
    empty.TakeNextPath();
    EXPECT_EQ(empty.GetSampleName(), StringA("kept.wav"));
    EXPECT_FALSE(empty.UpdatePause());
}

TEST_F(SceneSoundTest, EngineSoundsSwitchSamplesAfterTheirTransition)
{
    CEngineSound engine;
    engine.SetFlags(0);
    engine.LoadFromString(Xml("<name>run.wav</name><volume val=\"-300\"/><max_pitch val=\"0\"/>"
                              "<idle_name>idle.wav</idle_name><idle_on_name>on.wav</idle_on_name>"
                              "<idle_off_name>off.wav</idle_off_name><damaged_name>hurt.wav</damaged_name>")
                              .c_str());
    // The record holds a maximum pitch of 0, which is replaced by 1 on loading.
    EXPECT_EQ(engine.m_fMaxPitch, 1.0f);
    // The record's volume becomes the nominal volume, while the current volume starts from a
    // constant of its own.
    EXPECT_EQ(engine.GetNominalVolume(), -300);
    EXPECT_EQ(engine.GetVolume(), CEngineSound::kLoadedVolume);
    EXPECT_EQ(engine.m_sRunName, StringA("run.wav"));
    EXPECT_GE(engine.GetPitchJitter(), -0.05f);
    EXPECT_LE(engine.GetPitchJitter(), 0.05f);

    engine.Play(true);
    // SetIdle has to be called repeatedly: the first call returns true and starts the transition,
    // and a later call, once the time has passed, changes the sample and returns false.
    EXPECT_TRUE(engine.SetIdle(true)) << "the transition begins: the owner plays its sound";
    EXPECT_EQ(engine.GetSampleName(), StringA("run.wav"));
    At(10.2f);
    EXPECT_FALSE(engine.SetIdle(true));
    EXPECT_EQ(engine.GetSampleName(), StringA("run.wav")) << "still within the transition";
    At(10.41f);
    // An odd pitch is set just before the switch to show that changing the sample puts it back to
    // 1.
    engine.SetPitch(1.7f);
    EXPECT_FALSE(engine.SetIdle(true));
    EXPECT_EQ(engine.GetSampleName(), StringA("idle.wav"));
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(engine.GetPitch(), 1.0f);
    EXPECT_TRUE(engine.IsPlaying());
    EXPECT_FALSE(engine.SetIdle(true)) << "already idle";

    // Damage needs no transition: the sample changes within the call and the idle state is
    // dropped.
    engine.SetDamaged();
    EXPECT_TRUE(engine.IsDamaged());
    EXPECT_FALSE(engine.IsIdle());
    EXPECT_EQ(engine.GetSampleName(), StringA("hurt.wav"));

    // Without transition samples the switch is at once.
    CEngineSound plain;
    plain.LoadFromString(Xml("<name>run.wav</name><idle_name>idle.wav</idle_name>").c_str());
    plain.Play(true);
    EXPECT_FALSE(plain.SetIdle(true));
    EXPECT_EQ(plain.GetSampleName(), StringA("idle.wav"));
    // An idle wish without an idle sample counts as running.
    CEngineSound runner;
    runner.LoadFromString(Xml("<name>run.wav</name>").c_str());
    EXPECT_FALSE(runner.SetIdle(true));
    EXPECT_FALSE(runner.IsIdle());
}

TEST_F(SceneSoundTest, EngineVolumeSlidesByAStepOfTheFrame)
{
    CEngineSound engine;
    engine.LoadFromString(Xml("<name>run.wav</name><volume val=\"0\"/>").c_str());
    engine.SlideVolumeTo(-2000);
    EXPECT_EQ(engine.GetVolume(), -2000) << "not playing: at once";
    engine.Play(true);
    CurrentFrame().fStep = 0.1f; // (0 + 5000) x 0.7 x 0.1 = 350 a call
    engine.SlideVolumeTo(0);
    // One step up from -2000: -2000 + 350 = -1650.
    EXPECT_EQ(engine.GetVolume(), -1650);
    engine.SlideVolumeTo(-1700);
    // The target is only 50 away, less than a step, so the volume lands on it and does not
    // overshoot.
    EXPECT_EQ(engine.GetVolume(), -1700);
}

TEST_F(SceneSoundTest, SpeechIsCountedWhileItLives)
{
    // Compared with the count at the start, so speech sounds alive elsewhere do not disturb the
    // test.
    const int before = CSpeechSound::LiveCount();
    {
        CSpeechSound a, b;
        EXPECT_EQ(CSpeechSound::LiveCount(), before + 2);
    }
    EXPECT_EQ(CSpeechSound::LiveCount(), before);
}

} // namespace

namespace {

// Objects below the sound scene get their sounds through the library's
// registration: held, read with their owner's description, and only let go
// by the tree they hang in.
TEST_F(SceneSoundTest, TheLibraryLendsHeldSoundsToTheObjectModel)
{
    SceneSoundLibrary::Register();
    std::unique_ptr<IObjectSound> pRandom = WorldSounds::Get().CreateSound(true);
    std::unique_ptr<IObjectSound> pSingle = WorldSounds::Get().CreateSound(false);
    // Both sounds already exist, so ending the registration only stops new ones: CreateSound now
    // gives null, and the two remain usable below.
    SceneSoundLibrary::Unregister();
    EXPECT_EQ(WorldSounds::Get().CreateSound(false), nullptr);
    ASSERT_NE(pRandom, nullptr);
    ASSERT_NE(pSingle, nullptr);
    EXPECT_NE(dynamic_cast<C3DSoundRnd*>(&pRandom->Object()), nullptr);
    EXPECT_EQ(dynamic_cast<C3DSoundRnd*>(&pSingle->Object()), nullptr);

    pSingle->Object().LoadFromString(Xml("<name>half.wav</name>").c_str());
    m_pParent->AttachChild(&pSingle->Object());
    pSingle->SetPitch(2.0f);
    pSingle->Play(true, -1.0f);
    EXPECT_TRUE(pSingle->IsPlaying());
    pSingle->Stop();
    EXPECT_FALSE(pSingle->IsPlaying());
    // The parent's release leaves the sound to its holder.
    CAbstract3DObject* pParent = m_pParent;
    // The fixture releases m_pParent in TearDown, so it gets a new object before the old one is
    // released here.
    m_pParent = new CAbstract3DObject();
    pParent->Release();
    EXPECT_EQ(pSingle->Object().GetParent(), nullptr);
}

} // namespace
