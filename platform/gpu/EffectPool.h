#pragma once
// Values of the parameters that effects declare `shared`: every effect
// created with one pool reads and writes the same storage for them, so a
// per-camera value is set once for all effects.

#include "platform/gpu/EffectParameterValue.h"

#include <map>
#include <memory>
#include <string>

namespace gpu {

class EffectPool {
public:
    // The storage of a shared parameter; made on first request. Null when
    // the name was made before with another size.
    EffectParameterValue* Acquire(const std::string& name, size_t bytes, bool* pbCreated = nullptr);

private:
    std::map<std::string, std::unique_ptr<EffectParameterValue>> m_values;
};

} // namespace gpu
