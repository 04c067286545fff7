/*
 * Connects the sound engine and the object model to the scene sounds. Register installs this
 * library and the object sound bridge as their services; the engine's side can then have sounds
 * created, marked as changed or started for a video. A video sound hangs on the current root
 * object, or goes to the engine's free sounds when there is no root.
 */
#include "soundscene/SceneSoundLibrary.h"

#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "soundscene/ObjectSoundBridge.h"
#include "world/CRootObject.h"

SceneSoundLibrary& SceneSoundLibrary::Instance() noexcept
{
    static SceneSoundLibrary library;
    return library;
}

void SceneSoundLibrary::Register() noexcept
{
    SetSceneSoundServices(&Instance());
    WorldSounds::Set(&ObjectSoundBridge::Instance());
}

void SceneSoundLibrary::Unregister() noexcept
{
    // Each service is cleared only while it is still this one, so another registered since then
    // stays in place.
    if (GetSceneSoundServices() == &Instance())
        SetSceneSoundServices(nullptr);
    if (&WorldSounds::Get() == &ObjectSoundBridge::Instance())
        WorldSounds::Set(nullptr);
}

ISceneSound* SceneSoundLibrary::CreateSceneSound(bool bGlobalVoice) { return C3DSound::CreateSound(bGlobalVoice); }

void SceneSoundLibrary::MarkSoundsUnder(CAbstract3DObject& object, bool bAll)
{
    if (object.GetTypeId() == C3DSound::TYPEID) {
        auto& sound = static_cast<C3DSound&>(object);
        // Speech on the game clock keeps its level through a pause.
        if (bAll || !((sound.GetFlags() & C3DSound::VoiceCategory) && sound.RunsOnGameClock()))
            sound.MarkParametersDirty();
    }
    // The children are walked even when the object itself was passed over.
    for (uint32_t i = 0; i < object.GetChildCount(); ++i)
        MarkSoundsUnder(*object.GetChild(i), bAll);
}

void SceneSoundLibrary::MarkSoundsChanged(bool bAll)
{
    // Only sounds hanging in the current tree are reached; without a root nothing is marked.
    if (CRootObject* pRoot = CRootObject::Current())
        MarkSoundsUnder(*pRoot, bAll);
}

ISceneSound* SceneSoundLibrary::CreateVideoSound(const StringA& sName)
{
    C3DSound* pSound = C3DSound::CreateSound(true);
    pSound->SetFlags(C3DSound::Streaming | C3DSound::HeadRelative);
    pSound->SetName(sName);
    pSound->SetSampleName(sName);
    pSound->SetVolume(0);
    pSound->SetNearDistance(1.0f);
    CRootObject* pRoot = CRootObject::Current();
    if (pRoot) {
        pRoot->AttachChild(pSound);
        pSound->Play(true, -1.0f);
        return pSound;
    }
    // No scene yet: the sound thread ticks it, on the program's clock. It
    // starts before the thread can see it.
    pSound->UseProgramClock();
    pSound->Play(true, -1.0f);
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->AddFreeSound(pSound);
    return pSound;
}
