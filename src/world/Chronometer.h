#pragma once
#include "config/ChronometerTrigger.h"

// A script timer of a scene root: runs, cancels and fires like a trigger
// chronometer, but lives in the root's own list and knows the timer owner
// of the root's mission.
class Chronometer : public ChronometerTrigger {
public:
    explicit Chronometer(void* pOwner = nullptr) : m_pOwner(pOwner) {}

    void* GetOwner() const noexcept { return m_pOwner; }

private:
    void* m_pOwner;
};
