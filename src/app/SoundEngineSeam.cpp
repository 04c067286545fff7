/*
 * Owns the sound engine and passes the client's volume, music, listener and mission-change
 * requests on to it. Construction creates the engine and installs the scene library, particle and
 * GUI sound hooks; Stop takes them down again. After Stop the engine pointer is null, and the
 * calls that need the engine do nothing or answer false. The video table and the naval presets
 * have their own release calls, which Stop does not make.
 */
#include "app/SoundEngineSeam.h"

#include "app/ParticleSoundSeam.h"
#include "app/seams/ClientSeams.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "environment/EnvironmentObject.h"
#include "gui/InterfaceSound.h"
#include "config/ISceneRoot.h"
#include "sound/SoundEngine.h"
#include "soundscene/CNavalSoundsPresetManager.h"
#include "soundscene/SceneSoundLibrary.h"
#include "soundscene/VideoManager.h"

#include <cstdint>

namespace {
constexpr const char* kVictoryTheme = "SOUNDS/MUSIC/Victory_Theme.ogm";
constexpr const char* kDefeatTheme = "SOUNDS/MUSIC/Defeat_Theme.ogm";

// The root's address serves as its key, so the same root gives the same key; the value is never
// turned back into a pointer here.
int64_t SceneKeyOf(const ISceneRoot* pRoot) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pRoot)); }

// The GUI's click sounds, played by the engine while it runs.
void PlayGuiSound(int nSample)
{
    // The hook is a plain function with no seam object to hand, so the engine is looked up at each
    // click.
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->PlayInterfaceSound(nSample);
}
} // namespace

// The initializer list creates the engine before the body installs the hooks that lead to it.
SoundEngineSeam::SoundEngineSeam() : m_pEngine(std::make_unique<SoundEngine>())
{
    SceneSoundLibrary::Register();
    ParticleSounds::Set(&ParticleSoundSeam::Instance());
    Gui::setInterfaceSoundHook(&PlayGuiSound);
}

// Harmless after an explicit Stop, which leaves the engine null and so makes a second call return
// at once.
SoundEngineSeam::~SoundEngineSeam() { Stop(); }

std::unique_ptr<SoundSeam> SoundEngineSeam::Create(const StartupSettings&)
{
    return std::make_unique<SoundEngineSeam>();
}

void SoundEngineSeam::ResumeThread()
{
    if (!m_pEngine)
        return;
    // The alive flag and the warm-source request are set first, so both are in place when the
    // thread runs on.
    m_pEngine->SetClientAlive(true);
    m_pEngine->RequestWarmSources();
    m_pEngine->ResumeThread();
}

void SoundEngineSeam::ClientDestroying()
{
    // Only lowers the flag; the thread and the engine stay until Stop.
    if (m_pEngine)
        m_pEngine->SetClientAlive(false);
}

void SoundEngineSeam::InitForRoot(ISceneRoot* pRoot)
{
    if (m_pEngine && pRoot)
        m_pEngine->AddSceneListener(SceneKeyOf(pRoot));
}

bool SoundEngineSeam::HasDevice() const { return m_pEngine && m_pEngine->HasDevice(); }

bool SoundEngineSeam::IsEnabled() const { return m_pEngine && m_pEngine->IsDeviceReady(); }

void SoundEngineSeam::SetEnabled(bool bEnabled)
{
    if (m_pEngine)
        m_pEngine->EnableSound(bEnabled);
}

void SoundEngineSeam::SetGameSoundScale(float fScale)
{
    if (m_pEngine)
        m_pEngine->SetPauseFactor(fScale);
}

void SoundEngineSeam::PlaySound2D(const char* pszPath)
{
    // Null and empty paths are ignored before they reach the engine.
    if (m_pEngine && pszPath && *pszPath)
        m_pEngine->PlaySound2D(pszPath);
}

void SoundEngineSeam::FadeOutMusicForSwitch()
{
    if (!m_pEngine)
        return;
    // An audible victory or defeat theme plays on into the next mission.
    const bool bTheme = m_pEngine->IsMusicPlaying(kVictoryTheme) || m_pEngine->IsMusicPlaying(kDefeatTheme);
    if (bTheme && m_pEngine->IsOtherMusicPlaying(""))
        return;
    m_pEngine->StopMusic();
}

void SoundEngineSeam::FadeOutMusic()
{
    if (m_pEngine && m_pEngine->IsMusicPlaying(""))
        m_pEngine->StopMusic();
}

void SoundEngineSeam::UpdateListener(ISceneRoot* pRoot)
{
    if (!m_pEngine)
        return;
    LISTENER_PARAMS params;
    if (ICamera* pCamera = pRoot ? pRoot->GetCamera() : nullptr) {
        // The mask names the fields filled in here; without a camera these three bits are not
        // added.
        params.nMask = LISTENER_PARAMS::Orientation | LISTENER_PARAMS::Position | LISTENER_PARAMS::Velocity;
        params.vcPosition = pCamera->GetEyePosition();
        params.vcFront = pCamera->GetLookVector();
        params.vcUp = pCamera->GetUpVector();
        params.vcVelocity = pCamera->GetVelocity();
    }
    IEnvironment* pEnvironment = pRoot ? pRoot->GetEnvironment() : nullptr;
    // Starting values for GetSoundEnvironment to overwrite; they reach params only when it returns
    // true.
    int32_t index = -1, room = -1000;
    auto* pWorld = dynamic_cast<CEnvironmentObject*>(pEnvironment);
    ICamera* pListenerCamera = pRoot ? pRoot->GetCamera() : nullptr;
    // A CEnvironmentObject with a camera chooses its own preset. Without a camera it falls to the
    // next branch, as other environments do, and is asked for an index and a room value.
    if (pWorld && pListenerCamera) {
        // The environment sends its reverb only when the camera's medium changes.
        pWorld->SelectReverbPreset(params, *pListenerCamera);
        m_bEnvironmentSent = true;
    } else if (pEnvironment && pEnvironment->GetSoundEnvironment(index, room)) {
        params.nMask |= LISTENER_PARAMS::Environment;
        params.nEnvironment = index;
        params.lRoom = room;
        m_bEnvironmentSent = true;
    } else if (m_bEnvironmentSent) {
        // The environment is gone: no reverb, once.
        params.nMask |= LISTENER_PARAMS::Environment;
        // With the flag down, the next update without an environment takes none of the branches
        // and leaves the Environment bit alone.
        m_bEnvironmentSent = false;
    }
    m_pEngine->UpdateListener(params);
}

void SoundEngineSeam::ResetForMission()
{
    if (!m_pEngine)
        return;
    // Clearing comes before loading: a reset after LoadAmmoTypes or the preload could take away
    // what they had just set up.
    m_pEngine->RequestPurge();
    m_pEngine->ResetEffectKinds();
    ClientSeams::Services().LoadAmmoTypes();
    m_pEngine->PreloadCommonSounds();
    CNavalSoundsPresetManager::Load();
}

void SoundEngineSeam::EnsureVideoTable() { VideoManager::Instance(); }

void SoundEngineSeam::DestroyVideoTable() { VideoManager::DestroyInstance(); }

void SoundEngineSeam::ReleaseNavalPresets() { CNavalSoundsPresetManager::DestroyInstance(); }

void SoundEngineSeam::Stop()
{
    if (!m_pEngine)
        return;
    // The thread must stop before the engine is destroyed, or it would go on running on a freed
    // object.
    m_pEngine->StopThread();
    m_pEngine.reset();
    SceneSoundLibrary::Unregister();
    // Cleared only while it is still this file's function, so a hook installed later by other code
    // survives.
    if (Gui::interfaceSoundHook() == &PlayGuiSound)
        Gui::setInterfaceSoundHook(nullptr);
    // The same test by address: another particle sound receiver is left in place.
    if (&ParticleSounds::Get() == &ParticleSoundSeam::Instance())
        ParticleSounds::Set(nullptr);
}

void SoundEngineSeam::SetVolume(int32_t nVolume)
{
    // The volume is not kept here, so a value given after Stop is lost.
    if (m_pEngine)
        m_pEngine->SetMasterVolume(static_cast<int>(nVolume));
}

void SoundEngineSeam::Silence()
{
    if (m_pEngine)
        m_pEngine->Silence();
}
