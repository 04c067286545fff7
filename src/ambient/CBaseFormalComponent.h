#pragma once
#include "world/CFormalComponent.h"

// A damageable part of a shore base, placed on the base's locations mesh.
class CBaseFormalComponent : public CFormalComponent {
public:
    static const char TYPEID[];
    static constexpr int32_t kLocationsHost = 1;

    explicit CBaseFormalComponent(CCompositeInteractiveObject* pOwner);

    TypeId GetTypeId() const override { return TYPEID; }
};
