#pragma once
#include "platform/audio/PropertySet.h"
#include "platform/audio/WaveFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace audio {

// Vectors as the engine gives them: left-handed (z into the screen). The
// device flips z for the mixer's right-handed space.
struct Vec3 {
    float x = 0, y = 0, z = 0;
};

enum class Mode3D : uint32_t { Normal = 0, HeadRelative = 1, Disabled = 2 };

// Volumes are hundredths of a decibel: 0 full, -10000 silent.
float MillibelsToGain(int32_t millibels);

class SoundDevice;
class SourceProperties;

// One sound buffer with its voice. A buffer of exactly kRingBytes is a ring:
// the mixer plays it as two queued halves and the play cursor comes from the
// halves already played and the offset in the current one. Any other buffer
// is uploaded whole at Unlock.
class SoundBuffer {
public:
    static constexpr uint32_t kRingBytes = 0x40000;
    static constexpr uint32_t kHalfBytes = kRingBytes / 2;

    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t Bytes() const { return static_cast<uint32_t>(m_data.size()); }
    // The most bytes the buffer can take without growing.
    uint32_t Capacity() const { return static_cast<uint32_t>(m_data.capacity()); }
    // Stops the buffer and gives it a new size and sample format for another
    // sound, without allocating; false when the size needs more room or
    // would turn a ring into a static buffer or back.
    bool Refit(const WaveFormat& format, uint32_t bytes);
    const WaveFormat& Format() const { return m_format; }
    bool Has3D() const { return m_b3D; }

    // The CPU copy of [offset, offset + count), null when it does not fit.
    uint8_t* Lock(uint32_t offset, uint32_t count);
    bool Unlock(const uint8_t* pointer, uint32_t count);

    bool Play(bool loop);
    bool Stop();
    bool IsPlaying();
    bool SetCurrentPosition(uint32_t byteOffset);
    bool GetCurrentPosition(uint32_t& byteOffset);

    bool SetVolume(int32_t millibels);
    bool GetVolume(int32_t& millibels) const;
    bool SetFrequency(uint32_t hertz);
    bool GetFrequency(uint32_t& hertz) const;

    // 3D; false on a buffer made without 3D. `deferred` settings wait for the
    // listener's CommitDeferred.
    bool SetMode(Mode3D mode, bool deferred);
    bool GetMode(Mode3D& mode) const;
    bool SetPosition(Vec3 v, bool deferred);
    bool GetPosition(Vec3& v) const;
    bool SetVelocity(Vec3 v, bool deferred);
    bool GetVelocity(Vec3& v) const;
    bool SetConeOrientation(Vec3 v, bool deferred);
    bool GetConeOrientation(Vec3& v) const;
    bool SetConeAngles(uint32_t inside, uint32_t outside, bool deferred);
    bool GetConeAngles(uint32_t& inside, uint32_t& outside) const;
    bool SetConeOutsideVolume(int32_t millibels, bool deferred);
    bool GetConeOutsideVolume(int32_t& millibels) const;
    bool SetMinDistance(float d, bool deferred);
    bool GetMinDistance(float& d) const;
    bool SetMaxDistance(float d, bool deferred);
    bool GetMaxDistance(float& d) const;

    // The source's extended-audio properties; null without 3D.
    PropertySet* Properties();

private:
    friend class SoundDevice;
    friend class SourceProperties;
    friend class Listener;
    SoundBuffer(SoundDevice& device, const WaveFormat& format, uint32_t bytes, bool b3D);

    bool Ready() const { return m_source != 0; }
    bool IsRing() const { return m_data.size() == kRingBytes; }
    void Upload(unsigned alBuffer, uint32_t offset, uint32_t count);
    void QueueHalf(unsigned half);
    void Service();
    void ApplySpatial();
    void ApplyGain();
    void ApplyFilters();
    void ApplyRolloff();
    void Defer(bool deferred, std::function<void()> apply);
    bool SetVector(Vec3& member, Vec3 v, bool deferred);

    SoundDevice& m_device;
    WaveFormat m_format;
    bool m_b3D;
    int m_alFormat = 0;
    std::vector<uint8_t> m_data;
    unsigned m_source = 0;
    std::array<unsigned, 2> m_alBuffers{};
    unsigned m_directFilter = 0;
    std::array<unsigned, 4> m_sendFilters{};

    // Play state. A ring queues halves in order: m_nQueueHead is the half
    // playing now (or next), m_nQueuedCount how many halves sit in the queue.
    bool m_bPlaying = false;
    bool m_bLoop = false;
    uint32_t m_nStartOffset = 0;
    unsigned m_nQueueHead = 0;
    unsigned m_nQueuedCount = 0;
    std::array<bool, 2> m_bHalfWaiting{}; // played, waiting for fresh data

    int32_t m_nVolume = 0;
    uint32_t m_nFrequency = 0;
    Mode3D m_mode = Mode3D::Normal;
    Vec3 m_position, m_velocity, m_coneOrientation{0, 0, 1};
    uint32_t m_nConeInside = 360, m_nConeOutside = 360;
    int32_t m_nConeOutsideVolume = 0;
    float m_fMinDistance = 1.0f, m_fMaxDistance = 1.0e9f;

    std::unique_ptr<SourceProperties> m_pProperties;
};

// The listener of the primary buffer.
class Listener {
public:
    bool SetPosition(Vec3 v, bool deferred);
    bool GetPosition(Vec3& v) const;
    bool SetVelocity(Vec3 v, bool deferred);
    bool GetVelocity(Vec3& v) const;
    bool SetOrientation(Vec3 front, Vec3 top, bool deferred);
    bool GetOrientation(Vec3& front, Vec3& top) const;
    bool SetDopplerFactor(float f, bool deferred);
    bool GetDopplerFactor(float& f) const;
    bool SetRolloffFactor(float f, bool deferred);
    bool GetRolloffFactor(float& f) const;
    // Applies every deferred setting of the listener and the buffers.
    bool CommitDeferred();

private:
    friend class SoundDevice;
    explicit Listener(SoundDevice& device) : m_device(device) {}
    void Apply();
    // Applies a valid change now or at the commit.
    bool Changed(bool valid, bool deferred);

    SoundDevice& m_device;
    Vec3 m_position, m_velocity, m_front{0, 0, 1}, m_top{0, 1, 0};
    float m_fDoppler = 1.0f;
    float m_fRolloff = 1.0f;
};

// The sound device: OpenAL Soft's default output (its null output and its
// wave-file writer in tests) with the EFX extension. One device at a time.
class SoundDevice final : public PropertySet {
public:
    // Null when no output can be opened or EFX is missing.
    static std::unique_ptr<SoundDevice> Create();
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool SetMasterVolume(int32_t millibels);
    bool GetMasterVolume(int32_t& millibels) const;
    // Null for a format the mixer cannot play or a size that does not fit.
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes, bool b3D);
    Listener& GetListener() { return m_listener; }
    // The context and effect-slot properties.
    PropertySet& Properties() { return *this; }
    // Output rate of the mixer.
    uint32_t OutputRate() const { return m_nOutputRate; }

    bool QuerySupport(const Guid& set, uint32_t id, uint32_t& support) override;
    bool Get(const Guid& set, uint32_t id, void* data, uint32_t size, uint32_t& returned) override;
    bool Set(const Guid& set, uint32_t id, const void* data, uint32_t size) override;
    bool QueryEffectSupport(const Guid& slot, EffectKind kind, uint32_t id, uint32_t& support) override;
    bool GetEffect(const Guid& slot, EffectKind kind, uint32_t id, void* data, uint32_t size,
                   uint32_t& returned) override;
    bool SetEffect(const Guid& slot, EffectKind kind, uint32_t id, const void* data, uint32_t size) override;
    uint64_t SetCalls() const override { return m_nSetCalls; }

    // Error codes the last-error property reports.
    static constexpr int32_t kErrorNone = 0;
    static constexpr int32_t kErrorInvalidName = -1;
    static constexpr int32_t kErrorInvalidValue = -4;
    static constexpr int32_t kErrorInvalidOperation = -5;

private:
    friend class SoundBuffer;
    friend class Listener;
    friend class SourceProperties;
    struct Slot;
    struct Context;

    SoundDevice();
    bool Open();
    int SlotIndex(const Guid& set) const;
    bool Fail(int32_t error);
    unsigned AlSlot(int index) const;
    float ListenerRolloff() const { return m_listener.m_fRolloff; }
    void AddDeferred(const void* owner, std::function<void()> apply) { m_deferred.emplace_back(owner, std::move(apply)); }
    void Register(SoundBuffer* buffer);
    void Unregister(SoundBuffer* buffer);

    bool ContextSet(uint32_t id, const void* data, uint32_t size);
    bool ContextGet(uint32_t id, void* data, uint32_t size, uint32_t& returned);
    bool SlotSet(Slot& slot, uint32_t id, const void* data, uint32_t size);
    bool SlotGet(Slot& slot, uint32_t id, void* data, uint32_t size, uint32_t& returned);
    bool LoadEffect(Slot& slot, const Guid& effect);
    bool ApplyEffectParam(Slot& slot, uint32_t property);
    void ApplySlot(Slot& slot);

    void* m_pDevice = nullptr;
    void* m_pContext = nullptr;
    uint32_t m_nOutputRate = 0;
    int32_t m_nMasterVolume = 0;
    Listener m_listener;
    std::unique_ptr<Context> m_pContextProps;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<std::pair<const void*, std::function<void()>>> m_deferred; // owner, apply
    std::vector<SoundBuffer*> m_buffers;
    int32_t m_nLastError = 0;
    uint64_t m_nSetCalls = 0;
};

} // namespace audio
