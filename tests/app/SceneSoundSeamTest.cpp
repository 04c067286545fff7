// The program's sound seam brings the scene-sound library with it: the
// engine makes scene sounds through it, the root's click and the mission
// switch reach it, and particle effects get their sounds from it.
#include "app/ParticleSoundSeam.h"
#include "app/SoundEngineSeam.h"
#include "app/seams/ClientSeams.h"
#include "app/seams/StartupSeams.h"
#include "config/StartupSettings.h"
#include "core/XmlDocument.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "soundscene/C3DSoundRnd.h"
#include "soundscene/SceneSoundLibrary.h"
#include "view/ParticleEffectDesc.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneSoundSeamTest, TheStartupSoundSeamRegistersSceneSoundsAndPlaysThroughThem)
{
    testsupport::TempDir dir;
    StartupSettings settings(dir.str().c_str());
    StartupSeams::SetSoundFactory(&SoundEngineSeam::Create);
    std::unique_ptr<SoundSeam> pSeam = StartupSeams::CreateSound(settings);
    StartupSeams::SetSoundFactory(nullptr);
    ASSERT_NE(pSeam, nullptr);
    EXPECT_EQ(GetSceneSoundServices(), &SceneSoundLibrary::Instance());
    SoundEngine* pEngine = static_cast<SoundEngineSeam&>(*pSeam).Engine();
    pEngine->SetDeviceReadyForTest(true);

    // The root's click goes through the client's seam to a flat scene sound.
    ClientSeams::SetSound(pSeam.get());
    ClientSeams::Sound().PlaySound2D("Sounds\\Menu\\Button_Click_08.wav");
    EXPECT_EQ(pEngine->FreeSoundCount(), 1u);
    ClientSeams::Sound().PlaySound2D("");
    EXPECT_EQ(pEngine->FreeSoundCount(), 1u);

    // A video's sound track is a scene sound made through the library.
    ISceneSound* pTrack = pEngine->PlayVideoSound("0.ptv");
    ASSERT_NE(pTrack, nullptr);
    EXPECT_EQ(pTrack->GetSoundFlags(), uint32_t(C3DSound::Streaming | C3DSound::HeadRelative));
    EXPECT_EQ(pTrack->GetSampleName(), StringA("0.ptv"));
    pEngine->ReleaseVideoSound();

    // The mission switch lets an audible victory theme play on, other music fades.
    pEngine->PlayMusic("SOUNDS/MUSIC/Victory_Theme.ogm", false, 0.0f);
    auto* pTheme = static_cast<C3DSound*>(pEngine->GetMusic());
    pTheme->UpdateFree();
    pTheme->SetVolume(0);
    ClientSeams::Sound().FadeOutMusicForSwitch();
    EXPECT_EQ(pEngine->GetMusic(), pTheme);
    pEngine->PlayMusic("SOUNDS/MUSIC/Other.ogm", false, 0.0f);
    static_cast<C3DSound*>(pEngine->GetMusic())->UpdateFree();
    ClientSeams::Sound().FadeOutMusicForSwitch();
    EXPECT_EQ(pEngine->GetMusic(), nullptr);

    // Particle effects read their sounds through it, and their emitters
    // play them as random-sample scene sounds.
    ASSERT_EQ(&ParticleSounds::Get(), &ParticleSoundSeam::Instance());
    {
        ParticleEffectDesc effect;
        XmlDocument doc;
        doc.ParseText("<root><period_time val=\"1\"/><sound><near_distance val=\"200\"/>"
                      "<sound_path>SOUNDS/Navals/Explosion.wav</sound_path><looped_playback val=\"1\"/></sound></root>");
        effect.LoadXml(doc);
        ASSERT_NE(effect.sound, nullptr);
        EXPECT_TRUE(effect.sound->IsReady());
        EXPECT_TRUE(effect.sound->IsLoopedPlayback());
        XmlDocument saved;
        effect.SaveXml(saved);
        const pugi::xml_node written = saved.GetCursor().child("sound");
        EXPECT_STREQ(written.child_value("sound_path"), "SOUNDS/Navals/Explosion.wav");
        EXPECT_STREQ(written.child("near_distance").attribute("val").value(), "200");

        std::unique_ptr<IParticleSound> pOwn = ParticleSounds::Get().CreateSound();
        ASSERT_NE(pOwn, nullptr);
        EXPECT_FALSE(pOwn->IsReady());
        pOwn->Assign(*effect.sound);
        pOwn->PrepareOneShot();
        auto& sound = static_cast<C3DSoundRnd&>(pOwn->Object());
        EXPECT_TRUE(pOwn->IsReady());
        EXPECT_EQ(sound.GetNearDistance(), 200.0f);
        EXPECT_EQ(sound.GetFlags() & 0x5008u, 0x5008u);
        EXPECT_LT(sound.GetPauseEnd(), -99.0f) << "its last play lies far back";
    }

    ClientSeams::SetSound(nullptr);
    pSeam->Stop();
    EXPECT_EQ(GetSceneSoundServices(), nullptr);
    EXPECT_NE(&ParticleSounds::Get(), &ParticleSoundSeam::Instance());
}

} // namespace
