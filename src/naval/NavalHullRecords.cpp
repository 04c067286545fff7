/*
 * Reads the description records of hull parts, welds and hull unions, and builds the scene objects
 * that parts and gags name. Each Transfer lists the fields that come from the description, while
 * members with the m_ prefix are runtime state and stay out of it. The LoadXml overrides add the
 * second step: once the names are read, RemakeMeshObject turns them into objects. A record may be
 * read more than once, so that step also deals with what the previous read left.
 */
#include "naval/NavalHullRecords.h"

#include "edax/RecordField.h"
#include "world/CGameObject.h"

namespace navalhull {

// A game object on a mesh file, or null for an empty name; an object a
// previous read made and nobody took is let go first.
CAbstract3DObject* RemakeMeshObject(CAbstract3DObject* pOld, const StringA& sMesh)
{
    // An object with a parent already belongs to the scene tree, so it is not released here; the
    // caller's pointer simply moves on to the new object.
    if (pOld && !pOld->GetParent())
        pOld->Release();
    return sMesh.IsEmpty() ? nullptr : CGameObject::CreateForMeshFile(sMesh);
}

} // namespace navalhull

void NavalHullPart::Transfer(EdaxArchive& ar)
{
    RecordField(ar, mesh, "mesh");
    RecordField(ar, locations, "locations");
    RecordField(ar, pomp_particle_effect, "pomp_particle_effect");
    RecordField(ar, pomp_locator, "pomp_locator");
    RecordField(ar, bubble_particle_effect, "bubble_particle_effect");
    RecordField(ar, bubble_locator, "bubble_locator");
}

void NavalHullPart::LoadXml(XmlDocument& doc)
{
    // The base read must come first, since the mesh names used below are filled by it.
    EdaxStruct::LoadXml(doc);
    m_pObject = navalhull::RemakeMeshObject(m_pObject, mesh);
    m_pLocations = navalhull::RemakeMeshObject(m_pLocations, locations);
    // The emitters hung under the previous locations object, so their pointers must not outlive
    // the remake. Clearing the flag as well lets the effects start afresh on the new objects.
    m_pompEmitters.SetSize(0);
    m_bBubblesStarted = false;
}

void NavalWeld::BreakAni::Transfer(EdaxArchive& ar)
{
    RecordField(ar, ani, "ani");
    RecordField(ar, part, "part");
}

void NavalWeld::ParticleEffect::Transfer(EdaxArchive& ar)
{
    RecordField(ar, emitter, "emitter");
    RecordField(ar, locator, "locator");
    RecordField(ar, part, "part");
    RecordField(ar, periods, "periods");
}

void NavalWeld::Gag::Transfer(EdaxArchive& ar)
{
    RecordField(ar, mesh, "mesh");
    RecordField(ar, locator, "locator");
    RecordField(ar, part, "part");
}

void NavalWeld::Gag::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    m_pObject = navalhull::RemakeMeshObject(m_pObject, mesh);
}

void NavalWeld::Transfer(EdaxArchive& ar)
{
    RecordField(ar, break_ani, "break_ani");
    RecordField(ar, particle_effect, "particle_effect");
    RecordField(ar, gag, "gag");
    RecordField(ar, distance, "distance");
}

void NavalHullUnion::Transfer(EdaxArchive& ar)
{
    RecordField(ar, part, "part");
    RecordField(ar, phys_model, "phys_model");
    RecordField(ar, max_focus_offset, "max_focus_offset");
    RecordField(ar, min_focus_offset, "min_focus_offset");
    RecordField(ar, max_mass_offset, "max_mass_offset");
    RecordField(ar, flood_mass_koeff, "flood_mass_koeff");
    RecordField(ar, flood_focus_koeff, "flood_focus_koeff");
    RecordField(ar, focus_offset_speed, "focus_offset_speed");
    RecordField(ar, mass_offset_speed, "mass_offset_speed");
    RecordField(ar, COM_offset, "COM_offset");
    RecordField(ar, foam_spot, "foam_spot");
}
