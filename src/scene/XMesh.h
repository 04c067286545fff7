#pragma once
// The root record of a mesh file (".vq"): bounds, levels of geometry, the
// node hierarchy, animations, the physics triangle soup, land patches and
// waypoints.

#include "scene/XAnimation.h"
#include "scene/XHierarchy.h"
#include "scene/XLandData.h"
#include "scene/XLevel.h"
#include "scene/XPhysicsLevel.h"
#include "scene/XWaypoint.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/StringA.h"

#include <cstddef>
#include <cstdint>

class XMesh : public VQStruct {
public:
    static constexpr const char* kLogSource = "IMPORTER/XMesh";

    AABB m_Bounds = AABB::World();        // 1
    StringA m_sPath;                      // resolved path of the file read last
    StringA m_sFolder;                    // texture folder the mesh editor sets, ending in a slash
    bool m_bInGameData = true;            // the mesh editor's: the mesh lies in the game data
    uint32_t m_bModified = 0;             // the scene-object builder changed the imported data
    ARRAY<XLevel> m_aLevels;              // 2
    XHierarchy m_Hierarchy;               // 3
    ARRAY<XAnimation> m_aAnimations;      // 4
    XPhysicsLevel m_PhysicsLevel;         // 5
    XLandData m_LandData;                 // 6
    ARRAY<XWaypoint> m_aWaypoints;        // 7

    XMesh();

    // Reads a file found through the game-data search folders into this
    // (freshly constructed) mesh; a missing, unknown or broken file is logged
    // and leaves the mesh at its defaults.
    bool LoadFromFile(const StringA& sName);
    // The same over a file image in memory; sName only names it in the log.
    bool LoadFromMemory(const uint8_t* pData, size_t nSize, const StringA& sName);

    void Transfer(VQArchive& ar) override;

private:
    void ResetKeepingPath();
};
