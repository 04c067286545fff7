/*
 * Describes what a vessel is stocked with and ties each member to a named field of an archive or
 * saved state. NavalSpring is the one record with an owned object: CreateItem makes a spring from
 * its class id, and the destructor gives it back. Copies carry only the description.
 */
#include "naval/NavalStockRecords.h"

#include "core/State.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "springs/CSpringObject.h"
#include "springs/SpringFactory.h"
#include "world/CAbstract3DObject.h"

void NavalAmmoSource::Transfer(EdaxArchive& ar)
{
    RecordField(ar, type, "type");
    RecordField(ar, count, "count");
}

bool NavalAmmoSource::TransferState(SaveLoadSystem::State* pState)
{
    // A failed field does not show in the result: true means only that there was a state to work
    // on.
    if (!pState)
        return false;
    pState->TransferString("ammoType", &type);
    pState->TransferDword("dwCount", &count);
    return true;
}

// A copied record describes the same spring but owns none: the object
// belongs to the record that read it.
NavalSpring::NavalSpring(const NavalSpring& other)
    : EdaxStruct(other), locator(other.locator), hull_part(other.hull_part)
{
}

// The target keeps the spring it already had; only the description is taken over.
NavalSpring& NavalSpring::operator=(const NavalSpring& other)
{
    if (this != &other) {
        EdaxStruct::operator=(other);
        locator = other.locator;
        hull_part = other.hull_part;
    }
    return *this;
}

NavalSpring::~NavalSpring()
{
    // A spring hung under a parent is left to that parent; one that was never attached is released
    // here.
    if (spring && !spring->GetParent())
        spring->Release();
}

void NavalSpring::Transfer(EdaxArchive& ar)
{
    RecordField(ar, locator, "locator");
    RecordField(ar, hull_part, "hull_part");
    RecordField(ar, spring, "spring");
}

EdaxStruct* NavalSpring::CreateItem(const StringA& sClassId)
{
    return CreateSpringObject(sClassId);
}

void NavalSwarm::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, position_offset, "position_offset");
    RecordField(ar, skip_on_explosion, "skip_on_explosion");
    RecordField(ar, skip_on_sinking, "skip_on_sinking");
}
