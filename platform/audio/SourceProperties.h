/*
 * Holds the property state of one buffer's source behind the PropertySet interface: a word array
 * for the numbered properties and a separate record for the per-send values. Both exist twice, as
 * current and as pending, and Write takes the pair to change by reference, so one routine can
 * serve either. Effect queries are refused outright here.
 */
#pragma once
#include "platform/audio/PropertySet.h"

#include <array>
#include <cstdint>

namespace audio {

class SoundBuffer;

// The extended-audio properties of one 3D buffer's source.
class SourceProperties final : public PropertySet {
public:
    // Properties 5..22 in number order (the all-parameters record).
    struct Values {
        // Eighteen words cover 5 to 22 inclusive; in number order, property 5 is word 0 and
        // property 22 is word 17.
        std::array<uint32_t, 18> words{};
        int32_t Int(uint32_t property) const;
        float Float(uint32_t property) const;
    };
    struct Sends {
        std::array<std::array<uint32_t, 2>, 4> send{};       // send, send HF
        std::array<std::array<uint32_t, 4>, 4> occlusion{};  // occlusion, LF, room, direct ratios
        std::array<std::array<uint32_t, 2>, 4> exclusion{};  // exclusion, LF ratio
        std::array<Guid, 2> active{kNullGuid, kPrimarySlot};
    };

    explicit SourceProperties(SoundBuffer& buffer);

    bool QuerySupport(const Guid& set, uint32_t id, uint32_t& support) override;
    bool Get(const Guid& set, uint32_t id, void* data, uint32_t size, uint32_t& returned) override;
    bool Set(const Guid& set, uint32_t id, const void* data, uint32_t size) override;
    bool QueryEffectSupport(const Guid&, EffectKind, uint32_t, uint32_t& support) override
    {
        // The out value is zeroed before refusing, so a caller that ignores the result does not
        // read an uninitialised one.
        support = 0;
        return false;
    }
    bool GetEffect(const Guid&, EffectKind, uint32_t, void*, uint32_t, uint32_t& returned) override
    {
        returned = 0;
        return false;
    }
    bool SetEffect(const Guid&, EffectKind, uint32_t, const void*, uint32_t) override { return false; }
    uint64_t SetCalls() const override { return m_nSetCalls; }

    const Values& Current() const { return m_values; }
    const Sends& CurrentSends() const { return m_sends; }

private:
    bool Write(Values& values, Sends& sends, uint32_t id, const void* data, uint32_t size);
    bool Read(uint32_t id, void* data, uint32_t size, uint32_t& returned) const;
    bool Fail(int32_t error);

    // Held by reference, so the buffer must outlive this object.
    SoundBuffer& m_buffer;
    Values m_values, m_pendingValues;
    Sends m_sends, m_pendingSends;
    uint64_t m_nSetCalls = 0;
};

} // namespace audio
