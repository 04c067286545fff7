#pragma once
#include "platform/rigid/Callbacks.h"

// Trigger events have no effect; the call is only counted.
class CTriggerEventReport final : public rigid::TriggerReport {
public:
    void onTrigger(rigid::Shape& triggerShape, rigid::Shape& otherShape, uint32_t status) override;
};
