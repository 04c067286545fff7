#pragma once
#include "platform/rigid/Callbacks.h"

// Contacts of a step as signals on the registered actors of each pair.
class CContactReport final : public rigid::ContactReport {
public:
    void onContactNotify(rigid::ContactPair& pair, uint32_t events) override;
};
