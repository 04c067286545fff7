#pragma once
#include "sound/ISceneSound.h"

class CAbstract3DObject;

// What the scene-sound library lends the engine and the libraries below it:
// new scene sounds, the marking walk of the current scene and the sound
// track of a video. The program registers it at start-up.
class SceneSoundLibrary final : public SceneSoundServices {
public:
    static SceneSoundLibrary& Instance() noexcept;
    // Registers the library with the engine's side (idempotent).
    static void Register() noexcept;
    static void Unregister() noexcept;

    ISceneSound* CreateSceneSound(bool bGlobalVoice) override;
    void MarkSoundsChanged(bool bAll) override;
    ISceneSound* CreateVideoSound(const StringA& sName) override;

    // Marks every scene sound under the object (the object included).
    static void MarkSoundsUnder(CAbstract3DObject& object, bool bAll);
};
