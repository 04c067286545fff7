#pragma once
#include "platform/audio/PropertySet.h"

#include <cstdint>

// Root of the device-layer objects.
class ExecLog {
public:
    virtual ~ExecLog() = default;
};

// Every device-layer object is deleted through Release.
class EAX40_DS3DBase : public ExecLog {
public:
    virtual void Release() = 0;
};

// Reads (and so clears) the driver's last-error value after a failed call.
void DiscardEaxLastError(audio::PropertySet* pSet);
// Bit of a property number in a supported-property set.
inline uint32_t EaxPropertyBit(uint32_t property) { return 1u << (property % 32u); }
