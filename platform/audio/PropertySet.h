#pragma once
#include "platform/audio/Guid.h"

#include <cstdint>

namespace audio {

// QuerySupport answer bits.
inline constexpr uint32_t kSupportGet = 1;
inline constexpr uint32_t kSupportSet = 2;
// A property number with this bit is the deferred form: its value waits for
// the set's commit (property 0).
inline constexpr uint32_t kDeferredProperty = 0x80000000u;

// The driver's extended-audio properties, addressed by property set and
// number with raw values. Every call reports success; a failure stores an
// error code that the context's last-error property hands out once.
class PropertySet {
public:
    virtual ~PropertySet() = default;
    virtual bool QuerySupport(const Guid& set, uint32_t id, uint32_t& support) = 0;
    virtual bool Get(const Guid& set, uint32_t id, void* data, uint32_t size, uint32_t& returned) = 0;
    virtual bool Set(const Guid& set, uint32_t id, const void* data, uint32_t size) = 0;

    // Effect parameters of an effect slot, by effect kind. A kind other than
    // the slot's loaded one is unsupported and every call for it fails.
    virtual bool QueryEffectSupport(const Guid& slot, EffectKind kind, uint32_t id, uint32_t& support) = 0;
    virtual bool GetEffect(const Guid& slot, EffectKind kind, uint32_t id, void* data, uint32_t size,
                           uint32_t& returned) = 0;
    virtual bool SetEffect(const Guid& slot, EffectKind kind, uint32_t id, const void* data, uint32_t size) = 0;

    // Set calls (of either kind) that reached the driver since creation.
    virtual uint64_t SetCalls() const = 0;
};

} // namespace audio
