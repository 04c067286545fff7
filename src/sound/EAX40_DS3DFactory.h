#pragma once
#include "core/StringA.h"
#include "sound/EAX40_DS3DBase.h"
#include "sound/WAVEFORMATEX.h"

#include "platform/audio/SoundDevice.h"

#include <memory>

class EAX40_DS3DContext;
class EAX40_DS3DEffectSlot;
class EAX40_DS3DSource;

// Creates the sound device and hands out the listener context, the effect
// slots and the sources. Used on the sound thread only.
class EAX40_DS3DFactory : public EAX40_DS3DBase {
public:
    EAX40_DS3DFactory() = default;
    // Releases the context and the effect slots.
    ~EAX40_DS3DFactory() override;

    void Release() override { delete this; }
    bool Shutdown();
    bool Initialize();
    // Slot 0..3, made on first request; null when the driver lacks slots.
    EAX40_DS3DEffectSlot* GetEffectSlot(int nIndex);
    bool Reserved(uint32_t) { return false; }
    EAX40_DS3DContext* GetContext();
    // A source with a buffer of `dwBytes`; filled from `pData` when given.
    EAX40_DS3DSource* CreateSource(const WAVEFORMATEX& format, const void* pData, uint32_t dwBytes, bool b3D);
    // A 3D source filled from a RIFF/WAVE file (host path).
    EAX40_DS3DSource* CreateSourceFromFile(const StringA& sHostPath);
    bool SetMasterVolume(int32_t lVolume);

    audio::SoundDevice* GetDevice() const { return m_pDevice.get(); }

    // The process-wide context and effect slots (the factory owns them).
    static EAX40_DS3DContext* CurrentContext();
    static EAX40_DS3DEffectSlot* CurrentEffectSlot(int nIndex);
    // Called by a context that is deleted.
    static void ForgetContext(EAX40_DS3DContext* pContext);

private:
    static void ReleaseShared();

    std::unique_ptr<audio::SoundDevice> m_pDevice;
    int m_nMode = 2;
};
