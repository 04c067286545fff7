/*
 * Creates the audio device and, on demand, the listener context, the four effect slots and the
 * sources that use it. The context and slots are kept in file-level pointers, so every factory
 * object shares them and later requests return the same ones. They borrow the device's listener
 * and property set, and so must be released before the device goes. Sources are not tracked here
 * and belong to the caller.
 */
#include "sound/EAX40_DS3DFactory.h"

#include "sound/EAX40_DS3DContext.h"
#include "sound/EAX40_DS3DEffectSlot.h"
#include "sound/EAX40_DS3DSource.h"
#include "sound/RiffWave.h"

#include <cstring>

namespace {
EAX40_DS3DContext* g_pEaxContext = nullptr;
EAX40_DS3DEffectSlot* g_pEaxEffectSlots[4] = {};
} // namespace

EAX40_DS3DContext* EAX40_DS3DFactory::CurrentContext() { return g_pEaxContext; }

EAX40_DS3DEffectSlot* EAX40_DS3DFactory::CurrentEffectSlot(int nIndex)
{
    return nIndex >= 0 && nIndex <= 3 ? g_pEaxEffectSlots[nIndex] : nullptr;
}

// The comparison keeps a context that is not the shared one from clearing the pointer.
void EAX40_DS3DFactory::ForgetContext(EAX40_DS3DContext* pContext)
{
    if (g_pEaxContext == pContext)
        g_pEaxContext = nullptr;
}

void EAX40_DS3DFactory::ReleaseShared()
{
    if (EAX40_DS3DContext* context = g_pEaxContext) {
        // Cleared before Release, so the destructor's call to ForgetContext finds nothing left to
        // clear.
        g_pEaxContext = nullptr;
        context->Release();
    }
    for (auto*& slot : g_pEaxEffectSlots) {
        if (slot)
            slot->Release();
        slot = nullptr;
    }
}

// The body runs before members are destroyed, so the shared objects go while the device still
// exists.
EAX40_DS3DFactory::~EAX40_DS3DFactory() { ReleaseShared(); }

bool EAX40_DS3DFactory::Shutdown()
{
    ReleaseShared(); // they point into the device
    m_pDevice.reset();
    return true;
}

bool EAX40_DS3DFactory::Initialize()
{
    g_pEaxContext = nullptr;
    for (auto*& slot : g_pEaxEffectSlots)
        slot = nullptr;
    // Any mode other than 2 creates no device, and the creating calls then return null.
    if (m_nMode != 2)
        return false;
    m_pDevice = audio::SoundDevice::Create();
    return m_pDevice != nullptr;
}

// A slot is stored only after it initializes, so a failed request leaves the entry empty and the
// next call tries again.
EAX40_DS3DEffectSlot* EAX40_DS3DFactory::GetEffectSlot(int nIndex)
{
    if (nIndex >= 0 && nIndex <= 3 && g_pEaxEffectSlots[nIndex])
        return g_pEaxEffectSlots[nIndex];
    if (!m_pDevice || nIndex < 0 || nIndex > 3)
        return nullptr;
    auto* slot = new EAX40_DS3DEffectSlot(nIndex);
    if (!slot->Initialize(&m_pDevice->Properties())) {
        slot->Release();
        return nullptr;
    }
    g_pEaxEffectSlots[nIndex] = slot;
    return slot;
}

EAX40_DS3DContext* EAX40_DS3DFactory::GetContext()
{
    if (g_pEaxContext)
        return g_pEaxContext;
    if (!m_pDevice)
        return nullptr;
    g_pEaxContext = new EAX40_DS3DContext(&m_pDevice->GetListener(), &m_pDevice->Properties());
    g_pEaxContext->Initialize(); // a driver without context properties still has a listener
    return g_pEaxContext;
}

// Null pData gives a source whose buffer has not been filled. Otherwise pData must hold at least
// dwBytes bytes.
EAX40_DS3DSource* EAX40_DS3DFactory::CreateSource(const WAVEFORMATEX& format, const void* pData, uint32_t dwBytes,
                                                  bool b3D)
{
    if (!m_pDevice)
        return nullptr;
    std::unique_ptr<audio::SoundBuffer> buffer = m_pDevice->CreateBuffer(format, dwBytes, b3D);
    if (!buffer)
        return nullptr;
    if (pData) {
        uint8_t* locked = buffer->Lock(0, dwBytes);
        if (!locked)
            return nullptr;
        std::memcpy(locked, pData, dwBytes);
        buffer->Unlock(locked, dwBytes);
    }
    return new EAX40_DS3DSource(std::move(buffer));
}

// Reads the samples straight into the locked sound buffer, without a copy in between, and always
// asks for a 3D buffer.
EAX40_DS3DSource* EAX40_DS3DFactory::CreateSourceFromFile(const StringA& sHostPath)
{
    if (!m_pDevice)
        return nullptr;
    RiffFile file;
    std::unique_ptr<WaveFormatRecord> format;
    audio::RiffChunk riff, data;
    if (RiffWaveOpen(sHostPath, file, format, riff) != kRiffOk)
        return nullptr;
    EAX40_DS3DSource* result = nullptr;
    if (RiffWaveSeekData(*file, riff, data)) {
        std::unique_ptr<audio::SoundBuffer> buffer = m_pDevice->CreateBuffer(format->format, data.size, true);
        uint8_t* locked = buffer ? buffer->Lock(0, data.size) : nullptr;
        if (locked) {
            uint32_t read = 0;
            // Kept apart so that Unlock gets the length that was locked, whatever RiffWaveRead
            // does to data.
            const uint32_t size = data.size;
            const bool ok = RiffWaveRead(*file, size, locked, data, read) == kRiffOk;
            // Unlocked whether or not the read worked, and before the buffer moves into the
            // source.
            buffer->Unlock(locked, size);
            if (ok)
                result = new EAX40_DS3DSource(std::move(buffer));
        }
    }
    // Reached on success and on every failure after the open, so the file does not stay open.
    RiffWaveClose(format, file);
    return result;
}

bool EAX40_DS3DFactory::SetMasterVolume(int32_t lVolume)
{
    if (!m_pDevice)
        return false;
    if (!m_pDevice->SetMasterVolume(lVolume)) {
        DiscardEaxLastError(&m_pDevice->Properties());
        return false;
    }
    return true;
}
