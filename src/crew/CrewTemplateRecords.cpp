/*
 * Maps the crew template's records to named elements, and manages the animation scripts a template
 * owns. Each record's Transfer lists its fields once, and the archive decides whether that list
 * reads or writes. The manager nests the smaller records as lists and supplies CreateItem for its
 * scripts, which are held as raw pointers. CrewScriptList owns those pointers, so copying a
 * template clones the scripts and clearing the list deletes them.
 */
#include "crew/CrewTemplateRecords.h"

#include "crew/CAnimationScript.h"

#include "edax/EdaxObjectRef.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"

void CREW_MEMBER::Transfer(EdaxArchive& ar)
{
    RecordField(ar, at, "at");
    RecordField(ar, name, "name");
    RecordField(ar, type, "type");
    RecordField(ar, angle, "angle");
    RecordField(ar, default_path, "default_path");
}

void CREW_ORDER::Transfer(EdaxArchive& ar)
{
    RecordField(ar, priority, "priority");
    RecordField(ar, command, "command");
    RecordField(ar, loop, "loop");
    RecordField(ar, state, "state");
    RecordField(ar, officer, "officer");
    RecordField(ar, part, "part");
}

void CREW_SOUND::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, volume, "volume");
    RecordField(ar, near_distance, "near_distance");
    RecordField(ar, far_distance, "far_distance");
    RecordField(ar, stereo_type, "stereo_type");
    RecordField(ar, pitch, "pitch");
    RecordField(ar, rolloff_mod, "rolloff_mod");
}

void CREW_MANAGER::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, body, "body");
    RecordField(ar, lowpoly, "lowpoly");
    RecordField(ar, fp_mesh, "fp_mesh");
    RecordField(ar, human, "human");
    // The member differs from its element name because "template" is a reserved word in C++.
    RecordField(ar, template_name, "template");
    RecordField(ar, path_map, "path_map");
    RecordField(ar, officer_type, "officer_type");
    RecordField(ar, private_type, "private_type");
    RecordField(ar, num_officers, "num_officers");
    RecordField(ar, num_privates, "num_privates");
    RecordField(ar, order, "order");
    // Reading empties the list without destroying what it held.
    if (ar.IsData() && !ar.IsWriting())
        script.Clear();
    RecordField(ar, script.items, "script");
    RecordField(ar, sound_dead, "sound_dead");
    RecordField(ar, sound_splash, "sound_splash");
}

// Hands over a new heap object, or null for any other class. Once it sits in the script list,
// Clear deletes it.
EdaxStruct* CREW_MANAGER::CreateItem(const StringA& sClassId)
{
    return sClassId == CAnimationScript::kClassId ? new CAnimationScript() : nullptr;
}

// Scans in list order and skips null entries. The list still owns the result, so the pointer dies
// with the next Clear or assignment.
const CAnimationScript* CREW_MANAGER::FindScript(const StringA& sName) const
{
    for (const CAnimationScript* pScript : script.items)
        if (pScript && pScript->name == sName)
            return pScript;
    return nullptr;
}

CrewScriptList::~CrewScriptList() { Clear(); }

CrewScriptList& CrewScriptList::operator=(CrewScriptList&& other) noexcept
{
    // Without this test a self-assignment would delete the very scripts it is about to take.
    if (this != &other) {
        Clear();
        items = std::move(other.items);
    }
    return *this;
}

CrewScriptList& CrewScriptList::operator=(const CrewScriptList& other)
{
    if (this != &other) {
        // CopyFrom only appends, so the old scripts must go first.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

// Clones each script, so the two lists never share one. Null entries are kept, which leaves every
// position the same as in the source.
void CrewScriptList::CopyFrom(const CrewScriptList& other)
{
    for (const CAnimationScript* pScript : other.items)
        items.AddTail(pScript ? pScript->Clone().release() : nullptr);
}

void CrewScriptList::Clear()
{
    for (CAnimationScript* pScript : items)
        delete pScript;
    // Drops the dangling pointers, so that a later Clear or the destructor does not delete them
    // twice.
    items.Clear();
}
