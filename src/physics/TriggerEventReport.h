#pragma once
#include "platform/rigid/Callbacks.h"

// Trigger events as signals on the registered actor of the trigger shape.
class CTriggerEventReport final : public rigid::TriggerReport {
public:
    void onTrigger(rigid::Shape& triggerShape, rigid::Shape& otherShape, uint32_t status) override;
};
