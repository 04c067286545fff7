#include "script/InteractiveModule.h"

#include "config/PointLists.h"
#include "physics/PhysicsAPI.h"
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

#include <cstdint>

namespace bp = boost::python;

// One bit per collision group: the masks scripts hand to the scene queries.
enum COLLISION_GROUP_FLAGS : uint32_t {};

struct InteractiveModuleFunctions {
    static bp::dict PointDictionary(const PointLists::Dictionary& lists) {
        bp::dict result;
        for (const auto& [sName, aPoints] : lists)
            result[sName] = aPoints;
        return result;
    }
    // (paths, areas) from the file below the missions folder; two empty
    // dicts (and a logged line) when it cannot be read.
    static bp::tuple LoadPointLists(const StringA& sFileName) {
        const auto [paths, areas] = PointLists::Load(sFileName);
        return bp::make_tuple(PointDictionary(paths), PointDictionary(areas));
    }
};

template <class E>
E ScriptCollisionValue(uint32_t dwValue) {
    return static_cast<E>(dwValue);
}

void RegisterInteractiveModule() {
    bp::def("loadPointLists", &InteractiveModuleFunctions::LoadPointLists);
    using Group = PhysicsAPI::CollisionGroup;
    const bp::object groups = bp::enum_<Group>("CollisionGroup")
        .value("Common", ScriptCollisionValue<Group>(0))
        .value("Bullet", ScriptCollisionValue<Group>(1))
        .value("Torpedo", ScriptCollisionValue<Group>(2))
        .value("Naval", ScriptCollisionValue<Group>(3))
        .value("Air", ScriptCollisionValue<Group>(4))
        .value("Human", ScriptCollisionValue<Group>(5))
        .value("StaticMesh", ScriptCollisionValue<Group>(6))
        .value("Explosion", ScriptCollisionValue<Group>(7))
        .value("AirBomb", ScriptCollisionValue<Group>(8))
        .value("Mine", ScriptCollisionValue<Group>(10))
        .value("Weapon", ScriptCollisionValue<Group>(11))
        .value("Land", ScriptCollisionValue<Group>(12))
        .value("Rope", ScriptCollisionValue<Group>(13))
        .value("Garbage", ScriptCollisionValue<Group>(14))
        .value("Floor", ScriptCollisionValue<Group>(16))
        .value("Smoke", ScriptCollisionValue<Group>(17));
    GuardScriptEnum(groups);
    using Flags = COLLISION_GROUP_FLAGS;
    const bp::object flags = bp::enum_<Flags>("CGFlags")
        .value("Bullet", ScriptCollisionValue<Flags>(1u << 1))
        .value("Torpedo", ScriptCollisionValue<Flags>(1u << 2))
        .value("Naval", ScriptCollisionValue<Flags>(1u << 3))
        .value("Air", ScriptCollisionValue<Flags>(1u << 4))
        .value("Human", ScriptCollisionValue<Flags>(1u << 5))
        .value("StaticMesh", ScriptCollisionValue<Flags>(1u << 6))
        .value("Explosion", ScriptCollisionValue<Flags>(1u << 7))
        .value("AirBomb", ScriptCollisionValue<Flags>(1u << 8))
        .value("Mine", ScriptCollisionValue<Flags>(1u << 10))
        .value("Weapon", ScriptCollisionValue<Flags>(1u << 11))
        .value("Land", ScriptCollisionValue<Flags>(1u << 12))
        .value("Rope", ScriptCollisionValue<Flags>(1u << 13))
        .value("Garbage", ScriptCollisionValue<Flags>(1u << 14))
        .value("Floor", ScriptCollisionValue<Flags>(1u << 16))
        .value("Smoke", ScriptCollisionValue<Flags>(1u << 17));
    GuardScriptEnum(flags);
}
