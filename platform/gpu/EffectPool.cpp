/*
 * Hands out one value per name, zero-filled on first request, and refuses later requests that give
 * another size.
 */
#include "platform/gpu/EffectPool.h"

namespace gpu {

EffectParameterValue* EffectPool::Acquire(const std::string& name, size_t bytes, bool* pbCreated)
{
    auto& slot = m_values[name];
    if (pbCreated)
        *pbCreated = !slot;
    if (!slot) {
        slot = std::make_unique<EffectParameterValue>();
        slot->bytes.resize(bytes);
    }
    return slot->bytes.size() == bytes ? slot.get() : nullptr;
}

} // namespace gpu
