#pragma once
#include "core/StringA.h"

class CAbstract3DObject;
class CGameObject;

// The mesh of a vessel's part in two levels of detail (a cabin's house, an
// antenna): both built from their files, one of them hung under the part as
// the current one. A level without a mesh is never made current.
class NavalDetailMeshes {
public:
    // Builds both meshes anew (none for an empty name); nothing is current.
    void Build(const StringA& sHigh, const StringA& sLow);
    // Hangs that level's mesh under the owner in place of the current one;
    // false, changing nothing, when the level has no mesh.
    bool Use(CAbstract3DObject& owner, bool bHigh);
    // Takes the current mesh off the owner and releases both.
    void Release(CAbstract3DObject& owner);
    // Releases the meshes that do not hang under the owner (an owner
    // deleted without Release).
    void ReleaseLoose(const CAbstract3DObject& owner);

    CGameObject* High() const noexcept { return m_pHigh; }
    CGameObject* Low() const noexcept { return m_pLow; }
    CGameObject* Current() const noexcept { return m_pCurrent; }
    bool IsHighCurrent() const noexcept { return m_pCurrent && m_pCurrent == m_pHigh; }

private:
    CGameObject* m_pHigh = nullptr;
    CGameObject* m_pLow = nullptr;
    CGameObject* m_pCurrent = nullptr;
};
