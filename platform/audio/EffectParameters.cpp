/*
 * Describes every effect kind to the audio driver: the OpenAL EFX effect type, and its properties
 * with value type, scale and mixer parameter. The table is built once, on the first call of
 * EffectInfo, and is indexed by EffectKind. The order of a kind's parameters also defines its
 * all-parameters record, from which RecordSize and OffsetOf compute their results. The identifier
 * functions translate between kinds and GUIDs in both directions.
 */
#include "platform/audio/EffectParameters.h"

#include <AL/al.h>
#include <AL/efx.h>

namespace audio {
namespace {

// One-letter aliases keep the table rows short. A row reads: property number, value type, scale,
// mixer parameter.
constexpr ParamValue I = ParamValue::Int;
constexpr ParamValue F = ParamValue::Float;
constexpr ParamValue V = ParamValue::Vector;
constexpr ParamScale N = ParamScale::None;
constexpr ParamScale M = ParamScale::Millibels;

// Each entry is placed by its enum value, so the row order here is free, but a new kind needs both
// an entry and a larger kEffectKindCount. Within a kind the parameter order matters, because
// record offsets follow from it.
std::vector<EffectKindInfo> BuildEffectKinds()
{
    std::vector<EffectKindInfo> kinds(kEffectKindCount);
    // No parameters, so its record size is 0 and every property lookup fails.
    kinds[size_t(EffectKind::None)] = {AL_EFFECT_NULL, {}};
    // Properties 2, 3 and the flags have no mixer parameter of their own but still take up their 4
    // bytes in the record. Property 21 is the one millibel value held as a float.
    kinds[size_t(EffectKind::Reverb)] = {AL_EFFECT_EAXREVERB,
        {{2, I, N, 0}, {3, F, N, 0}, {4, F, N, AL_EAXREVERB_DIFFUSION}, {5, I, M, AL_EAXREVERB_GAIN},
         {6, I, M, AL_EAXREVERB_GAINHF}, {7, I, M, AL_EAXREVERB_GAINLF}, {8, F, N, AL_EAXREVERB_DECAY_TIME},
         {9, F, N, AL_EAXREVERB_DECAY_HFRATIO}, {10, F, N, AL_EAXREVERB_DECAY_LFRATIO},
         {11, I, M, AL_EAXREVERB_REFLECTIONS_GAIN}, {12, F, N, AL_EAXREVERB_REFLECTIONS_DELAY},
         {13, V, N, AL_EAXREVERB_REFLECTIONS_PAN}, {14, I, M, AL_EAXREVERB_LATE_REVERB_GAIN},
         {15, F, N, AL_EAXREVERB_LATE_REVERB_DELAY}, {16, V, N, AL_EAXREVERB_LATE_REVERB_PAN},
         {17, F, N, AL_EAXREVERB_ECHO_TIME}, {18, F, N, AL_EAXREVERB_ECHO_DEPTH},
         {19, F, N, AL_EAXREVERB_MODULATION_TIME}, {20, F, N, AL_EAXREVERB_MODULATION_DEPTH},
         {21, F, M, AL_EAXREVERB_AIR_ABSORPTION_GAINHF}, {22, F, N, AL_EAXREVERB_HFREFERENCE}, {23, F, N, AL_EAXREVERB_LFREFERENCE},
         {24, F, N, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR}, {kReverbFlagsProperty, I, N, 0}}};
    kinds[size_t(EffectKind::AgcCompressor)] = {AL_EFFECT_COMPRESSOR, {{2, I, N, AL_COMPRESSOR_ONOFF}}};
    kinds[size_t(EffectKind::AutoWah)] = {AL_EFFECT_AUTOWAH,
        {{2, F, N, AL_AUTOWAH_ATTACK_TIME}, {3, F, N, AL_AUTOWAH_RELEASE_TIME}, {4, I, M, AL_AUTOWAH_RESONANCE},
         {5, I, M, AL_AUTOWAH_PEAK_GAIN}}};
    kinds[size_t(EffectKind::Chorus)] = {AL_EFFECT_CHORUS,
        {{2, I, N, AL_CHORUS_WAVEFORM}, {3, I, N, AL_CHORUS_PHASE}, {4, F, N, AL_CHORUS_RATE},
         {5, F, N, AL_CHORUS_DEPTH}, {6, F, N, AL_CHORUS_FEEDBACK}, {7, F, N, AL_CHORUS_DELAY}}};
    kinds[size_t(EffectKind::Distortion)] = {AL_EFFECT_DISTORTION,
        {{2, F, N, AL_DISTORTION_EDGE}, {3, I, M, AL_DISTORTION_GAIN}, {4, F, N, AL_DISTORTION_LOWPASS_CUTOFF},
         {5, F, N, AL_DISTORTION_EQCENTER}, {6, F, N, AL_DISTORTION_EQBANDWIDTH}}};
    kinds[size_t(EffectKind::Echo)] = {AL_EFFECT_ECHO,
        {{2, F, N, AL_ECHO_DELAY}, {3, F, N, AL_ECHO_LRDELAY}, {4, F, N, AL_ECHO_DAMPING},
         {5, F, N, AL_ECHO_FEEDBACK}, {6, F, N, AL_ECHO_SPREAD}}};
    kinds[size_t(EffectKind::Equalizer)] = {AL_EFFECT_EQUALIZER,
        {{2, I, M, AL_EQUALIZER_LOW_GAIN}, {3, F, N, AL_EQUALIZER_LOW_CUTOFF}, {4, I, M, AL_EQUALIZER_MID1_GAIN},
         {5, F, N, AL_EQUALIZER_MID1_CENTER}, {6, F, N, AL_EQUALIZER_MID1_WIDTH},
         {7, I, M, AL_EQUALIZER_MID2_GAIN}, {8, F, N, AL_EQUALIZER_MID2_CENTER},
         {9, F, N, AL_EQUALIZER_MID2_WIDTH}, {10, I, M, AL_EQUALIZER_HIGH_GAIN},
         {11, F, N, AL_EQUALIZER_HIGH_CUTOFF}}};
    kinds[size_t(EffectKind::Flanger)] = {AL_EFFECT_FLANGER,
        {{2, I, N, AL_FLANGER_WAVEFORM}, {3, I, N, AL_FLANGER_PHASE}, {4, F, N, AL_FLANGER_RATE},
         {5, F, N, AL_FLANGER_DEPTH}, {6, F, N, AL_FLANGER_FEEDBACK}, {7, F, N, AL_FLANGER_DELAY}}};
    kinds[size_t(EffectKind::FrequencyShifter)] = {AL_EFFECT_FREQUENCY_SHIFTER,
        {{2, F, N, AL_FREQUENCY_SHIFTER_FREQUENCY}, {3, I, N, AL_FREQUENCY_SHIFTER_LEFT_DIRECTION},
         {4, I, N, AL_FREQUENCY_SHIFTER_RIGHT_DIRECTION}}};
    kinds[size_t(EffectKind::VocalMorpher)] = {AL_EFFECT_VOCAL_MORPHER,
        {{2, I, N, AL_VOCAL_MORPHER_PHONEMEA}, {3, I, N, AL_VOCAL_MORPHER_PHONEMEA_COARSE_TUNING},
         {4, I, N, AL_VOCAL_MORPHER_PHONEMEB}, {5, I, N, AL_VOCAL_MORPHER_PHONEMEB_COARSE_TUNING},
         {6, I, N, AL_VOCAL_MORPHER_WAVEFORM}, {7, F, N, AL_VOCAL_MORPHER_RATE}}};
    kinds[size_t(EffectKind::PitchShifter)] = {AL_EFFECT_PITCH_SHIFTER,
        {{2, I, N, AL_PITCH_SHIFTER_COARSE_TUNE}, {3, I, N, AL_PITCH_SHIFTER_FINE_TUNE}}};
    kinds[size_t(EffectKind::RingModulator)] = {AL_EFFECT_RING_MODULATOR,
        {{2, F, N, AL_RING_MODULATOR_FREQUENCY}, {3, F, N, AL_RING_MODULATOR_HIGHPASS_CUTOFF},
         {4, I, N, AL_RING_MODULATOR_WAVEFORM}}};
    return kinds;
}

// Identifiers of the kinds other than the reverb: this driver's own, one
// tail per kind.
Guid DriverKindId(EffectKind kind)
{
    // The last byte is the enum value, so AutoWah ends in 3. Reordering EffectKind would change
    // these identifiers.
    return Guid{0x6B6F7276u, 0x0001, 0x0010, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, uint8_t(kind)}};
}

} // namespace

// Sums 4 bytes per scalar and 12 per vector without padding. The reverb has 22 scalars and 2
// vectors: 88 + 24 = 112 bytes.
uint32_t EffectKindInfo::RecordSize() const
{
    uint32_t size = 0;
    for (const EffectParam& p : params)
        size += ParamBytes(p.value);
    return size;
}

// Adds up the sizes of the parameters listed before the property. For reverb property 14, eleven
// scalars (44 bytes) and the vector 13 come first, giving 56.
int EffectKindInfo::OffsetOf(uint32_t property) const
{
    int offset = 0;
    for (const EffectParam& p : params) {
        if (p.property == property)
            return offset;
        offset += static_cast<int>(ParamBytes(p.value));
    }
    return -1;
}

// Returns a pointer into this object's own list, or null when the kind has no such property.
const EffectParam* EffectKindInfo::Find(uint32_t property) const
{
    for (const EffectParam& p : params)
        if (p.property == property)
            return &p;
    return nullptr;
}

// The static local is initialized once, even with concurrent first calls, and is const afterwards,
// so the reference stays valid until the program shuts down. The index is not checked: kind must
// be one of the enumerators.
const EffectKindInfo& EffectInfo(EffectKind kind)
{
    static const std::vector<EffectKindInfo> kinds = BuildEffectKinds();
    return kinds[size_t(kind)];
}

Guid EffectKindId(EffectKind kind)
{
    if (kind == EffectKind::None)
        return kNullGuid;
    if (kind == EffectKind::Reverb)
        return kReverbEffect;
    return DriverKindId(kind);
}

// Tries every kind through EffectKindId, so the two functions stay inverse to each other without a
// second table. The null identifier matches None and sets known to true, while an unrecognized one
// returns None with known false; only that flag tells the two apart. Callers that don't care may
// pass null.
EffectKind EffectKindFromId(const Guid& id, bool* known)
{
    for (int k = 0; k < kEffectKindCount; ++k) {
        if (EffectKindId(EffectKind(k)) == id) {
            if (known)
                *known = true;
            return EffectKind(k);
        }
    }
    if (known)
        *known = false;
    return EffectKind::None;
}

} // namespace audio
