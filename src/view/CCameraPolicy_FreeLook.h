#pragma once
#include "config/InputBlock.h"
#include "view/CCameraPolicy.h"

// A free camera flown with keys (W/S forward, A/D sideways, Page Up/Down
// vertically) and turned with the mouse; it jumps across the water band and
// stays above the land.
class CCameraPolicy_FreeLook : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_FREE_LOOK;

    explicit CCameraPolicy_FreeLook(float fStartTime);
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;

    // Speeds in units per second: normal, with Shift, with Ctrl (Ctrl wins).
    static constexpr float kSpeed = 50.0f;
    static constexpr float kFastSpeed = 1000.0f;
    static constexpr float kSlowSpeed = 10.0f;

    INPUT_BLOCK m_input;
};
