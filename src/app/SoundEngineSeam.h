#pragma once
#include "app/seams/SoundSeam.h"

#include <memory>

class SoundEngine;
class StartupSettings;

// The client's sound seam over the sound engine and its thread. Making it
// registers the scene-sound library with the engine's side.
class SoundEngineSeam final : public SoundSeam {
public:
    SoundEngineSeam();
    ~SoundEngineSeam() override;

    // The start-up's sound factory: the engine with its thread suspended.
    static std::unique_ptr<SoundSeam> Create(const StartupSettings& settings);

    void ResumeThread() override;
    void ClientDestroying() override;
    void InitForRoot(ISceneRoot* pRoot) override;
    bool HasDevice() const override;
    bool IsEnabled() const override;
    void SetEnabled(bool bEnabled) override;
    void SetGameSoundScale(float fScale) override;
    void PlaySound2D(const char* pszPath) override;
    void UpdateListener(ISceneRoot* pRoot) override;
    void FadeOutMusicForSwitch() override;
    void FadeOutMusic() override;
    void ResetForMission() override;
    void ReleaseNavalPresets() override;
    void EnsureVideoTable() override;
    void DestroyVideoTable() override;
    void Stop() override;
    void SetVolume(int32_t nVolume) override;
    void Silence() override;

    SoundEngine* Engine() const { return m_pEngine.get(); }

private:
    std::unique_ptr<SoundEngine> m_pEngine;
    bool m_bEnvironmentSent = false;
};
