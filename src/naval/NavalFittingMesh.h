#pragma once
#include "core/StringA.h"

class CAbstract3DObject;
class CGameObject;

// The own mesh of a small fitting (door, hatch, gadget, range finder, smoke
// tender, catapult, boat): a game object on the shared mesh of its file,
// hung under the fitting. A mesh built before (a description read again)
// is released first. Null for an empty name or a file that gives no mesh.
CGameObject* BuildFittingMesh(CAbstract3DObject& fitting, const StringA& sMesh, CGameObject* pOld);

// The index of an animation of the mesh; -1 without a mesh or such an
// animation, which poses nothing.
int FindFittingAnimation(const CGameObject* pMesh, const StringA& sName);
