#pragma once
#include "core/Array.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class CAbstractInteractiveObject;

// The type ids of the kinds the registry routes by. The classes of these
// kinds (vessels, submarines, torpedoes, aircraft, islands, bases,
// icebergs) live in higher libraries and take these texts as their TYPEID.
namespace WorldTypeIds {
extern const char kNaval[];
extern const char kSubmarine[];
extern const char kTorpedo[];
extern const char kAirPlane[];
extern const char kIsland[];
extern const char kBase[];
extern const char kIceberg[];
// Guns, launchers and searchlights that sockets of armed objects hold.
extern const char kLightGun[];
extern const char kFlakGun[];
extern const char kHeavyGun[];
extern const char kRocketLauncher[];
extern const char kSearchlight[];
} // namespace WorldTypeIds

// The kind of an interactive object, as descriptions and scripts name it.
enum OBJECT_TYPE : int32_t {
    OBJECT_TYPE_NONE = 0,
    OBJECT_TYPE_COAST_ARTILLERY = 15,
    OBJECT_TYPE_ISLAND_BASE = 25,
};
// The side of an object relative to the player.
enum RELATION_TYPE : int32_t { RELATION_FRIEND = 0, RELATION_ENEMY = 1, RELATION_NEUTRAL = 2 };

// The process-wide lists through which the game finds its fighting
// objects: every interactive object, and one list per searched kind.
// Main thread only.
class WorldObjectRegistry {
public:
    enum Kind { kAll, kSea, kAir, kIslands, kBases, kIcebergs, kCoastArtillery, kKindCount };
    using ObjectArray = std::vector<CAbstractInteractiveObject*>;

    static void Register(Kind eKind, CAbstractInteractiveObject* pObject);
    // Removes it (order kept); nothing when absent.
    static void Unregister(Kind eKind, CAbstractInteractiveObject* pObject);
    static const ARRAY<CAbstractInteractiveObject*>& GetList(Kind eKind);
};

CAbstractInteractiveObject* FindWorldObjectById(uint32_t dwId);
uint32_t GetWorldObjectId(const CAbstractInteractiveObject* pObject);
uint32_t GetWorldObjectCount(const char* pTypeId);
// Whether the pointer denotes a living registered object. Only the address
// is compared, never read, so a pointer to an ended object is safe to ask about.
bool IsWorldObjectAlive(const CAbstractInteractiveObject* pObject);
// Whether the object with this id is a living registered object (the test
// for remembered attackers and lookers: an address may be reused).
bool IsWorldObjectAliveById(uint32_t dwId);
bool IsVesselOrAircraft(const CAbstractInteractiveObject* pObject);
uint32_t CollectObjectsOfType(const char* pTypeId, WorldObjectRegistry::ObjectArray& out, uint32_t dwMax);
uint32_t CollectObjectsByRelation(int32_t nSide, WorldObjectRegistry::ObjectArray& out, uint32_t dwMax,
                                  const char* pTypeId);
uint32_t CollectObjectsInBox(const char* pTypeId, const float3& vcMin, const float3& vcMax,
                             WorldObjectRegistry::ObjectArray& out, uint32_t dwMax);
uint32_t CollectCoastArtillery(WorldObjectRegistry::ObjectArray& out, uint32_t dwMax);
uint32_t CountVisibleNonFriends();
bool FindVisibleEnemy(CAbstractInteractiveObject*& pOut);
CAbstractInteractiveObject* PickRandomObject(const WorldObjectRegistry::ObjectArray& objects);
bool AreEnemies(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB);
bool HaveSameRelation(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB);
// The first kind whose name matches, case ignored; None (0) otherwise.
int32_t ObjectTypeFromName(const char* pszName);
// The name of a kind; "" outside the named kinds (IslandBase has none).
const char* GetObjectTypeName(int32_t nType);
