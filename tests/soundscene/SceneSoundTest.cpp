// Scene sounds on a clock and a camera set by the test, read back from the
// engine's command queue.
#include "SceneSoundFixture.h"

#include "soundscene/CBgMusic.h"

#include <cmath>

namespace {

// Follows scene sounds from Play to the voice commands they queue. A test moves the clock or the
// camera, runs Frame, which updates the sound and then sends its parameters, and reads the result
// with Take. Take also empties the queue, so a check sees just what was queued since the previous
// Take. The clock and the camera outlive a table case, so loops that move them set them again at
// the top. CountKind counts the commands of one kind, which lets a test ignore others queued in
// the same frame.
int CountKind(const std::vector<QueuedCommand>& commands, int32_t kind)
{
    int n = 0;
    for (const QueuedCommand& c : commands)
        n += c.kind == kind ? 1 : 0;
    return n;
}

TEST_F(SceneSoundTest, ADistanceDelayWaitsForTheSoundToTravel)
{
    const struct {
        uint32_t flags;
        float expectedStart;
    } cases[] = {
        {C3DSound::DistanceDelay, 12.0f},                          // 680 m at 340 m/s
        {C3DSound::DistanceDelay | C3DSound::HeadRelative, 10.0f}, // heard at the ear
        {0, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The previous case left the clock later than this, and the expected start times are
        // counted from 10.
        At(10.0f);
        C3DSound sound(true);
        // The far distance of 1000 keeps the sound at 680 within reach, so only the delay can hold
        // the voice back.
        Setup(sound, "two.wav", float3{680.0f, 0.0f, 0.0f}, 10.0f, 1000.0f);
        sound.SetFlags(c.flags);
        sound.Play(true);
        // 680 / 340 = 2 s of travel, so a play at 10 starts at 12.
        EXPECT_FLOAT_EQ(sound.GetStartTime(), c.expectedStart);
        // Applied once: the flag goes with it.
        const bool bKept = (c.flags & C3DSound::HeadRelative) && (c.flags & C3DSound::DistanceDelay);
        EXPECT_EQ((sound.GetFlags() & C3DSound::DistanceDelay) != 0, bKept);
        // Nothing is sent before the start.
        At(c.expectedStart - 0.5f);
        Frame(sound);
        // For the undelayed cases the clock stands at 9.5, before the play itself, so the empty
        // queue is checked for the delayed case only. Anything queued here by the others would
        // still count towards the single start expected below.
        if (c.expectedStart > 10.0f) {
            EXPECT_EQ(CountKind(Take(), MESSAGE::StartVoice), 0);
        }
        At(c.expectedStart + 0.01f);
        Frame(sound);
        EXPECT_EQ(CountKind(Take(), MESSAGE::StartVoice), 1);
    }
}

// Starting and stopping use different limits, so a listener moving about near the edge does not
// start and stop the voice over and over.
TEST_F(SceneSoundTest, AVoiceExistsOnlyWithinReach)
{
    // Far 0.1 or less acts as near + 1500; a voice starts within far + 1 and
    // stops beyond far + 10.
    const struct {
        float far;
        float distance;
        bool starts;
    } cases[] = {
        {100.0f, 100.5f, true}, {100.0f, 101.5f, false}, {0.1f, 1510.5f, true},
        {0.0f, 1511.5f, false}, {0.05f, 900.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.far << " " << c.distance);
        // The camera is at the origin, so the z coordinate is the distance. With near 10 and far
        // 0.1 the reach is 1510 and the start limit 1511: 1510.5 starts and 1511.5 does not.
        C3DSound sound(true);
        Setup(sound, "two.wav", float3{0.0f, 0.0f, c.distance}, 10.0f, c.far);
        sound.Play(true);
        Frame(sound);
        const auto commands = Take();
        // This must be an ASSERT, because the next check reads the first command.
        ASSERT_EQ(CountKind(commands, MESSAGE::StartVoice), c.starts ? 1 : 0);
        if (c.starts) {
            // The voice is given the replaced far distance of 1510, not the tiny value that was
            // set.
            EXPECT_FLOAT_EQ(commands[0].params.fMaxDistance, c.far <= 0.1f ? 1510.0f : c.far);
        }
    }
    // A playing voice stops once the listener is beyond far + 10.
    C3DSound sound(true);
    Setup(sound, "two.wav", float3{0.0f, 0.0f, 50.0f}, 10.0f, 100.0f);
    sound.Play(true);
    Frame(sound);
    EXPECT_EQ(CountKind(Take(), MESSAGE::StartVoice), 1);
    m_camera.vcEye = float3{0.0f, 0.0f, -55.0f}; // 105 m: out of start range, still in reach
    Frame(sound);
    EXPECT_TRUE(Take().empty());
    // 50 + 61 = 111 m, just past the stop limit of 110.
    m_camera.vcEye = float3{0.0f, 0.0f, -61.0f};
    Frame(sound);
    EXPECT_EQ(CountKind(Take(), MESSAGE::StopVoice), 1);
    // Losing the voice is not the same as stopping: the handle goes back to -1, but the sound
    // still counts as playing, so it can get a new voice when the listener returns.
    EXPECT_EQ(sound.GetVoiceHandle(), -1);
    EXPECT_TRUE(sound.IsPlaying());
}

// The clock of the sound runs on while it has no voice. It was played at 10 and is heard again at
// 15, so 5 s have passed; the offset is that time divided by the pitch, 5 / 2 = 2.5, and it is not
// wrapped to the two-second sample.
TEST_F(SceneSoundTest, ComingBackIntoReachStartsWhereTheSoundWouldBeByNow)
{
    const struct {
        float pitch;
        float expectedOffset;
    } cases[] = {{1.0f, 5.0f}, {2.0f, 2.5f}, {0.0f, 5.0f}, {-3.0f, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        At(10.0f);
        m_camera.vcEye = float3{};
        C3DSound sound(true);
        Setup(sound, "two.wav", float3{0.0f, 0.0f, 20.0f});
        sound.Play(true);
        // A pitch set after the start (a script, a pitch fade) counts as 1.0
        // when it is not above 0.
        sound.SetPitch(c.pitch);
        Frame(sound);
        EXPECT_EQ(Take()[0].start, 0.0f);
        At(12.0f);
        // The sound is at 20, so the listener is 480 away, far beyond the stop limit of 110.
        m_camera.vcEye = float3{0.0f, 0.0f, 500.0f};
        Frame(sound);
        EXPECT_EQ(CountKind(Take(), MESSAGE::StopVoice), 1);
        At(15.0f);
        m_camera.vcEye = float3{};
        Frame(sound);
        const auto commands = Take();
        ASSERT_EQ(CountKind(commands, MESSAGE::StartVoice), 1);
        // A division by the pitch of 0 would give an infinite offset, so this would catch the loss
        // of the fallback to 1.
        EXPECT_TRUE(std::isfinite(commands[0].start));
        EXPECT_FLOAT_EQ(commands[0].start, c.expectedOffset);
        EXPECT_TRUE(commands[0].looped);
        // The duration depends on the pitch too and needs the same fallback.
        EXPECT_TRUE(std::isfinite(sound.GetDuration()));
    }
}

// Finishing and releasing are two steps: SendParameters finds the sound out of reach and finishes
// it, and the parent's next Update releases it. A sound is therefore not released in the middle of
// sending.
TEST_F(SceneSoundTest, AOneShotOutOfReachFinishesAndIsReleasedAtTheNextTick)
{
    C3DSound* pSound = C3DSound::CreateSound(true);
    bool bReleased = false;
    // The release is observed through the signal, because the pointer must not be used once the
    // parent has let the sound go.
    pSound->signalRelease.connect([&bReleased] { bReleased = true; });
    m_pParent->AttachChild(pSound);
    // At 200 the sound is beyond the start limit of 101, so it never gets a voice.
    Setup(*pSound, "two.wav", float3{0.0f, 0.0f, 200.0f});
    pSound->SetFlags(C3DSound::FinishOutOfReach | C3DSound::ReleaseWhenFinished);
    pSound->Play(false);
    EXPECT_FLOAT_EQ(pSound->GetPlayLength(), 2.0f);
    pSound->SendParameters();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(bReleased);
    At(10.01f);
    m_pParent->Update(float4x3::Identity());
    EXPECT_TRUE(bReleased);
    EXPECT_EQ(m_pParent->GetChildCount(), 0u);

    // A persistent one finishes the same way but stays with its holder.
    C3DSound held(true);
    m_pParent->AttachChild(&held);
    Setup(held, "two.wav", float3{0.0f, 0.0f, 200.0f});
    held.SetFlags(C3DSound::FinishOutOfReach | C3DSound::ReleaseWhenFinished);
    held.Play(false);
    held.SendParameters();
    At(10.02f);
    m_pParent->Update(float4x3::Identity());
    EXPECT_FALSE(held.IsPlaying());
    EXPECT_EQ(m_pParent->GetChildCount(), 1u);
    // The sound lives on the stack, so it is taken out of the tree before its scope ends and the
    // fixture releases the parent.
    m_pParent->DetachChild(&held);
}

TEST_F(SceneSoundTest, SilenceAndTheWrongMediumKeepOrStopTheVoice)
{
    // Flags 0x8 and 0x10: heard above water only, under water only, and
    // with both above water only.
    const struct {
        uint32_t flags;
        bool underWater;
        bool heard;
    } cases[] = {
        {0, false, true},
        {0, true, true},
        {C3DSound::NotUnderWater, false, true},
        {C3DSound::NotUnderWater, true, false},
        {C3DSound::NotAboveWater, false, false},
        {C3DSound::NotAboveWater, true, true},
        {C3DSound::NotUnderWater | C3DSound::NotAboveWater, false, true},
        {C3DSound::NotUnderWater | C3DSound::NotAboveWater, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.underWater);
        m_camera.bUnderWater = c.underWater;
        C3DSound sound(true);
        Setup(sound, "two.wav", float3{0.0f, 0.0f, 20.0f});
        sound.SetFlags(c.flags);
        sound.Play(true);
        Frame(sound);
        // Take also clears the first frame's commands, so the check after the change of medium
        // sees the second frame alone.
        EXPECT_EQ(CountKind(Take(), MESSAGE::StartVoice), c.heard ? 1 : 0);
        // The camera changes medium: the voice goes or comes.
        m_camera.bUnderWater = !c.underWater;
        Frame(sound);
        const auto commands = Take();
        // The camera is now in the opposite medium. NotUnderWater is tested first, so it decides
        // when both flags are set: the sound is heard now if the case began under water. With
        // NotAboveWater alone it is the other way round.
        const bool heardNow = !(c.flags & (C3DSound::NotUnderWater | C3DSound::NotAboveWater)) ||
                              (c.flags & C3DSound::NotUnderWater ? c.underWater : !c.underWater);
        if (c.heard && !heardNow) {
            EXPECT_EQ(CountKind(commands, MESSAGE::StopVoice), 1);
        }
        if (!c.heard && heardNow) {
            EXPECT_EQ(CountKind(commands, MESSAGE::StartVoice), 1);
        }
    }
    m_camera.bUnderWater = false;
    // Drops what the loop left in the queue, since the next check expects it to be empty.
    Take();
    C3DSound sound(true);
    Setup(sound, "two.wav", float3{0.0f, 0.0f, 20.0f});
    sound.SetVolume(C3DSound::kSilence);
    sound.Play(true);
    Frame(sound);
    EXPECT_TRUE(Take().empty());
    // Play is not called again: the sound was playing silently without a voice, and raising the
    // volume is enough to start one.
    sound.SetVolume(-100);
    Frame(sound);
    EXPECT_EQ(CountKind(Take(), MESSAGE::StartVoice), 1);
    // A volume below kSilence counts as silence as well, so the comparison must not be for
    // equality alone.
    sound.SetVolume(-20000);
    Frame(sound);
    EXPECT_EQ(CountKind(Take(), MESSAGE::StopVoice), 1);
}

// Masks are compared exactly, so a parameter sent without need fails the test just like a missing
// one. When both the voice and the music flag are set, the voice category wins.
TEST_F(SceneSoundTest, UpdatesCarryOnlyWhatChangedWithTheCategoryBit)
{
    const struct {
        uint32_t flags;
        int32_t category;
    } categories[] = {
        {0, 0},
        {C3DSound::VoiceCategory, SoundPlayParams::VoiceCategory},
        {C3DSound::MusicCategory, SoundPlayParams::MusicCategory},
        {C3DSound::ThirdCategory, SoundPlayParams::ThirdCategory},
        {C3DSound::VoiceCategory | C3DSound::MusicCategory, SoundPlayParams::VoiceCategory},
    };
    for (const auto& c : categories) {
        SCOPED_TRACE(c.flags);
        C3DSound sound(true);
        Setup(sound, "two.wav", float3{0.0f, 0.0f, 20.0f});
        // NoVelocity keeps the velocity out of the updates, so the expected mask is the category
        // and the volume alone.
        sound.SetFlags(c.flags | C3DSound::NoVelocity);
        sound.Play(true);
        Frame(sound);
        ASSERT_EQ(CountKind(Take(), MESSAGE::StartVoice), 1);
        Frame(sound);
        EXPECT_TRUE(Take().empty()) << "nothing changed";
        sound.SetVolume(-300);
        Frame(sound);
        auto commands = Take();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].params.nMask, c.category | SoundPlayParams::Volume);
        EXPECT_EQ(commands[0].params.lVolume, -300);
        // Marking the parameters dirty sends the volume again although its value is the same.
        sound.MarkParametersDirty();
        Frame(sound);
        commands = Take();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].params.nMask, c.category | SoundPlayParams::Volume);
    }
    const struct {
        const char* what;
        // A plain function pointer is enough here because the lambdas capture nothing.
        void (*change)(C3DSound&);
        int32_t mask;
    } changes[] = {
        {"pitch", [](C3DSound& s) { s.SetPitch(1.5f); }, SoundPlayParams::Pitch},
        {"near", [](C3DSound& s) { s.SetNearDistance(3.0f); }, SoundPlayParams::MinDistance},
        {"far", [](C3DSound& s) { s.SetFarDistance(300.0f); }, SoundPlayParams::MaxDistance},
        {"rolloff", [](C3DSound& s) { s.SetRolloff(2.0f); }, SoundPlayParams::Rolloff},
        {"head", [](C3DSound& s) { s.AddFlags(C3DSound::HeadRelative); },
         SoundPlayParams::HeadRelativeValid | SoundPlayParams::HeadRelative | SoundPlayParams::Position},
        {"moved", [](C3DSound& s) { s.GetLocalMatrix().SetTranslation(float3{0.0f, 0.0f, 25.0f}); },
         SoundPlayParams::Position | SoundPlayParams::Velocity},
    };
    // Switching to head-relative also sends the position again, and a move sends the velocity with
    // it, because these sounds do not set NoVelocity.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        At(10.0f);
        C3DSound sound(true);
        Setup(sound, "two.wav", float3{0.0f, 0.0f, 20.0f});
        sound.Play(true);
        Frame(sound);
        // Throws away the start command, so the single command expected below is the update.
        Take();
        At(10.1f);
        c.change(sound);
        Frame(sound);
        const auto commands = Take();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].params.nMask, c.mask);
    }
}

TEST_F(SceneSoundTest, ADestroyedSoundLeavesNoCommandOfItsOwn)
{
    auto* pSound = new C3DSound(true);
    Setup(*pSound, "two.wav", float3{0.0f, 0.0f, 20.0f});
    pSound->Play(true);
    // Puts a start command that belongs to this sound in the queue, so the destructor has
    // something to remove.
    pSound->SendParameters();
    pSound->SetVolume(-10);
    // The address is kept for comparison only and is not dereferenced after the delete. An owner
    // left in the queue would point to a destroyed object.
    const ISceneSound* pOwner = pSound;
    delete pSound;
    for (const QueuedCommand& c : Take())
        EXPECT_NE(c.owner, pOwner);
}

TEST_F(SceneSoundTest, FadesMoveTheVolumeAndMusicFadedOutIsReleased)
{
    CBgMusic* pMusic = m_engine.CreateMusic("two.wav");
    bool bReleased = false;
    pMusic->signalRelease.connect([&bReleased] { bReleased = true; });
    m_pParent->AttachChild(pMusic);
    pMusic->Play(true);
    // The fade begins from the volume at the moment FadeOut is called, so this has to come first.
    pMusic->SetVolume(-1000);
    pMusic->FadeOut();
    At(11.0f);
    m_pParent->Update(float4x3::Identity());
    // Halfway through the two-second fade, between -1000 and the silence of -10000: -11000 / 2 =
    // -5500.
    EXPECT_EQ(pMusic->GetVolume(), -5500);
    EXPECT_TRUE(pMusic->IsPlaying());
    EXPECT_TRUE(pMusic->IsPersistent());
    // At the end it is silent, stopped, no longer persistent and killed, so
    // the holder's update releases it.
    At(12.01f);
    // The update that ends the fade also releases the music, so pMusic must not be used after this
    // line.
    m_pParent->Update(float4x3::Identity());
    EXPECT_TRUE(bReleased);
    EXPECT_EQ(m_pParent->GetChildCount(), 0u);

    // A fade in starts a sound that does not play, from silence.
    C3DSound sound(true);
    Setup(sound, "two.wav", float3{0.0f, 0.0f, 20.0f});
    // The volume set before the fade is its target; FadeIn itself then drops the volume to
    // silence.
    sound.SetVolume(-200);
    At(20.0f);
    sound.FadeIn(1.0f, true);
    Frame(sound);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_EQ(sound.GetVolume(), C3DSound::kSilence);
    At(20.5f);
    Frame(sound);
    // Half of the one-second fade from -10000 to -200 gives -10200 / 2 = -5100.
    EXPECT_EQ(sound.GetVolume(), -5100);
    At(21.5f);
    Frame(sound);
    // At 21.5 the fade is past its end, so the volume stops exactly at the target and the effect
    // is removed.
    EXPECT_EQ(sound.GetVolume(), -200);
    EXPECT_EQ(sound.GetEffectCount(), 0u);
}

TEST_F(SceneSoundTest, RecordsLoadTheirKeysAndTheSample)
{
    C3DSound sound;
    sound.LoadFromString("<?xml version=\"1.0\"?>\n<root><name>two.wav</name><volume val=\"-400\"/>"
                         "<near_distance val=\"5\"/><far_distance val=\"80\"/><stereo_type val=\"1\"/>"
                         "<pitch val=\"1.25\"/><rolloff_mod val=\"0.5\"/></root>");
    EXPECT_EQ(sound.GetSampleName(), StringA("two.wav"));
    EXPECT_TRUE(sound.IsReady());
    EXPECT_EQ(sound.GetVolume(), -400);
    EXPECT_EQ(sound.GetNearDistance(), 5.0f);
    EXPECT_EQ(sound.GetFarDistance(), 80.0f);
    EXPECT_EQ(sound.GetStereoType(), 1);
    EXPECT_EQ(sound.GetPitch(), 1.25f);
    EXPECT_EQ(sound.GetRolloff(), 0.5f);
    // The sample lasts 2 s, and at pitch 1.25 it plays for 1.6 s.
    EXPECT_FLOAT_EQ(sound.GetDuration(), 2.0f / 1.25f);
    // Stereo type 1 plays flat in the default voice table.
    sound.Play(false);
    // Checked after Play, because it is playing that applies the stereo type to the flags.
    EXPECT_TRUE(sound.GetFlags() & C3DSound::Flat);
    EXPECT_TRUE(sound.IsGlobalVoice());

    C3DSound empty;
    empty.LoadFromString("<?xml version=\"1.0\"?>\n<root><volume val=\"-400\"/></root>");
    EXPECT_FALSE(empty.IsReady());
    // Without a sample Play does nothing, yet Update still returns true, so a sound with an
    // incomplete record stays alive and silent.
    empty.Play(true);
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_TRUE(empty.Update(float4x3::Identity()));
}

} // namespace
