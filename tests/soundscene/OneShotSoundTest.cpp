// The engine's one-shot entry points: interface clicks, sounds in the world,
// effect kinds and their limits, speech and music with its fades.
#include "SceneSoundFixture.h"

#include "AllocationCounter.h"
#include "soundscene/SoundPathList.h"

#include "soundscene/CBgMusic.h"
#include "soundscene/CSpeechSound.h"
#include "world/CRootObject.h"

#include <memory>
#include <vector>

namespace {

SoundPlayParams ParamsAt(const float3& vcAt, float fMin, float fMax)
{
    SoundPlayParams params;
    params.Set(vcAt, fMin, fMax);
    return params;
}

const C3DSound::FADE_EFFECT* FadeOf(const C3DSound& sound, uint32_t dwIndex = 0)
{
    return dynamic_cast<const C3DSound::FADE_EFFECT*>(sound.GetEffect(dwIndex));
}

TEST_F(SceneSoundTest, InterfaceClicksPlayTheirFilesFlatOnTheProgramClock)
{
    m_engine.PlayInterfaceSound(0);
    ASSERT_EQ(m_engine.FreeSoundCount(), 1u);
    // The sound thread's step for it.
    m_engine.GetFreeSounds()[0]->SendParameters();
    const QueuedCommand start = Take().at(0);
    EXPECT_EQ(start.name, StringA("Sounds\\Menu\\Button_Click_13.wav"));
    const auto* pSound = static_cast<const C3DSound*>(start.owner);
    EXPECT_EQ(pSound->GetFlags(), 0x40505u);
    EXPECT_FALSE(pSound->RunsOnGameClock());
    EXPECT_TRUE(pSound->IsGlobalVoice());
    EXPECT_EQ(start.start, 0.0f);
    EXPECT_EQ(start.params.nMask, SoundPlayParams::HeadRelative | SoundPlayParams::Flat);
    m_engine.PlayInterfaceSound(12);
    m_engine.GetFreeSounds()[1]->SendParameters();
    EXPECT_EQ(Take().at(0).name, StringA("Sounds\\Menu\\Button_Click_01.wav"));
    // None and numbers past the table play nothing.
    for (int sample : {-1, 13, 1000})
        m_engine.PlayInterfaceSound(sample);
    EXPECT_EQ(m_engine.FreeSoundCount(), 2u);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneSoundTest, WorldOneShotsAreTestedForMediumAndReach)
{
    constexpr uint32_t kTest = C3DSound::TestMediumAndReach;
    const struct {
        uint32_t flags;
        bool underWater;
        float distance;
        float minDistance, maxDistance;
        bool made;
    } cases[] = {
        {kTest, false, 109.0f, 10.0f, 100.0f, true},
        {kTest, false, 111.0f, 10.0f, 100.0f, false},      // beyond 1.1 x max
        {0, false, 5000.0f, 10.0f, 100.0f, true},          // not asked to test
        {kTest | C3DSound::HeadRelative, false, 5000.0f, 10.0f, 100.0f, true},
        {kTest, false, 250.0f, 20.0f, 0.0f, true},         // max = min + 220: 264 m
        {kTest, false, 270.0f, 20.0f, 0.0f, false},
        {kTest | C3DSound::NotUnderWater, true, 10.0f, 10.0f, 100.0f, false},
        {kTest | C3DSound::NotUnderWater, false, 10.0f, 10.0f, 100.0f, true},
        {kTest | C3DSound::NotAboveWater, false, 10.0f, 10.0f, 100.0f, false},
        {kTest | C3DSound::NotAboveWater, true, 10.0f, 10.0f, 100.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.underWater << " " << c.distance);
        m_camera.bUnderWater = c.underWater;
        // The point is the object's position plus the parameters' position.
        m_pParent->GetLocalMatrix().SetTranslation(float3{0.0f, 0.0f, c.distance - 4.0f});
        m_pParent->Update(float4x3::Identity());
        C3DSound* pSound = m_engine.PlaySound3D(m_pParent, ParamsAt(float3{0.0f, 0.0f, 4.0f}, c.minDistance,
                                                                    c.maxDistance),
                                                "two.wav", c.flags, 0.5f);
        EXPECT_EQ(pSound != nullptr, c.made);
        if (!pSound)
            continue;
        EXPECT_EQ(pSound->GetParent(), m_pParent);
        EXPECT_FLOAT_EQ(pSound->GetWorldPosition().z, c.distance);
        EXPECT_FLOAT_EQ(pSound->GetStartTime(), 10.5f);
        EXPECT_EQ(pSound->GetFlags(), c.flags);
        EXPECT_FLOAT_EQ(pSound->GetPlayLength(), 2.0f);
        pSound->Release();
    }
    EXPECT_EQ(m_engine.PlaySound3D(m_pParent, SoundPlayParams(), "", 0, 0.0f), nullptr);

    // Random pitch: within 0.05 of the given one, never above 1.
    for (int i = 0; i < 20; ++i) {
        C3DSound* pSound = m_engine.PlaySound3D(m_pParent, ParamsAt(float3{}, 1.0f, 100.0f), "two.wav",
                                                C3DSound::RandomPitch, 0.0f);
        ASSERT_NE(pSound, nullptr);
        EXPECT_GE(pSound->GetPitch(), 0.95f);
        EXPECT_LE(pSound->GetPitch(), 1.0f);
        pSound->Release();
    }
}

TEST_F(SceneSoundTest, WithoutAnObjectTheSoundJoinsTheCurrentScene)
{
    auto* pRoot = new CRootObject();
    CurrentFrame().pRoot = pRoot;
    CurrentFrame().bInLogic = true;
    C3DSound* pSound = m_engine.PlaySound3D(nullptr, ParamsAt(float3{1.0f, 2.0f, 3.0f}, 1.0f, 100.0f), "two.wav",
                                            C3DSound::Flat, 0.0f);
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(pSound->GetParent(), pRoot);
    EXPECT_TRUE(pSound->IsGlobalVoice()) << "flat sounds use the default voice table";
    EXPECT_EQ(pSound->GetLocalMatrix().Translation(), (float3{1.0f, 2.0f, 3.0f}));
    CurrentFrame().pRoot = nullptr;
    pRoot->Release();
    // No scene at all: nothing to play in.
    EXPECT_EQ(m_engine.PlaySound3D(nullptr, ParamsAt(float3{}, 1.0f, 100.0f), "two.wav", 0, 0.0f), nullptr);
}

// A one-shot is over on the game clock long before a busy sound thread gets
// to its start: it stays until the thread has taken the start and the voice
// has ended; a start the thread refuses lets it go at once.
TEST_F(SceneSoundTest, AOneShotLivesUntilItsStartAndVoiceAreDone)
{
    WriteWav("short.wav", Tone(2205, 1)); // a tenth of a second
    const LightList lights;
    for (const bool bDevice : {false, true}) {
        SCOPED_TRACE(bDevice ? "the thread plays it" : "the thread refuses it (no device)");
        if (bDevice)
            m_engine.CreateDeviceForTest();
        float fNow = 10.0f;
        auto frame = [&] {
            fNow += 0.05f;
            At(fNow);
            m_pParent->Update(float4x3::Identity());
            m_pParent->ApplyLights(lights);
        };
        At(fNow);
        C3DSound* pSound = m_engine.PlaySound3D(m_pParent, ParamsAt(float3{0.0f, 0.0f, 20.0f}, 10.0f, 100.0f),
                                                "short.wav", C3DSound::ReleaseWhenFinished | C3DSound::Flat, 0.0f);
        ASSERT_NE(pSound, nullptr);
        // The thread is held while a second of game time, ten lengths, goes by.
        for (int i = 0; i < 20; ++i)
            frame();
        ASSERT_EQ(m_pParent->GetChildCount(), 1u) << "the sound waits for the thread";
        EXPECT_FALSE(pSound->IsPlaying());
        EXPECT_EQ(pSound->VoicesInFlight(), 1);
        EXPECT_EQ(m_engine.QueueSize(), 1u);
        // The thread's late step takes the start.
        m_engine.DrainQueue();
        if (bDevice) {
            EXPECT_EQ(m_engine.VoiceCount(), 1u) << "the late start still plays";
            frame();
            EXPECT_EQ(m_pParent->GetChildCount(), 1u) << "the sound lives while its voice plays";
            // The thread's steps until the voice has played out.
            WaitUntil([&] {
                m_engine.Tick();
                return m_engine.VoiceCount() == 0;
            });
        }
        EXPECT_EQ(pSound->VoicesInFlight(), 0);
        frame();
        EXPECT_EQ(m_pParent->GetChildCount(), 0u) << "released once the thread is done with it";
        EXPECT_EQ(m_engine.SpareOneShotCount(), 1u) << "and only then kept for the next one-shot";
        if (bDevice)
            m_engine.ReleaseDeviceForTest();
    }
}

// A one-shot asked for while no clock runs yet (the frame's game time reads
// below 0, as before a scene is bound) starts from its beginning at the
// clock's first reading and goes once over, instead of waiting unheard
// under its parent for ever.
TEST_F(SceneSoundTest, AOneShotAskedForBeforeTheClockRunsStartsAtItsFirstReading)
{
    WriteWav("short.wav", Tone(2205, 1)); // a tenth of a second
    const LightList lights;
    auto frame = [&](float fNow) {
        At(fNow);
        m_pParent->Update(float4x3::Identity());
        m_pParent->ApplyLights(lights);
    };
    At(FrameValues::kUnboundTime);
    C3DSound* pSound = m_engine.PlaySound3D(m_pParent, ParamsAt(float3{0.0f, 0.0f, 20.0f}, 10.0f, 100.0f),
                                            "short.wav", C3DSound::ReleaseWhenFinished | C3DSound::Flat, 0.0f);
    ASSERT_NE(pSound, nullptr);
    EXPECT_TRUE(pSound->IsPlaying()) << "asked for";
    frame(FrameValues::kUnboundTime);
    EXPECT_TRUE(Take().empty()) << "no voice while the clock does not run";
    frame(5.0f);
    const std::vector<QueuedCommand> commands = Take();
    ASSERT_EQ(commands.size(), 1u) << "the clock's first reading starts it";
    EXPECT_EQ(commands[0].kind, MESSAGE::StartVoice);
    EXPECT_EQ(commands[0].start, 0.0f) << "from its beginning";
    m_engine.DrainQueue(); // refused without a device: the thread is done with it
    frame(5.05f);
    EXPECT_EQ(m_pParent->GetChildCount(), 1u) << "heard out on its clock";
    frame(5.2f);
    EXPECT_EQ(m_pParent->GetChildCount(), 0u) << "then let go";
}

TEST_F(SceneSoundTest, AOneShotLetGoWhileStillQueuedOrPlayingIsNotHandedOutAgain)
{
    m_engine.CreateDeviceForTest();
    const LightList lights;
    const SoundPlayParams params = ParamsAt(float3{0.0f, 0.0f, 20.0f}, 10.0f, 100.0f);
    const uint32_t dwFlags = C3DSound::ReleaseWhenFinished | C3DSound::Flat;
    C3DSound* pFirst = m_engine.PlaySound3D(m_pParent, params, "two.wav", dwFlags, 0.0f);
    ASSERT_NE(pFirst, nullptr);
    m_pParent->Update(float4x3::Identity());
    m_pParent->ApplyLights(lights);
    ASSERT_EQ(pFirst->VoicesInFlight(), 1) << "its start waits for the thread";
    // Its holder lets go (its parent goes) before the thread took the start.
    pFirst->Release();
    EXPECT_EQ(m_engine.SpareOneShotCount(), 0u);
    m_engine.DrainQueue();
    // A voice still playing for the last use holds the sound back as well.
    C3DSound* pSecond = m_engine.PlaySound3D(m_pParent, params, "two.wav", dwFlags, 0.0f);
    m_pParent->Update(float4x3::Identity());
    m_pParent->ApplyLights(lights);
    m_engine.DrainQueue();
    ASSERT_EQ(m_engine.VoiceCount(), 1u);
    ASSERT_EQ(pSecond->VoicesInFlight(), 1);
    pSecond->Release();
    EXPECT_EQ(m_engine.SpareOneShotCount(), 0u);
    m_engine.ReleaseDeviceForTest();
}

TEST_F(SceneSoundTest, EffectKindsThinOutBursts)
{
    const SoundPlayParams params = ParamsAt(float3{0.0f, 0.0f, 20.0f}, 10.0f, 100.0f);
    // Kind 4: a second play within 0.05 s of game time is refused.
    EXPECT_TRUE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", 0, 4));
    At(10.04f);
    EXPECT_FALSE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", 0, 4));
    EXPECT_EQ(m_engine.GetLastEffectRefusal(), SoundEngine::EffectRefusal::Limit);
    At(10.06f);
    EXPECT_TRUE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", 0, 4));
    EXPECT_EQ(m_engine.GetEffectSoundCount(4), 2u);
    m_engine.ResetEffectKinds();
    EXPECT_TRUE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", 0, 4)) << "a new mission plays at once";

    // Kind 2: a sixth sound stops the oldest, which dies at its next tick.
    std::vector<C3DSound*> sounds;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", 0, 2));
        sounds.push_back(static_cast<C3DSound*>(m_pParent->GetChild(m_pParent->GetChildCount() - 1)));
    }
    EXPECT_EQ(m_engine.GetEffectSoundCount(2), 5u);
    ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", 0, 2));
    EXPECT_EQ(m_engine.GetEffectSoundCount(2), 5u);
    EXPECT_FALSE(sounds[0]->IsPlaying());
    EXPECT_TRUE(sounds[0]->GetFlags() & C3DSound::Killed);
    EXPECT_TRUE(sounds[1]->IsPlaying());
    const uint32_t before = m_pParent->GetChildCount();
    m_pParent->Update(float4x3::Identity());
    EXPECT_EQ(m_pParent->GetChildCount(), before - 1);

    // A refused sound is not reported as played; 0x10 keeps it out of the list.
    EXPECT_FALSE(m_engine.PlayEffectSound(m_pParent, params, "", 0, 2));
    EXPECT_EQ(m_engine.GetLastEffectRefusal(), SoundEngine::EffectRefusal::Refused);
    EXPECT_TRUE(m_engine.PlayEffectSound(m_pParent, params, "two.wav", C3DSound::NotAboveWater, 3));
    EXPECT_EQ(m_engine.GetEffectSoundCount(3), 0u);
    // A sound released by its holder leaves its kind's list.
    m_pParent->Release();
    m_pParent = new CAbstract3DObject();
    EXPECT_EQ(m_engine.GetEffectSoundCount(2), 0u);
    EXPECT_EQ(m_engine.GetEffectSoundCount(4), 0u);
}

TEST_F(SceneSoundTest, ASceneSoundPlaysItsSampleAsAnEffect)
{
    C3DSound gun(true);
    Setup(gun, "two.wav", float3{}, 12.0f, 400.0f);
    gun.SetVolume(-250);
    gun.SetPitch(0.9f);
    gun.SetFlags(C3DSound::NotUnderWater);
    ASSERT_TRUE(gun.PlayEffect(float3{0.0f, 0.0f, 30.0f}, C3DSound::DistanceDelay, m_pParent, 2));
    ASSERT_EQ(m_pParent->GetChildCount(), 1u);
    const auto* pShot = static_cast<const C3DSound*>(m_pParent->GetChild(0));
    // The distance delay was applied (and its flag cleared) by the start.
    EXPECT_EQ(pShot->GetFlags(),
              C3DSound::NotUnderWater | C3DSound::TestMediumAndReach | C3DSound::ReleaseWhenFinished);
    EXPECT_GE(pShot->GetStartTime(), 10.0f + 30.0f / 340.0f);
    EXPECT_LE(pShot->GetStartTime(), 10.1f + 30.0f / 340.0f + 0.001f);
    EXPECT_EQ(pShot->GetVolume(), -250);
    EXPECT_EQ(pShot->GetNearDistance(), 12.0f);
    EXPECT_EQ(pShot->GetFarDistance(), 400.0f);
    EXPECT_FLOAT_EQ(pShot->GetPitch(), 0.9f);
    EXPECT_EQ(pShot->GetSampleName(), StringA("two.wav"));
    EXPECT_EQ(m_engine.GetEffectSoundCount(2), 1u);
    EXPECT_FALSE(gun.IsPlaying()) << "the sound itself does not play";
}

TEST_F(SceneSoundTest, NearestKindsStopTheFarthestOfTheSameSample)
{
    // Kind 1 keeps nine of a sample that are at least as near as a new one.
    const float3 vcNear{0.0f, 0.0f, 20.0f};
    std::vector<C3DSound*> sounds;
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, ParamsAt(vcNear, 10.0f, 100.0f), "gun.wav", 0, 1));
        sounds.push_back(static_cast<C3DSound*>(m_pParent->GetChild(m_pParent->GetChildCount() - 1)));
    }
    EXPECT_EQ(m_engine.GetEffectSoundCount(1), 10u);
    EXPECT_TRUE(sounds[0]->GetFlags() & C3DSound::Killed);
    for (size_t i = 1; i < sounds.size(); ++i)
        EXPECT_FALSE(sounds[i]->GetFlags() & C3DSound::Killed);
    // A farther one, or another sample, stops nothing.
    ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, ParamsAt(float3{0.0f, 0.0f, 90.0f}, 10.0f, 100.0f), "gun.wav",
                                         0, 1));
    ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, ParamsAt(vcNear, 10.0f, 100.0f), "other.wav", 0, 1));
    EXPECT_EQ(m_engine.GetEffectSoundCount(1), 12u);
    for (size_t i = 1; i < sounds.size(); ++i)
        EXPECT_FALSE(sounds[i]->GetFlags() & C3DSound::Killed);
    // A nearer one: counted from the newest, the tenth of the sample that is
    // at least as far (the one at 90 m first) is stopped.
    ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, ParamsAt(float3{0.0f, 0.0f, 5.0f}, 10.0f, 100.0f), "gun.wav",
                                         0, 1));
    EXPECT_TRUE(sounds[2]->GetFlags() & C3DSound::Killed);
    EXPECT_FALSE(sounds[1]->GetFlags() & C3DSound::Killed);
    EXPECT_FALSE(sounds[3]->GetFlags() & C3DSound::Killed);
}

TEST_F(SceneSoundTest, MusicFadesBetweenTracksAndIgnoresTheSameNameInAnyCase)
{
    m_engine.PlayMusic("SOUNDS/MUSIC/First.ogm", true, 0.0f);
    auto* pFirst = static_cast<C3DSound*>(m_engine.GetMusic());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetFlags(), 0x745u);
    EXPECT_TRUE(pFirst->IsPersistent());
    EXPECT_FALSE(pFirst->RunsOnGameClock());
    EXPECT_EQ(m_engine.FreeSoundCount(), 1u);
    // Nothing played before: a short fade in, looped.
    const C3DSound::FADE_EFFECT* pFadeIn = FadeOf(*pFirst);
    ASSERT_NE(pFadeIn, nullptr);
    EXPECT_FLOAT_EQ(pFadeIn->m_fEndTime - pFadeIn->m_fStartTime, 0.2f);
    EXPECT_EQ(pFadeIn->m_dwFlags, C3DSound::FADE_EFFECT::Volume | C3DSound::FADE_EFFECT::PlayLooped);
    EXPECT_EQ(pFadeIn->m_fStartValue, -10000.0f);
    EXPECT_FALSE(m_engine.IsMusicPlaying("")) << "not started before its first tick";
    pFirst->UpdateFree();
    EXPECT_TRUE(m_engine.IsMusicPlaying("sounds/music/first.OGM"));
    pFirst->SetVolume(-100);
    EXPECT_TRUE(m_engine.IsOtherMusicPlaying(""));
    EXPECT_TRUE(m_engine.IsOtherMusicPlaying("SOUNDS/MUSIC/Victory_Theme.ogm"));
    EXPECT_FALSE(m_engine.IsOtherMusicPlaying("Sounds/Music/First.ogm"));
    m_engine.PlayMusic("sounds/music/FIRST.ogm", true, 0.0f);
    EXPECT_EQ(m_engine.GetMusic(), pFirst);
    EXPECT_EQ(pFirst->GetEffectCount(), 1u);

    // Another name: the old one fades out over 2 s, the new one in over 1 s.
    m_engine.PlayMusic("SOUNDS/MUSIC/Second.ogm", false, 0.0f);
    auto* pSecond = static_cast<C3DSound*>(m_engine.GetMusic());
    ASSERT_NE(pSecond, pFirst);
    EXPECT_EQ(m_engine.GetPreviousMusic(), pFirst);
    const C3DSound::FADE_EFFECT* pFadeOut = FadeOf(*pFirst, 1);
    ASSERT_NE(pFadeOut, nullptr);
    EXPECT_FLOAT_EQ(pFadeOut->m_fEndTime - pFadeOut->m_fStartTime, 2.0f);
    EXPECT_EQ(pFadeOut->m_fEndValue, -10000.0f);
    EXPECT_FLOAT_EQ(FadeOf(*pSecond)->m_fEndTime - FadeOf(*pSecond)->m_fStartTime, 1.0f);
    EXPECT_EQ(FadeOf(*pSecond)->m_dwFlags, C3DSound::FADE_EFFECT::Volume | C3DSound::FADE_EFFECT::PlayOnce);

    // A start position plays into the file and fades in over 1 s.
    m_engine.StopMusic();
    EXPECT_EQ(m_engine.GetMusic(), nullptr);
    EXPECT_EQ(m_engine.GetPreviousMusic(), pSecond);
    m_engine.PlayMusic("SOUNDS/MUSIC/Third.ogm", true, 30.0f);
    auto* pThird = static_cast<C3DSound*>(m_engine.GetMusic());
    EXPECT_EQ(pThird->GetStartOffset(), 30.0f);
    EXPECT_FLOAT_EQ(FadeOf(*pThird)->m_fEndTime - FadeOf(*pThird)->m_fStartTime, 1.0f);

    // Without a device or a name only the fade out happens.
    m_engine.SetDeviceReadyForTest(false);
    m_engine.PlayMusic("SOUNDS/MUSIC/Fourth.ogm", true, 0.0f);
    EXPECT_EQ(m_engine.GetMusic(), nullptr);
    EXPECT_EQ(m_engine.GetPreviousMusic(), pThird);
}

TEST_F(SceneSoundTest, MusicVolumeDuckingAndPitch)
{
    m_engine.PlayMusic("SOUNDS/MUSIC/First.ogm", true, 0.0f);
    auto* pMusic = static_cast<C3DSound*>(m_engine.GetMusic());
    m_engine.SetMusicVolume(-600);
    EXPECT_TRUE(m_engine.IsMusicDucked());
    const C3DSound::FADE_EFFECT* pFade = FadeOf(*pMusic, 1);
    ASSERT_NE(pFade, nullptr);
    EXPECT_EQ(pFade->m_fEndValue, -600.0f);
    EXPECT_FLOAT_EQ(pFade->m_fEndTime - pFade->m_fStartTime, 4.0f);
    m_engine.SetMusicVolume(0);
    EXPECT_FALSE(m_engine.IsMusicDucked());

    // Ducking needs music and voice levels close together and both heard.
    const struct {
        int music, voice;
        bool ducks;
    } cases[] = {{100, 100, true}, {50, 70, true}, {100, 60, false}, {15, 15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " " << c.voice);
        m_engine.SetMusicVolume(0);
        m_engine.SetMusicVolumeLevel(c.music);
        m_engine.SetVoiceVolume(c.voice);
        const uint32_t effects = pMusic->GetEffectCount();
        m_engine.DuckMusic();
        EXPECT_EQ(m_engine.IsMusicDucked(), c.ducks);
        EXPECT_EQ(pMusic->GetEffectCount(), effects + (c.ducks ? 1u : 0u));
    }
    m_engine.SetMusicPitch(0.8f);
    EXPECT_EQ(pMusic->GetPitch(), 0.8f);
    std::unique_ptr<CBgMusic> pMade(m_engine.CreateMusic("x.ogm"));
    EXPECT_EQ(pMade->GetPitch(), 0.8f);
}

TEST_F(SceneSoundTest, SpeechTakesTheFlatVoicesLevelAndPitch)
{
    CSpeechSound* pSpeech = m_engine.CreateSpeechSound();
    EXPECT_EQ(pSpeech->GetFlags(), 0x10184u);
    EXPECT_EQ(pSpeech->GetVolume(), 0);
    EXPECT_EQ(pSpeech->GetPitch(), 1.0f);
    EXPECT_FALSE(pSpeech->IsPersistent());
    pSpeech->Release();
    m_engine.Set2DVoicesVolume(50);
    m_engine.Set2DVoicesPitch(1.2f);
    pSpeech = m_engine.CreateSpeechSound();
    EXPECT_EQ(pSpeech->GetVolume(), SoundEngine::LevelToMillibels(50));
    EXPECT_EQ(pSpeech->GetPitch(), 1.2f);
    pSpeech->Release();
}

// Finished one-shots are kept by the engine and handed out again: a one-shot
// in play allocates nothing once some have finished, and a reused one starts
// as a new one would.

constexpr uint32_t kCreakFlags = C3DSound::ReleaseWhenFinished | C3DSound::NotUnderWater | C3DSound::TestMediumAndReach;

TEST_F(SceneSoundTest, OneShotsInTurnAllocateNothingOnceSomeHaveFinished)
{
    // Random samples with names too long for a string's inline room.
    SoundPathList paths;
    for (const char* pszName :
         {"hull_creak_far_starboard_01.wav", "hull_creak_amidships_02.wav", "hull_creak_long_port_side_03.wav"}) {
        WriteWav(pszName, Tone(2205, 1)); // a tenth of a second
        paths.m_paths.AddTail(pszName);
    }
    const SoundPlayParams params = ParamsAt(float3{0.0f, 0.0f, 20.0f}, 10.0f, 100.0f);
    const LightList lights;
    float fNow = 10.0f;
    // One creak and the frames until it has finished and left its parent.
    auto creak = [&] {
        ASSERT_TRUE(m_engine.PlayEffectSound(m_pParent, params, paths.Next(), kCreakFlags, 0));
        for (int frame = 0; frame < 20 && m_pParent->GetChildCount() > 0; ++frame) {
            fNow += 0.05f;
            At(fNow);
            m_pParent->Update(float4x3::Identity());
            m_pParent->ApplyLights(lights);
            m_engine.DrainQueue();
        }
        ASSERT_EQ(m_pParent->GetChildCount(), 0u) << "the creak finishes";
    };
    // The first walk through the samples.
    for (int i = 0; i < 3; ++i)
        creak();
    testsupport::AllocationWindow window;
    for (int i = 0; i < 30; ++i)
        creak();
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    EXPECT_EQ(m_engine.SpareOneShotCount(), 1u);
}

TEST_F(SceneSoundTest, AReusedOneShotStartsAsANewOne)
{
    // The first use leaves behind all it can.
    auto* pOther = new CAbstract3DObject();
    SoundPlayParams used = ParamsAt(float3{1.0f, 2.0f, 3.0f}, 30.0f, 300.0f);
    used.lVolume = -2500;
    used.fPitch = 0.5f;
    C3DSound* pFirst = m_engine.PlaySound3D(pOther, used, "half.wav",
                                            C3DSound::Flat | C3DSound::RandomPitch | C3DSound::DistanceDelay, 3.0f);
    ASSERT_NE(pFirst, nullptr);
    for (float fMoved : {0.0f, 5.0f, 10.0f}) {
        pOther->GetLocalMatrix().SetTranslation(float3{fMoved, 0.0f, 0.0f});
        At(10.0f + fMoved / 10.0f);
        pOther->Update(float4x3::Identity());
    }
    pFirst->AddFadeEffect(C3DSound::FADE_EFFECT::Volume, 11.0f, 0.0f, 12.0f, -1000.0f);
    pFirst->SetStereoType(1);
    pFirst->SetRolloff(2.0f);
    pFirst->AddFlags(C3DSound::Killed);
    int nReleaseSignals = 0;
    pFirst->signalRelease.connect([&nReleaseSignals] { ++nReleaseSignals; });
    pFirst->Release();
    EXPECT_EQ(nReleaseSignals, 1) << "holders let go of a sound given back";
    EXPECT_EQ(pOther->GetChildCount(), 0u);

    At(20.0f);
    C3DSound* pSound = m_engine.PlaySound3D(m_pParent, ParamsAt(float3{}, 10.0f, 100.0f), "two.wav", 0, 0.0f);
    ASSERT_EQ(pSound, pFirst) << "the finished one-shot is used again";
    const struct {
        const char* what;
        double got, fresh;
    } fields[] = {
        {"flags", double(pSound->GetFlags()), 0.0},
        {"pitch", pSound->GetPitch(), 1.0},
        {"volume", double(pSound->GetVolume()), 0.0},
        {"parent", double(pSound->GetParent() == m_pParent), 1.0},
        {"start (no delay)", pSound->GetStartTime(), 20.0},
        {"play length", pSound->GetPlayLength(), 2.0},
        {"effects", double(pSound->GetEffectCount()), 0.0},
        {"stereo type", double(pSound->GetStereoType()), 0.0},
        {"rolloff", pSound->GetRolloff(), 0.0},
        {"global voice", double(pSound->IsGlobalVoice()), 0.0},
        {"velocity", double(Length(pSound->GetAverageVelocity())), 0.0},
        {"last tick", pSound->GetLastTickTime(), -1.0},
    };
    for (const auto& field : fields)
        EXPECT_DOUBLE_EQ(field.got, field.fresh) << field.what;
    pSound->Release();
    EXPECT_EQ(nReleaseSignals, 1) << "the first use's holders went with it";
    pOther->Release();
}

TEST_F(SceneSoundTest, KeptOneShotsAreBoundedAndGoWithTheEngine)
{
    std::vector<C3DSound*> sounds;
    for (size_t i = 0; i < SoundEngine::kSpareOneShotCap + 8; ++i)
        sounds.push_back(m_engine.PlaySound3D(m_pParent, ParamsAt(float3{}, 10.0f, 100.0f), "half.wav", 0, 0.0f));
    for (C3DSound* pSound : sounds)
        pSound->Release();
    EXPECT_EQ(m_engine.SpareOneShotCount(), SoundEngine::kSpareOneShotCap);
    // Released after the engine stopped, a one-shot is simply destroyed.
    C3DSound* pLate = m_engine.PlaySound3D(m_pParent, ParamsAt(float3{}, 10.0f, 100.0f), "half.wav", 0, 0.0f);
    m_engine.StopThread();
    EXPECT_EQ(m_engine.SpareOneShotCount(), 0u);
    pLate->Release();
    EXPECT_EQ(m_pParent->GetChildCount(), 0u);
}

} // namespace
