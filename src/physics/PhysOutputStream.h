#pragma once
#include "platform/rigid/Callbacks.h"

// The rigid-body layer's errors and assertion reports as log entries.
class CPhysOutputStream final : public rigid::OutputStream {
public:
    void reportError(int code, const char* message, const char* file, int line) override;
    int reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
};
