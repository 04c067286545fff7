#pragma once
#include <boost/python/object_fwd.hpp>

class CAbstract3DObject;
class XmlDocument;

// "_environment": the scene's environment loaded by name, water effects on
// its sea, the greatest looking distance, the land and the ambient sounds,
// and islands, icebergs and shore bases created from their files.
void RegisterEnvironmentModule();

// The kinds of world objects the module creates from their description files.
enum class EnvironmentObjectKind { Island, Iceberg, Base };

// How a library above the scripts builds one kind: the new object loaded
// from the document, and its script object. Until a kind registers, its
// create function logs that the kind is not available and answers None.
struct EnvironmentObjectCreator {
    CAbstract3DObject* (*pfnCreate)(XmlDocument& doc) = nullptr;
    boost::python::object (*pfnWrap)(CAbstract3DObject* pObject) = nullptr;
};
void SetEnvironmentObjectCreator(EnvironmentObjectKind kind, const EnvironmentObjectCreator& creator);

// Enters a script-made object in the current mission's tracking; false when
// no mission runs. The client registers it at start-up; null unregisters.
using ScriptObjectTracker = bool (*)(CAbstract3DObject* pObject);
void SetScriptObjectTracker(ScriptObjectTracker pfnTracker);
// Hands an object to the registered tracker; false when none keeps it.
bool TrackScriptObject(CAbstract3DObject* pObject);

// Islands as scripts create them: a new island loaded from its document and
// placed in the current scene, and its script object of the class "Island".
EnvironmentObjectCreator IslandObjectCreator();
// Icebergs likewise, as the class "Iceberg".
EnvironmentObjectCreator IcebergObjectCreator();
