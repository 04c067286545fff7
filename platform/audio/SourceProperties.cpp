/*
 * Keeps one sound buffer's source settings, as raw 32-bit words and per-slot send records, in two
 * copies: live and pending. Set sends each accepted write through Write into the pending copy, and
 * an immediate write into the live copy too. Writing property 0 copies all of pending over live,
 * and every change of the live copy is followed by the buffer's ApplyFilters. Get answers from the
 * live copy through Read, so a deferred value stays unseen until that commit. Errors are recorded
 * on the device.
 */
#include "platform/audio/SourceProperties.h"

#include "platform/audio/SoundDevice.h"

#include <cstring>

namespace audio {
namespace {

// Copies the bits instead of converting the number, so floats can share one word array with
// integers; Values::Float is the inverse.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

constexpr uint32_t kSourceSendsProperty = 23;
constexpr uint32_t kSourceOcclusionSendsProperty = 25;
constexpr uint32_t kSourceExclusionSendsProperty = 26;
constexpr uint32_t kSourceActiveSlotsProperty = 27;
constexpr uint32_t kSourceFlagsProperty = 22;

// Slot 0..3 of a send record's identifier; the primary slot is slot 0.
int SendSlotIndex(const Guid& id)
{
    if (id == kPrimarySlot)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (kEffectSlotProperties[i] == id)
            return i;
    return -1;
}

// Null passes too, because Write fills an omitted second entry with it.
bool ValidActiveSlot(const Guid& id) { return id == kNullGuid || SendSlotIndex(id) >= 0; }

} // namespace

// Properties 5 to 22 occupy words 0 to 17, so property 12 is words[7]. The caller must pass a
// property in that range.
int32_t SourceProperties::Values::Int(uint32_t property) const { return static_cast<int32_t>(words[property - 5]); }

float SourceProperties::Values::Float(uint32_t property) const
{
    float f;
    std::memcpy(&f, &words[property - 5], 4);
    return f;
}

SourceProperties::SourceProperties(SoundBuffer& buffer) : m_buffer(buffer)
{
    m_values.words[12 - 5] = FloatWord(0.25f);
    m_values.words[13 - 5] = FloatWord(1.5f);
    m_values.words[14 - 5] = FloatWord(1.0f);
    m_values.words[16 - 5] = FloatWord(1.0f);
    m_values.words[18 - 5] = FloatWord(1.0f);
    m_values.words[kSourceFlagsProperty - 5] = 7;
    for (int i = 0; i < 4; ++i) {
        m_sends.occlusion[size_t(i)] = {0, FloatWord(0.25f), FloatWord(1.5f), FloatWord(1.0f)};
        m_sends.exclusion[size_t(i)] = {0, FloatWord(1.0f)};
    }
    // Pending must start equal to live, or the first commit would replace these defaults.
    m_pendingValues = m_values;
    m_pendingSends = m_sends;
}

bool SourceProperties::Fail(int32_t error) { return m_buffer.m_device.Fail(error); }

bool SourceProperties::QuerySupport(const Guid& set, uint32_t id, uint32_t& support)
{
    support = 0;
    if (!(set == kSourceProperties))
        return Fail(SoundDevice::kErrorInvalidName);
    // The deferred bit does not change the answer. Property 24 and anything above 27 leave support
    // at 0, yet the call still succeeds.
    const uint32_t base = id & ~kDeferredProperty;
    if (base == 0)
        support = kSupportSet;
    else if (base <= kSourceActiveSlotsProperty && base != 24)
        support = kSupportGet | kSupportSet;
    return true;
}

bool SourceProperties::Write(Values& values, Sends& sends, uint32_t id, const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto words = [&](uint32_t first, uint32_t count) {
        // The size must match exactly: group 3 takes 16 bytes and fills words 6 to 9, properties
        // 11 to 14. A mismatch leaves the values untouched.
        if (size != count * 4 || !data)
            return false;
        std::memcpy(&values.words[first - 5], data, size);
        return true;
    };
    switch (id) {
    case 1: return words(5, 18);
    case 2: return words(9, 2);
    case 3: return words(11, 4);
    case 4: return words(15, 2);
    case kSourceSendsProperty:
    case kSourceOcclusionSendsProperty:
    case kSourceExclusionSendsProperty: {
        // One call carries one record, a 16-byte slot identifier and its tail: 24 bytes for sends
        // and exclusion, 32 for occlusion.
        const uint32_t tail = id == kSourceSendsProperty ? 8 : id == kSourceOcclusionSendsProperty ? 16 : 8;
        if (size != 16 + tail || !data)
            return false;
        Guid slot;
        std::memcpy(&slot, bytes, 16);
        const int k = SendSlotIndex(slot);
        if (k < 0)
            return false;
        void* target = id == kSourceSendsProperty ? static_cast<void*>(sends.send[size_t(k)].data())
            : id == kSourceOcclusionSendsProperty ? static_cast<void*>(sends.occlusion[size_t(k)].data())
                                                  : static_cast<void*>(sends.exclusion[size_t(k)].data());
        std::memcpy(target, bytes + 16, tail);
        return true;
    }
    case kSourceActiveSlotsProperty: {
        if ((size != 16 && size != 32) || !data)
            return false;
        // A 16-byte write fills only the first entry, so it also clears the second active slot to
        // null.
        std::array<Guid, 2> ids{kNullGuid, kNullGuid};
        std::memcpy(ids.data(), data, size);
        if (!ValidActiveSlot(ids[0]) || !ValidActiveSlot(ids[1]))
            return false;
        sends.active = ids;
        return true;
    }
    default:
        if (id >= 5 && id <= kSourceFlagsProperty)
            return words(id, 1);
        return false;
    }
}

bool SourceProperties::Set(const Guid& set, uint32_t id, const void* data, uint32_t size)
{
    // Counted before any check, so rejected calls and commits are included.
    ++m_nSetCalls;
    if (!(set == kSourceProperties))
        return Fail(SoundDevice::kErrorInvalidName);
    const uint32_t base = id & ~kDeferredProperty;
    if (base == 0) {
        m_values = m_pendingValues;
        m_sends = m_pendingSends;
        m_buffer.ApplyFilters();
        return true;
    }
    if (base > kSourceActiveSlotsProperty || base == 24)
        return Fail(SoundDevice::kErrorInvalidName);
    // Immediate writes go to pending as well; otherwise a later commit would bring back the older
    // value.
    if (!Write(m_pendingValues, m_pendingSends, base, data, size))
        return Fail(SoundDevice::kErrorInvalidValue);
    if (!(id & kDeferredProperty)) {
        // The same arguments have just passed, so the result needs no check.
        Write(m_values, m_sends, base, data, size);
        m_buffer.ApplyFilters();
    }
    return true;
}

bool SourceProperties::Read(uint32_t id, void* data, uint32_t size, uint32_t& returned) const
{
    auto copy = [&](const void* from, uint32_t bytes) {
        // Unlike in Write, a larger buffer is accepted; returned changes only on success.
        if (size < bytes || !data)
            return false;
        std::memcpy(data, from, bytes);
        returned = bytes;
        return true;
    };
    switch (id) {
    case 1: return copy(&m_values.words[0], 72);
    case 2: return copy(&m_values.words[9 - 5], 8);
    case 3: return copy(&m_values.words[11 - 5], 16);
    case 4: return copy(&m_values.words[15 - 5], 8);
    case kSourceSendsProperty:
    case kSourceOcclusionSendsProperty:
    case kSourceExclusionSendsProperty: {
        const uint32_t tail = id == kSourceSendsProperty ? 8 : id == kSourceOcclusionSendsProperty ? 16 : 8;
        // All four slots are returned at once, so the caller needs 96 bytes, or 128 for occlusion.
        if (size < 4 * (16 + tail) || !data)
            return false;
        auto* out = static_cast<uint8_t*>(data);
        for (size_t k = 0; k < 4; ++k, out += 16 + tail) {
            // Slot 0 is reported under its own identifier even if it was written through
            // kPrimarySlot.
            std::memcpy(out, &kEffectSlotProperties[k], 16);
            const void* from = id == kSourceSendsProperty ? static_cast<const void*>(m_sends.send[k].data())
                : id == kSourceOcclusionSendsProperty ? static_cast<const void*>(m_sends.occlusion[k].data())
                                                      : static_cast<const void*>(m_sends.exclusion[k].data());
            std::memcpy(out + 16, from, tail);
        }
        returned = 4 * (16 + tail);
        return true;
    }
    case kSourceActiveSlotsProperty:
        // Below 32 bytes only the first slot is returned, and below 16 the copy fails.
        return copy(m_sends.active.data(), size >= 32 ? 32 : 16);
    default:
        if (id >= 5 && id <= kSourceFlagsProperty)
            return copy(&m_values.words[id - 5], 4);
        return false;
    }
}

bool SourceProperties::Get(const Guid& set, uint32_t id, void* data, uint32_t size, uint32_t& returned)
{
    returned = 0;
    if (set == kContextProperties)
        return m_buffer.m_device.Get(set, id, data, size, returned); // the last error lives there
    if (!(set == kSourceProperties))
        return Fail(SoundDevice::kErrorInvalidName);
    if (!Read(id & ~kDeferredProperty, data, size, returned))
        return Fail(SoundDevice::kErrorInvalidValue);
    return true;
}

} // namespace audio
