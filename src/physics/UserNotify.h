#pragma once
#include "platform/rigid/Callbacks.h"

// Joint breaks as signals on the registered actors and on the joint's wrapper.
class CUserNotify final : public rigid::Notify {
public:
    bool onJointBreak(float breakingImpulse, rigid::Joint& joint) override;
    void onWake(rigid::Actor**, uint32_t) override {}
    void onSleep(rigid::Actor**, uint32_t) override {}
};
