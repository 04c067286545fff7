#pragma once
#include "view/CCameraPolicy.h"

// Holds its frame; only keeps the eye above the land.
class CCameraPolicy_FixedLook : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_FIXED_LOOK;

    using CCameraPolicy::CCameraPolicy;
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
};
