#pragma once
// The process-wide registry of scene objects: one shared CSceneObject per
// mesh file, with a use count. Objects stay registered at use count 0 until
// the next purge (a mission switch), so a mesh used again soon is not read
// twice.

#include <cstdint>

class CSceneObject;

// The shared scene object of a ".vq" file (the name trimmed and resolved
// through the search folders), or null; every call takes one use.
CSceneObject* GetSceneObject(const char* pszFileName);
// Gives one use back; the object stays registered.
void UnrefSceneObject(CSceneObject* pObject);
// Gives one use back and deletes the object at once, whatever its count.
void ReleaseSceneObject(CSceneObject* pObject);
// Deletes every object whose use count is 0.
void PurgeUnusedSceneObjects();
// Deletes every registered object.
void ClearSceneObjectRegistry();

// Called by CSceneObject's constructor: registers it with use count 1.
void RegisterSceneObject(CSceneObject* pObject);
// The use count of a registered object, -1 for one not registered.
int GetSceneObjectUseCount(const CSceneObject* pObject);
uint32_t GetRegisteredSceneObjectCount();
