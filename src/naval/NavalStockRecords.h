#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

class CAbstract3DObject;

// Ammunition of one type carried by the vessel.
struct NavalAmmoSource : EdaxStruct {
    StringA type;
    uint32_t count = 0;

    void Transfer(EdaxArchive& ar) override;
    bool TransferState(SaveLoadSystem::State* pState) override;
};

// A flag, wire or antenna hung at a locator of a hull part.
struct NavalSpring : EdaxStruct {
    StringA locator;
    uint32_t hull_part = 0;
    CAbstract3DObject* spring = nullptr;

    NavalSpring() = default;
    NavalSpring(const NavalSpring& other);
    NavalSpring& operator=(const NavalSpring& other);
    ~NavalSpring() override;

    void Transfer(EdaxArchive& ar) override;
    // The spring factory: lower-cased kind, one of the four keys; anything
    // else creates nothing.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
};

// A swarm group released when the vessel explodes or sinks.
struct NavalSwarm : EdaxStruct {
    StringA name;
    float3 position_offset{};
    int skip_on_explosion = 0;
    int skip_on_sinking = 0;

    void Transfer(EdaxArchive& ar) override;
};
