/*
 * Swaps a fitting's child mesh for one loaded from a file and looks up animations on it.
 */
#include "naval/NavalFittingMesh.h"

#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

CGameObject* BuildFittingMesh(CAbstract3DObject& fitting, const StringA& sMesh, CGameObject* pOld)
{
    // The old mesh goes even when the new name is empty, so the caller must replace its pointer
    // with the result.
    if (pOld)
        pOld->Release();
    if (sMesh.IsEmpty())
        return nullptr;
    auto* pMesh = dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(sMesh));
    if (pMesh)
        fitting.AttachChild(pMesh);
    return pMesh;
}

int FindFittingAnimation(const CGameObject* pMesh, const StringA& sName)
{
    const CSceneObject* pScene = pMesh ? pMesh->GetMesh() : nullptr;
    return pScene && !sName.IsEmpty() ? pScene->FindAnimation(sName) : -1;
}
