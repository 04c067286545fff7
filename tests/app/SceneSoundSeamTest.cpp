// The program's sound seam brings the scene-sound library with it: the
// engine makes scene sounds through it, the root's click and the mission
// switch reach it.
#include "app/SoundEngineSeam.h"
#include "app/seams/ClientSeams.h"
#include "app/seams/StartupSeams.h"
#include "config/StartupSettings.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "soundscene/SceneSoundLibrary.h"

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

    ClientSeams::SetSound(nullptr);
    pSeam->Stop();
    EXPECT_EQ(GetSceneSoundServices(), nullptr);
}

} // namespace
