// The ambient sound's rules, on an engine whose queue fills without a device.
#include "../soundscene/SceneSoundFixture.h"

#include "environment/CEnvironmentSound.h"
#include "environment/EnvironmentServices.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class TacticView final : public EnvironmentServices {
public:
    bool IsTacticView() const override { return bTactic; }
    bool bTactic = false;
};

class EnvironmentSoundTest : public SceneSoundTest {
protected:
    void SetUp() override
    {
        SceneSoundTest::SetUp();
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        FrameValues& frame = CurrentFrame();
        frame.bInLogic = true;
        frame.Bind(*m_pRoot);
        frame.pCamera = &m_camera;
        frame.fStep = 0.5f;
        At(10.0f);
        CEnvironmentSound::ResetSharedState();
        CEnvironmentSound::SetFadeSpeeds(1.0f, 1.0f);
        // Four and eight seconds of sound.
        WriteWav("four.wav", Tone(4 * 22050, 1));
        WriteWav("eight.wav", Tone(8 * 22050, 1));
        WriteWav("sea.wav", Tone(22050, 1));
        WriteWav("under.wav", Tone(22050, 1));
    }
    void TearDown() override
    {
        EnvironmentServices::Set(nullptr);
        m_pSound.reset();
        m_pRoot->Release();
        CurrentFrame().bInLogic = false;
        CEnvironmentSound::ResetSharedState();
        SceneSoundTest::TearDown();
    }

    CEnvironmentSound& Sound()
    {
        if (!m_pSound) {
            m_pSound = std::make_unique<CEnvironmentSound>();
            m_pSound->sound_sea.SetSampleName("sea.wav");
            m_pSound->sound_sea.SetConfiguredVolume(-600);
            m_pSound->sound_underworld.SetSampleName("under.wav");
            m_pSound->sound_underworld.SetConfiguredVolume(-800);
            m_pSound->sound_wind.SetSampleName("half.wav");
            m_pSound->sound_wind_stereo.SetSampleName("two.wav");
        }
        return *m_pSound;
    }

    uint32_t OneShotsInRoot() const
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i) {
            auto* pSound = dynamic_cast<C3DSound*>(m_pRoot->GetChild(i));
            n += pSound && !pSound->IsPersistent();
        }
        return n;
    }

    CRootObject* m_pRoot = nullptr;
    std::unique_ptr<CEnvironmentSound> m_pSound;
};

// The gap between sea sounds: the mean sample length over the count, never
// below three seconds; an empty list or a tiny count switches them off.
TEST_F(EnvironmentSoundTest, TheOneShotIntervalFollowsTheSamplesAndCount)
{
    for (const auto& [fCount, fInterval] : std::vector<std::tuple<float, float>>{{1.0f, 6.0f}, {2.0f, 3.0f},
                                                                               {4.0f, 3.0f}}) {
        SCOPED_TRACE(fCount);
        CEnvironmentSound sound;
        sound.sea_sounds.Add("four.wav");
        sound.sea_sounds.Add("eight.wav");
        sound.sea_sounds_count = fCount;
        sound.SetSea(true);
        EXPECT_NEAR(sound.GetOneShotInterval(), fInterval, 0.01f);
        // Switching on what is on changes nothing.
        sound.sea_sounds_count = 0.5f;
        sound.SetSea(true);
        EXPECT_NEAR(sound.GetOneShotInterval(), fInterval, 0.01f);
        EXPECT_EQ(sound.sea_sounds_count, 0.5f);
    }
    CEnvironmentSound few;
    few.sea_sounds.Add("four.wav");
    few.sea_sounds_count = 0.005f;
    few.SetSea(true);
    EXPECT_EQ(few.sea_sounds_count, 0.0f);
    EXPECT_TRUE(few.sea_sounds.IsEmpty());
}

// A fade out moves a step's share of the way to -4500 and stops the sound on
// the step that begins there; a fade in stops at the configured level and
// starts the sound only while it still has a way to go.
TEST_F(EnvironmentSoundTest, FadesMoveByTheStepAndStopOrStartAtTheirEnds)
{
    C3DSoundEnvironment sea;
    sea.SetSampleName("sea.wav");
    sea.SetConfiguredVolume(-600);
    sea.SetVolume(0);
    sea.Play(true, 0.0f);
    CEnvironmentSound::FadeOut(sea, 0.5f);
    EXPECT_EQ(sea.GetVolume(), -2250);
    std::vector<int32_t> levels;
    while (sea.IsPlaying() && levels.size() < 100) {
        CEnvironmentSound::FadeOut(sea, 0.5f);
        levels.push_back(sea.GetVolume());
    }
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels.back(), -4500) << "stopped at the bottom";
    EXPECT_EQ(levels[levels.size() - 2], -4500) << "on the step that began there";
    EXPECT_FALSE(sea.IsPlaying());

    CEnvironmentSound::FadeIn(sea, 0.5f);
    EXPECT_EQ(sea.GetVolume(), -2550);
    EXPECT_TRUE(sea.IsPlaying()) << "a fade in starts the sound";
    for (int i = 0; i < 40; ++i)
        CEnvironmentSound::FadeIn(sea, 0.5f);
    EXPECT_EQ(sea.GetVolume(), -600);
    sea.Stop(-1.0f);
    CEnvironmentSound::FadeIn(sea, 0.5f);
    EXPECT_FALSE(sea.IsPlaying()) << "at its level, a fade in starts nothing";
}

// The second wind layer quietens with height; the wind sits at the camera's
// height below its own height, at the origin above it.
TEST_F(EnvironmentSoundTest, TheSecondWindQuietensWithHeight)
{
    CEnvironmentSound& sound = Sound();
    sound.sound_wind_height = 50.0f;
    sound.sound_wind_stereo_height = 60.0f;
    sound.Init();
    for (const auto& [fHeight, lLevel, fWindY] : std::vector<std::tuple<float, int32_t, float>>{
             {-5.0f, 0, -55.0f}, {0.0f, 0, -50.0f}, {30.0f, -1250, -20.0f}, {60.0f, -2500, 0.0f}, {90.0f, -2500, 0.0f}}) {
        SCOPED_TRACE(fHeight);
        m_camera.vcEye = float3(100.0f, fHeight, -40.0f);
        sound.UpdateSounds(m_camera);
        EXPECT_EQ(sound.sound_wind_stereo.GetVolume(), lLevel);
        EXPECT_EQ(sound.sound_wind.GetWorldPosition(), float3(0.0f, fWindY, 0.0f));
        EXPECT_TRUE(sound.sound_wind.IsPlaying());
        EXPECT_TRUE(sound.sound_wind_stereo.IsPlaying());
    }
}

// Crossing the surface fades the sea out and the under-water sound in;
// switching the sea off silences and detaches both.
TEST_F(EnvironmentSoundTest, TheSeaFadesAcrossTheSurfaceAndSwitchesOffWhole)
{
    CEnvironmentSound& sound = Sound();
    sound.Init();
    EXPECT_EQ(sound.GetState(), uint32_t(CEnvironmentSound::SeaOn | CEnvironmentSound::WindOn));
    EXPECT_EQ(sound.sound_sea.GetParent(), m_pRoot);
    EXPECT_EQ(sound.sound_underworld.GetParent(), m_pRoot);
    m_camera.vcEye = float3(0.0f, 10.0f, 0.0f);
    for (int i = 0; i < 30; ++i)
        sound.UpdateSounds(m_camera);
    EXPECT_TRUE(sound.sound_sea.IsPlaying());
    EXPECT_EQ(sound.sound_sea.GetVolume(), -600);
    EXPECT_FALSE(sound.sound_underworld.IsPlaying());
    EXPECT_EQ(sound.sound_sea.GetWorldPosition(), float3(0.0f, 10.0f, 0.0f));

    m_camera.vcEye = float3(0.0f, -3.0f, 0.0f);
    m_camera.bUnderWater = true;
    for (int i = 0; i < 30; ++i)
        sound.UpdateSounds(m_camera);
    EXPECT_FALSE(sound.sound_sea.IsPlaying()) << "faded out and stopped";
    EXPECT_TRUE(sound.sound_underworld.IsPlaying());
    EXPECT_EQ(sound.sound_underworld.GetVolume(), -800);

    m_camera.bUnderWater = false;
    sound.UpdateSounds(m_camera);
    EXPECT_TRUE(sound.sound_sea.IsPlaying());
    sound.SetSea(false);
    EXPECT_FALSE(sound.sound_sea.IsPlaying());
    EXPECT_FALSE(sound.sound_underworld.IsPlaying());
    EXPECT_EQ(sound.sound_sea.GetParent(), nullptr);
    EXPECT_EQ(sound.sound_underworld.GetParent(), nullptr);
    // Off, the step leaves the sea alone.
    sound.UpdateSounds(m_camera);
    EXPECT_FALSE(sound.sound_sea.IsPlaying());
    sound.ReleaseResources();
    EXPECT_EQ(sound.GetState(), 0u);
    EXPECT_EQ(sound.sound_wind.GetParent(), nullptr);
}

// Sea sounds start only while the camera is low over the sea and the view is
// not tactical; the checks go on meanwhile, and the first permitted check
// counts all the time since the last counted one.
TEST_F(EnvironmentSoundTest, SeaSoundsStartOnlyLowOverTheSeaOutsideTheTacticalView)
{
    TacticView services;
    EnvironmentServices::Set(&services);
    CEnvironmentSound& sound = Sound();
    sound.sea_sounds.Add("four.wav");
    sound.sea_sounds.Add("eight.wav");
    sound.sea_sounds_count = 2.0f;
    sound.sea_sound_radius = 40.0f;
    sound.Init();
    ASSERT_NEAR(sound.GetOneShotInterval(), 3.0f, 0.01f);
    float fTime = 10.0f;
    m_camera.vcEye = float3(0.0f, 10.0f, 0.0f);
    const auto runFor = [&](float fSeconds) {
        for (const float fEnd = fTime + fSeconds; fTime < fEnd;) {
            fTime += 0.5f;
            At(fTime);
            sound.UpdateSounds(m_camera);
        }
    };
    // One counted check, too soon for a sound.
    runFor(1.0f);
    EXPECT_EQ(OneShotsInRoot(), 0u);
    struct Case {
        const char* what;
        float fHeight;
        bool bTactic;
    };
    for (const Case& c : {Case{"on the surface", 0.0f, false}, Case{"below it", -2.0f, false},
                          Case{"at the radius", 40.0f, false}, Case{"tactical", 10.0f, true}}) {
        SCOPED_TRACE(c.what);
        m_camera.vcEye = float3(0.0f, c.fHeight, 0.0f);
        services.bTactic = c.bTactic;
        runFor(20.0f);
        EXPECT_EQ(OneShotsInRoot(), 0u);
    }
    m_camera.vcEye = float3(500.0f, 10.0f, -300.0f);
    services.bTactic = false;
    // The next check is at most one interval away; all the time since the
    // counted check counts at once.
    runFor(3.5f);
    ASSERT_EQ(OneShotsInRoot(), 1u);
    for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i) {
        auto* pShot = dynamic_cast<C3DSound*>(m_pRoot->GetChild(i));
        if (!pShot || pShot->IsPersistent())
            continue;
        const float3 at = pShot->GetLocalMatrix().Translation();
        EXPECT_LE(std::fabs(at.x - 500.0f), 40.0f);
        EXPECT_LE(std::fabs(at.z + 300.0f), 40.0f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_EQ(pShot->GetVolume(), -1000);
        EXPECT_FLOAT_EQ(pShot->GetFarDistance(), pShot->GetNearDistance() + 220.0f);
        EXPECT_TRUE(pShot->GetSampleName() == "four.wav" || pShot->GetSampleName() == "eight.wav");
    }
}

} // namespace
