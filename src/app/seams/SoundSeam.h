#pragma once
#include <cstdint>

class ISceneRoot;

// The sound system and the video table as the client drives them.
class SoundSeam {
public:
    virtual ~SoundSeam() = default;
    virtual void ResumeThread() {}
    // The client begins its destruction: free-standing sounds stop living.
    virtual void ClientDestroying() {}
    virtual void InitForRoot(ISceneRoot* pRoot) { (void)pRoot; }
    // Whether a device with its primary buffer exists.
    virtual bool HasDevice() const { return false; }
    virtual bool IsEnabled() const { return false; }
    // Takes the flag and applies the master volume again.
    virtual void SetEnabled(bool bEnabled) { (void)bEnabled; }
    // The game's time scale (0 paused, 1 running), marked changed.
    virtual void SetGameSoundScale(float fScale) { (void)fScale; }
    // A non-positional interface sound (a file of the game data).
    virtual void PlaySound2D(const char* pszPath) { (void)pszPath; }
    virtual void UpdateListener(ISceneRoot* pRoot) { (void)pRoot; }
    // Fades the current music unless it is the audible victory or defeat theme.
    virtual void FadeOutMusicForSwitch() {}
    // Fades any audible music (an ordinary mission starts).
    virtual void FadeOutMusic() {}
    virtual void ReleaseSecondSound() {}
    // Per-mission reset, standard samples and the six channel levels at 0.
    virtual void ResetForMission() {}
    virtual void EnsureVideoTable() {}
    virtual void DestroyVideoTable() {}
    virtual void ReleaseNavalPresets() {}
    // Switches off, stops the thread and frees the system.
    virtual void Stop() {}
    // The master volume in hundredths (0..100 and beyond), applied at once.
    virtual void SetVolume(int32_t nVolume) { (void)nVolume; }
    // Output level 0 with the volumes marked changed: silent until SetVolume.
    virtual void Silence() {}
};
