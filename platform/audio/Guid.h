#pragma once
#include <cstdint>
#include <cstring>

namespace audio {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

inline bool operator==(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }

// Property sets and identifiers of the extended-audio interface this driver
// answers (values as published with EAX 4.0).
inline constexpr Guid kNullGuid{};
inline constexpr Guid kContextProperties{0x1D4870AD, 0x0DEF, 0x43C0, {0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42}};
inline constexpr Guid kSourceProperties{0x1B86B823, 0x22DF, 0x4EAE, {0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27}};
inline constexpr Guid kEffectSlotProperties[4] = {
    {0xC4D79F1E, 0xF1AC, 0x436B, {0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69}},
    {0x08C00E96, 0x74BE, 0x4491, {0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17}},
    {0x1D433B88, 0xF0F6, 0x4637, {0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD}},
    {0xEFFF08EA, 0xC7D8, 0x44AB, {0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64}}};
inline constexpr Guid kPrimarySlot{0xF317866D, 0x924C, 0x450C, {0x86, 0x1B, 0xE6, 0xDA, 0xA2, 0x5E, 0x7C, 0x20}};
inline constexpr Guid kReverbEffect{0x0CF95C8F, 0xA3CC, 0x4849, {0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF}};

// The effect kinds a slot can run. Besides the reverb, the driver names each
// kind by an identifier of its own (EffectKindId).
enum class EffectKind {
    None,
    Reverb,
    AgcCompressor,
    AutoWah,
    Chorus,
    Distortion,
    Echo,
    Equalizer,
    Flanger,
    FrequencyShifter,
    VocalMorpher,
    PitchShifter,
    RingModulator,
};
inline constexpr int kEffectKindCount = 13;

Guid EffectKindId(EffectKind kind);
// EffectKind::None for the null identifier and for identifiers it does not know.
EffectKind EffectKindFromId(const Guid& id, bool* known = nullptr);

} // namespace audio
