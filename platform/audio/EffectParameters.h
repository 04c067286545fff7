#pragma once
#include "platform/audio/Guid.h"

#include <cstdint>
#include <vector>

namespace audio {

// How one effect parameter reaches the mixer.
enum class ParamValue { Int, Float, Vector };
enum class ParamScale { None, Millibels }; // millibels become a linear gain

struct EffectParam {
    uint32_t property;
    ParamValue value;
    ParamScale scale;
    int alParam; // 0: kept by the driver only
};

struct EffectKindInfo {
    int alType;                       // the mixer's effect type
    std::vector<EffectParam> params;  // properties 2.. in order
    uint32_t RecordSize() const;
    // Byte offset of a property in the all-parameters record; -1 when unknown.
    int OffsetOf(uint32_t property) const;
    const EffectParam* Find(uint32_t property) const;
};

const EffectKindInfo& EffectInfo(EffectKind kind);

// The reverb's flags property and its decay-limit bit, which the mixer has.
inline constexpr uint32_t kReverbFlagsProperty = 25;
inline constexpr uint32_t kReverbDecayHfLimitBit = 0x20;

inline uint32_t ParamBytes(ParamValue v) { return v == ParamValue::Vector ? 12u : 4u; }

} // namespace audio
