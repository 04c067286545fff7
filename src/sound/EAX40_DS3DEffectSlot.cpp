/*
 * Drives one effect slot through the driver's property set, addressing it by the slot's GUID. Slot
 * properties go through SendSlot, which needs the support bits gathered by Initialize, while
 * effect parameters name their effect kind and query the driver where support matters.
 * m_dwEaxDeferred is merged into the property numbers of writes, and such writes wait for
 * CommitEAX. When a driver get or set fails, Failed clears the driver's error and yields false.
 */
#include "sound/EAX40_DS3DEffectSlot.h"

#include <vector>

namespace {

// Reverb properties follow the field order of EAXREVERBPROPERTIES from 2 upward, so ulFlags, the
// last field, is 25.
constexpr uint32_t kReverbFlags = 25;

// A default: a property and its 4-byte value (vectors: three zero floats).
struct EffectDefault {
    uint32_t property;
    bool isFloat;
    // Integer defaults are kept as float too; they are small whole numbers, so the cast back in
    // Defaults is exact.
    float value;
    bool vector = false;
};

// The tables are built once, on the first call, and returned by reference. A kind without a table
// gets the empty list, so callers need no null check.
const std::vector<EffectDefault>& DefaultsOf(audio::EffectKind kind)
{
    using K = audio::EffectKind;
    static const std::vector<EffectDefault> none;
    // Covers properties 2 to 24; the flags, property 25, are set bit by bit at the end of
    // Defaults.
    static const std::vector<EffectDefault> reverb = {
        {2, false, 0}, {3, true, 7.5f}, {4, true, 1.0f}, {5, false, -1000}, {6, false, -100}, {7, false, 0},
        {8, true, 1.49f}, {9, true, 0.83f}, {10, true, 1.0f}, {11, false, -2602}, {12, true, 0.007f},
        {13, true, 0, true}, {14, false, 200}, {15, true, 0.011f}, {16, true, 0, true}, {17, true, 0.25f},
        {18, true, 0.0f}, {19, true, 0.25f}, {20, true, 0.0f}, {21, true, -5.0f}, {22, true, 5000.0f},
        {23, true, 250.0f}, {24, true, 0.0f}};
    static const std::vector<EffectDefault> agc = {{2, false, 1}};
    static const std::vector<EffectDefault> autowah = {{2, true, 0.06f}, {3, true, 0.06f}, {4, false, 6000}, {5, false, 2100}};
    static const std::vector<EffectDefault> chorus = {{2, false, 1}, {3, false, 90}, {4, true, 1.1f}, {5, true, 0.1f},
                                                      {6, true, 0.25f}, {7, true, 0.016f}};
    static const std::vector<EffectDefault> distortion = {{2, true, 0.2f}, {3, false, -2600}, {4, true, 8000.0f},
                                                          {5, true, 3600.0f}, {6, true, 3600.0f}};
    static const std::vector<EffectDefault> echo = {{2, true, 0.1f}, {3, true, 0.1f}, {4, true, 0.5f}, {5, true, 0.5f},
                                                    {6, true, -1.0f}};
    static const std::vector<EffectDefault> equalizer = {
        {2, false, 0}, {3, true, 200.0f}, {4, false, 0}, {5, true, 500.0f}, {6, true, 1.0f}, {7, false, 0},
        {8, true, 3000.0f}, {9, true, 1.0f}, {10, false, 0}, {11, true, 6000.0f}};
    static const std::vector<EffectDefault> flanger = {{2, false, 1}, {3, false, 0}, {4, true, 0.27f}, {5, true, 1.0f},
                                                       {6, true, -0.5f}, {7, true, 0.002f}};
    static const std::vector<EffectDefault> shifter = {{2, true, 0.0f}, {3, false, 0}, {4, false, 0}};
    static const std::vector<EffectDefault> morpher = {{2, false, 0}, {3, false, 0}, {4, false, 10}, {5, false, 0},
                                                       {6, false, 0}, {7, true, 1.41f}};
    static const std::vector<EffectDefault> pitch = {{2, false, 12}, {3, false, 0}};
    static const std::vector<EffectDefault> ring = {{2, true, 440.0f}, {3, true, 800.0f}, {4, false, 0}};
    switch (kind) {
    case K::Reverb: return reverb;
    case K::AgcCompressor: return agc;
    case K::AutoWah: return autowah;
    case K::Chorus: return chorus;
    case K::Distortion: return distortion;
    case K::Echo: return echo;
    case K::Equalizer: return equalizer;
    case K::Flanger: return flanger;
    case K::FrequencyShifter: return shifter;
    case K::VocalMorpher: return morpher;
    case K::PitchShifter: return pitch;
    case K::RingModulator: return ring;
    default: return none;
    }
}

} // namespace

// An index outside 0 to 3 gives the null GUID instead of reading past the table.
EAX40_DS3DEffectSlot::EAX40_DS3DEffectSlot(int nIndex)
    : m_slotId(nIndex >= 0 && nIndex <= 3 ? audio::kEffectSlotProperties[nIndex] : audio::kNullGuid)
{
}

// Returning false lets callers write "call || Failed()", which clears the error only when the call
// failed and still gives the right result.
bool EAX40_DS3DEffectSlot::Failed()
{
    DiscardEaxLastError(m_pSet);
    return false;
}

// The bit comes from the number modulo 32: 0x10002 gives 2, hence bit 0x4, the same as effect
// property 2. Effect writes therefore ask the driver again rather than rely on the bit.
bool EAX40_DS3DEffectSlot::QuerySlot(uint32_t property)
{
    uint32_t support = 0;
    if (!m_pSet || !m_pSet->QuerySupport(m_slotId, property, support))
        return false;
    if ((support & 3u) != 3u)
        return false;
    m_dwSupported |= EaxPropertyBit(property);
    return true;
}

bool EAX40_DS3DEffectSlot::QueryEffect(Kind kind, uint32_t property)
{
    uint32_t support = 0;
    if (!m_pSet || !m_pSet->QueryEffectSupport(m_slotId, kind, property, support))
        return false;
    if ((support & 3u) != 3u)
        return false;
    m_dwSupported |= EaxPropertyBit(property);
    return true;
}

// Must succeed before the slot is used. The queries stop at the first refusal, and without a
// property set the other calls that need the driver fail.
bool EAX40_DS3DEffectSlot::Initialize(audio::PropertySet* pSet)
{
    m_pSet = pSet;
    if (!m_pSet)
        return false;
    m_dwSupported = 0;
    return QuerySlot(EAXFXSLOT_ALLPARAMETERS) && QuerySlot(EAXFXSLOT_FLAGS) && QuerySlot(EAXFXSLOT_LOADEFFECT) &&
        QuerySlot(EAXFXSLOT_LOCK) && QuerySlot(EAXFXSLOT_VOLUME);
}

// The support test uses the plain property number; the deferred mark is added only to the number
// sent.
bool EAX40_DS3DEffectSlot::SendSlot(uint32_t property, const void* pData, uint32_t size)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(property)))
        return false;
    return m_pSet->Set(m_slotId, property | m_dwEaxDeferred, pData, size) || Failed();
}

bool EAX40_DS3DEffectSlot::LoadEffect(const audio::Guid& effect)
{
    return SendSlot(EAXFXSLOT_LOADEFFECT, &effect, sizeof(effect));
}

bool EAX40_DS3DEffectSlot::SetDeferredEAX(bool bDeferred)
{
    m_dwEaxDeferred = bDeferred ? audio::kDeferredProperty : 0;
    return true;
}

bool EAX40_DS3DEffectSlot::CommitEAX()
{
    if (!m_pSet)
        return false;
    // Property 0 without data applies the settings deferred on this slot.
    return m_pSet->Set(m_slotId, 0, nullptr, 0) || Failed();
}

bool EAX40_DS3DEffectSlot::GetLoadedEffect(audio::Guid& effect)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(EAXFXSLOT_LOADEFFECT)))
        return false;
    uint32_t returned = 0;
    if (!m_pSet->Get(m_slotId, EAXFXSLOT_LOADEFFECT, &effect, sizeof(effect), returned))
        return Failed();
    // A short answer would leave part of the GUID unset, so it counts as failure.
    return returned == sizeof(effect);
}

bool EAX40_DS3DEffectSlot::GetDeferredEAX(bool& bDeferred)
{
    if (m_dwEaxDeferred == audio::kDeferredProperty)
        bDeferred = true;
    else if (m_dwEaxDeferred == 0)
        bDeferred = false;
    return true;
}

// Only bit 0 belongs to this setting, so the word is read first and the other bits written back
// unchanged. For example, switching off with flags at 0x3 sends 0x2.
bool EAX40_DS3DEffectSlot::SetEnvironmentFlag(bool bOn)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(EAXFXSLOT_FLAGS)))
        return false;
    uint32_t flags = 0, returned = 0;
    if (!m_pSet->Get(m_slotId, EAXFXSLOT_FLAGS, &flags, sizeof(flags), returned))
        return Failed();
    flags = bOn ? (flags | 1u) : (flags & ~1u);
    return SendSlot(EAXFXSLOT_FLAGS, &flags, sizeof(flags));
}

bool EAX40_DS3DEffectSlot::SetLock(int32_t lLock) { return SendSlot(EAXFXSLOT_LOCK, &lLock, sizeof(lLock)); }

bool EAX40_DS3DEffectSlot::SetVolume(int32_t lVolume) { return SendSlot(EAXFXSLOT_VOLUME, &lVolume, sizeof(lVolume)); }

bool EAX40_DS3DEffectSlot::GetEnvironmentFlag(bool& bOn)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(EAXFXSLOT_FLAGS)))
        return false;
    uint32_t flags = 0, returned = 0;
    if (!m_pSet->Get(m_slotId, EAXFXSLOT_FLAGS, &flags, sizeof(flags), returned))
        return Failed();
    bOn = (flags & 1u) != 0;
    return true;
}

bool EAX40_DS3DEffectSlot::GetLock(int32_t& lLock)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(EAXFXSLOT_LOCK)))
        return false;
    uint32_t returned = 0;
    if (!m_pSet->Get(m_slotId, EAXFXSLOT_LOCK, &lLock, sizeof(lLock), returned))
        return Failed();
    return returned == 4;
}

bool EAX40_DS3DEffectSlot::GetVolume(int32_t& lVolume)
{
    if (!m_pSet || !(m_dwSupported & EaxPropertyBit(EAXFXSLOT_VOLUME)))
        return false;
    uint32_t returned = 0;
    if (!m_pSet->Get(m_slotId, EAXFXSLOT_VOLUME, &lVolume, sizeof(lVolume), returned))
        return Failed();
    return returned == 4;
}

// An immediate value is sent without a query and the driver's own refusal decides. A deferred one
// is queried first, in both its deferred and plain forms.
bool EAX40_DS3DEffectSlot::SetParameter(Kind kind, uint32_t property, const void* pValue, uint32_t size)
{
    if (!m_pSet)
        return false;
    uint32_t sent = property;
    if (m_dwEaxDeferred) {
        // A deferred value goes out only for a property the driver takes.
        if (!QueryEffect(kind, property | audio::kDeferredProperty) || !QueryEffect(kind, property))
            return false;
        sent |= audio::kDeferredProperty;
    }
    return m_pSet->SetEffect(m_slotId, kind, sent, pValue, size) || Failed();
}

// The driver must return exactly the requested number of bytes. On false the caller's buffer may
// already have been written, so its contents must not be used.
bool EAX40_DS3DEffectSlot::GetParameter(Kind kind, uint32_t property, void* pValue, uint32_t size)
{
    if (!QueryEffect(kind, property))
        return false;
    uint32_t returned = 0;
    if (!m_pSet->GetEffect(m_slotId, kind, property, pValue, size, returned))
        return Failed();
    return returned == size;
}

// Property 1 stands for the whole record. Support is checked even for an immediate write, and that
// query also covers a missing property set.
bool EAX40_DS3DEffectSlot::SetAll(Kind kind, const void* pRecord, uint32_t size)
{
    if (!QueryEffect(kind, 1))
        return false;
    return m_pSet->SetEffect(m_slotId, kind, 1 | m_dwEaxDeferred, pRecord, size) || Failed();
}

bool EAX40_DS3DEffectSlot::GetAll(Kind kind, void* pRecord, uint32_t size) { return GetParameter(kind, 1, pRecord, size); }

// The driver holds the flags as one word, so changing a bit means reading the word, altering it
// and writing it back.
bool EAX40_DS3DEffectSlot::SetReverbFlag(uint32_t bit, bool bOn)
{
    if (!m_pSet)
        return false;
    if (m_dwEaxDeferred) {
        uint32_t support = 0;
        // Deferred mode needs get and set support for both the deferred and the plain form, as in
        // SetParameter.
        if (!m_pSet->QueryEffectSupport(m_slotId, Kind::Reverb, kReverbFlags | audio::kDeferredProperty, support) ||
            (support & 3u) != 3u)
            return false;
        m_dwSupported |= EaxPropertyBit(kReverbFlags);
        if (!QueryEffect(Kind::Reverb, kReverbFlags))
            return false;
    }
    uint32_t flags = 0, returned = 0;
    if (!m_pSet->GetEffect(m_slotId, Kind::Reverb, kReverbFlags, &flags, sizeof(flags), returned))
        return Failed();
    // With flags at 0x3F, clearing bit 0x20 sends 0x1F, and setting 0x40 sends 0x7F.
    flags = bOn ? (flags | bit) : (flags & ~bit);
    return m_pSet->SetEffect(m_slotId, Kind::Reverb, kReverbFlags | m_dwEaxDeferred, &flags, sizeof(flags)) || Failed();
}

bool EAX40_DS3DEffectSlot::GetReverbFlag(uint32_t bit, bool& bOn)
{
    uint32_t flags = 0;
    if (!GetParameter(Kind::Reverb, kReverbFlags, &flags, sizeof(flags)))
        return false;
    bOn = (flags & bit) != 0;
    return true;
}

// Sends each default on its own and stops at the first failure, so earlier ones stay sent. With
// deferral on they wait for CommitEAX.
bool EAX40_DS3DEffectSlot::Defaults(Kind kind)
{
    for (const EffectDefault& d : DefaultsOf(kind)) {
        bool ok = false;
        // Tested before isFloat because the vector entries set that too; they need 12 bytes rather
        // than 4.
        if (d.vector) {
            const float zero[3] = {0, 0, 0};
            ok = SetParameter(kind, d.property, zero, sizeof(zero));
        } else if (d.isFloat) {
            ok = SetParameter(kind, d.property, d.value);
        } else {
            // The cast picks the int32_t overload. Passing the float would send its bit pattern,
            // so -1000 would arrive as 0xC47A0000 instead of 0xFFFFFC18.
            ok = SetParameter(kind, d.property, static_cast<int32_t>(d.value));
        }
        if (!ok)
            return false;
    }
    // None has an empty table, so the loop passes without sending anything; it must still report
    // failure.
    if (kind != Kind::Reverb)
        return kind != Kind::None;
    // Bits 0x1 to 0x20 go on, 0x40 and 0x80 off, which makes the low byte 0x3F when the writes
    // apply at once. Higher bits are left as they were.
    const struct {
        uint32_t bit;
        bool on;
    } flags[] = {{0x1, true}, {0x2, true}, {0x4, true}, {0x8, true}, {0x10, true}, {0x40, false}, {0x80, false}, {0x20, true}};
    for (const auto& f : flags)
        if (!SetReverbFlag(f.bit, f.on))
            return false;
    return true;
}
