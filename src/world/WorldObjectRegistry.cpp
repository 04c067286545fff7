/*
 * Keeps raw pointers to the world's objects in one list per kind, plus a map from each address to
 * a bit mask of its kinds, and answers searches, counts and alive checks from them. Register and
 * Unregister change list and map together, and the other functions rely on the two agreeing. The
 * collecting functions by type, relation and box share one filter loop. Objects are not owned and
 * must be unregistered under each of their kinds before they are destroyed. Nothing here locks, so
 * access from several threads needs outside ordering.
 */
#include "world/WorldObjectRegistry.h"

#include "platform/os/Random.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <strings.h>
#include <unordered_map>

namespace WorldTypeIds {
// These ids are compared by address, not by text, so a caller has to pass these very arrays;
// another string with the same letters does not match.
const char kNaval[] = "CNavalObject::TYPEID";
const char kSubmarine[] = "CSubmarine::TYPEID";
const char kTorpedo[] = "CTorpedo::TYPEID";
const char kAirPlane[] = "CAirPlane::TYPEID";
const char kIsland[] = "CIslandObject::TYPEID";
const char kBase[] = "CBase::TYPEID";
const char kIceberg[] = "CIceberg::TYPEID";
const char kLightGun[] = "CWeaponObject::TYPEID_LIGHT_GUN";
const char kFlakGun[] = "CWeaponObject::TYPEID_FLAK_GUN";
const char kHeavyGun[] = "CWeaponObject::TYPEID_HEAVY_GUN";
const char kRocketLauncher[] = "CWeaponObject::TYPEID_ROCKET_LAUNCHER";
const char kSearchlight[] = "CSearchlightObject::TYPEID";
} // namespace WorldTypeIds

namespace {

using RegistryList = ARRAY<CAbstractInteractiveObject*>;

RegistryList& RegistryListOf(WorldObjectRegistry::Kind eKind)
{
    // Created on first use, so objects registering during static initialisation of other sources
    // find the lists ready.
    static RegistryList s_lists[WorldObjectRegistry::kKindCount];
    return s_lists[eKind];
}

// The position in this table is the object type number, so the order must match the OBJECT_TYPE
// values; an entry put in the middle renumbers those after it.
const char* const kObjectTypeNames[] = {
    "None", "LineShip", "LineCruiser", "Cruiser", "Destroyer", "AuxiliaryCruiser", "ArmedTransport", "Transport",
    "Trawler", "TorpedoBoat", "Skerrow", "AirPlane", "HydroPlane", "Bomber", "Submarine", "CoastArtillery", "Flak",
    "BarrageBalloon", "Lighthouse", "Settlement", "ShipWreck", "Airfield", "Minefield", "AntiSubNet", "Torpedo"};
constexpr int32_t kNamedObjectTypes = static_cast<int32_t>(std::size(kObjectTypeNames));

// The kinds each registered address is listed under, one bit a kind: the
// membership tests ask it instead of walking the lists.
using RegistryMembership = std::unordered_map<const CAbstractInteractiveObject*, uint32_t>;

RegistryMembership& Membership()
{
    static RegistryMembership s_membership;
    return s_membership;
}

// The mask has 32 bits, so kind values must stay below 32.
constexpr uint32_t KindBit(WorldObjectRegistry::Kind eKind) { return 1u << eKind; }

// Looks up the address without reading the object, so it can be asked about a pointer whose object
// may be gone. An unlisted address, null included, has no kinds.
uint32_t KindsOf(const CAbstractInteractiveObject* pObject)
{
    const RegistryMembership& membership = Membership();
    const auto it = membership.find(pObject);
    return it != membership.end() ? it->second : 0u;
}

bool RegistryContains(WorldObjectRegistry::Kind eKind, const CAbstractInteractiveObject* pObject)
{
    return (KindsOf(pObject) & KindBit(eKind)) != 0;
}

enum class RegistryQuery { OfType, ByRelation, InBox };

// Picks the list to walk for a type id. The choice can depend on the query: icebergs are sought
// among all objects by type but in their own list otherwise. An unknown id falls back to the full
// list, where the type match still applies.
WorldObjectRegistry::Kind RegistryKindFor(const char* pTypeId, RegistryQuery eQuery)
{
    using R = WorldObjectRegistry;
    if (pTypeId == WorldTypeIds::kNaval || pTypeId == WorldTypeIds::kTorpedo)
        return R::kSea;
    if (pTypeId == WorldTypeIds::kAirPlane)
        return R::kAir;
    if (pTypeId == WorldTypeIds::kIsland)
        return R::kIslands;
    if (pTypeId == WorldTypeIds::kBase)
        return R::kBases;
    if (pTypeId == WorldTypeIds::kIceberg)
        return eQuery == RegistryQuery::OfType ? R::kAll : R::kIcebergs;
    if (pTypeId == WorldTypeIds::kSubmarine)
        return eQuery == RegistryQuery::InBox ? R::kSea : R::kAll;
    return R::kAll;
}

// A submarine counts as a vessel; in a box query it also matches itself.
bool RegistryTypeMatches(const CAbstractInteractiveObject* pObject, const char* pTypeId, RegistryQuery eQuery)
{
    const char* pOwn = pObject->GetTypeId();
    if (pOwn == WorldTypeIds::kSubmarine) {
        if (eQuery == RegistryQuery::InBox && pTypeId == WorldTypeIds::kSubmarine)
            return true;
        // Outside box queries a submarine therefore answers to the vessel id alone and not to its
        // own.
        pOwn = WorldTypeIds::kNaval;
    }
    return pOwn == pTypeId;
}

template <class Keep>
uint32_t CollectRegistered(const char* pTypeId, RegistryQuery eQuery, WorldObjectRegistry::ObjectArray& out,
                           uint32_t dwMax, Keep keep)
{
    const RegistryList& list = RegistryListOf(RegistryKindFor(pTypeId, eQuery));
    uint32_t dwCount = 0;
    // Matches are appended to what the caller's array already holds, and dwMax limits only the new
    // ones; a limit of 0 adds nothing.
    for (uint32_t i = 0; i < list.GetSize() && dwCount < dwMax; ++i) {
        CAbstractInteractiveObject* pObject = list[i];
        // Objects without a parent are skipped. The caller's test comes last, so it runs only on
        // attached objects of the right type.
        if (pObject->GetParent() && RegistryTypeMatches(pObject, pTypeId, eQuery) && keep(*pObject)) {
            out.push_back(pObject);
            ++dwCount;
        }
    }
    return dwCount;
}

} // namespace

void WorldObjectRegistry::Register(Kind eKind, CAbstractInteractiveObject* pObject)
{
    if (!pObject)
        return;
    // Creates an empty mask for a new address. The bit is set just below, so no entry is left
    // without a kind.
    uint32_t& kinds = Membership()[pObject];
    // Registering twice under one kind is harmless; a second list entry would survive a single
    // Unregister and dangle.
    if (kinds & KindBit(eKind))
        return;
    kinds |= KindBit(eKind);
    RegistryListOf(eKind).Add(pObject);
}

void WorldObjectRegistry::Unregister(Kind eKind, CAbstractInteractiveObject* pObject)
{
    RegistryMembership& membership = Membership();
    const auto it = membership.find(pObject);
    if (it == membership.end() || !(it->second & KindBit(eKind)))
        return;
    // The entry goes with its last kind, so a new object at the same address starts with none. An
    // object listed under two kinds keeps its entry after the first call.
    if (!(it->second &= ~KindBit(eKind)))
        membership.erase(it);
    RegistryList& list = RegistryListOf(eKind);
    CAbstractInteractiveObject* const* pBegin = list.GetData();
    // The bit was set, so the search finds the pointer; without that agreement the index would be
    // the list's size.
    list.RemoveAt(static_cast<uint32_t>(std::find(pBegin, pBegin + list.GetSize(), pObject) - pBegin));
}

const ARRAY<CAbstractInteractiveObject*>& WorldObjectRegistry::GetList(Kind eKind)
{
    // This is the live list, not a copy: registering or unregistering while walking it changes
    // what the walk sees.
    return RegistryListOf(eKind);
}

CAbstractInteractiveObject* FindWorldObjectById(uint32_t dwId)
{
    // Id 0 stands for no object, matching what GetWorldObjectId returns for null or unlisted ones.
    if (dwId == 0)
        return nullptr;
    // The first match in this order wins, attached to a parent or not. The iceberg list is not
    // searched here, though IsWorldObjectAliveById does include it.
    for (auto eKind : {WorldObjectRegistry::kSea, WorldObjectRegistry::kAir, WorldObjectRegistry::kIslands,
                       WorldObjectRegistry::kBases}) {
        const RegistryList& list = RegistryListOf(eKind);
        for (uint32_t i = 0; i < list.GetSize(); ++i)
            if (list[i]->GetId() == dwId)
                return list[i];
    }
    return nullptr;
}

uint32_t GetWorldObjectId(const CAbstractInteractiveObject* pObject)
{
    if (!pObject)
        return 0;
    for (auto eKind : {WorldObjectRegistry::kSea, WorldObjectRegistry::kAir, WorldObjectRegistry::kIslands,
                       WorldObjectRegistry::kBases})
        if (RegistryContains(eKind, pObject))
            return pObject->GetId();
    return 0;
}

uint32_t GetWorldObjectCount(const char* pTypeId)
{
    using R = WorldObjectRegistry;
    // The plain list size, with no check of type or parent, so it can exceed what
    // CollectObjectsOfType returns for the same id.
    if (pTypeId == WorldTypeIds::kNaval)
        return RegistryListOf(R::kSea).GetSize();
    if (pTypeId == WorldTypeIds::kAirPlane)
        return RegistryListOf(R::kAir).GetSize();
    if (pTypeId == WorldTypeIds::kIsland)
        return RegistryListOf(R::kIslands).GetSize();
    if (pTypeId == WorldTypeIds::kBase)
        return RegistryListOf(R::kBases).GetSize();
    if (pTypeId == WorldTypeIds::kIceberg)
        return RegistryListOf(R::kIcebergs).GetSize();
    return 0;
}

bool IsWorldObjectAlive(const CAbstractInteractiveObject* pObject)
{
    using R = WorldObjectRegistry;
    if (!pObject)
        return false;
    // Membership first, by address only: the object is read once it is known to exist.
    const uint32_t kinds = KindsOf(pObject);
    // These kinds also need a parent to count as alive, while islands and bases count by being
    // listed. An object listed only under other kinds is reported as not alive.
    if (kinds & (KindBit(R::kSea) | KindBit(R::kAir) | KindBit(R::kIcebergs)))
        return pObject->GetParent() != nullptr;
    return (kinds & (KindBit(R::kIslands) | KindBit(R::kBases))) != 0;
}

bool IsWorldObjectAliveById(uint32_t dwId)
{
    using R = WorldObjectRegistry;
    if (dwId == 0)
        return false;
    for (auto eKind : {R::kSea, R::kAir, R::kIcebergs, R::kIslands, R::kBases}) {
        const RegistryList& list = RegistryListOf(eKind);
        for (uint32_t i = 0; i < list.GetSize(); ++i)
            if (list[i]->GetId() == dwId)
                return IsWorldObjectAlive(list[i]);
    }
    return false;
}

bool IsVesselOrAircraft(const CAbstractInteractiveObject* pObject)
{
    if (!pObject)
        return false;
    // This reads the object, so unlike IsWorldObjectAlive it needs a pointer to one that still
    // exists.
    const char* p = pObject->GetTypeId();
    return p == WorldTypeIds::kNaval || p == WorldTypeIds::kSubmarine || p == WorldTypeIds::kAirPlane;
}

uint32_t CollectObjectsOfType(const char* pTypeId, WorldObjectRegistry::ObjectArray& out, uint32_t dwMax)
{
    return CollectRegistered(pTypeId, RegistryQuery::OfType, out, dwMax,
                             [](const CAbstractInteractiveObject&) { return true; });
}

uint32_t CollectObjectsByRelation(int32_t nSide, WorldObjectRegistry::ObjectArray& out, uint32_t dwMax,
                                  const char* pTypeId)
{
    // The test is how visible the object is to nSide, above level 1; the object's own relation
    // plays no part.
    return CollectRegistered(pTypeId, RegistryQuery::ByRelation, out, dwMax,
                             [nSide](const CAbstractInteractiveObject& o) { return o.GetSideVisibility(nSide) > 1; });
}

uint32_t CollectObjectsInBox(const char* pTypeId, const float3& vcMin, const float3& vcMax,
                             WorldObjectRegistry::ObjectArray& out, uint32_t dwMax)
{
    return CollectRegistered(pTypeId, RegistryQuery::InBox, out, dwMax, [&](const CAbstractInteractiveObject& o) {
        const float3 p = o.GetPosition();
        // Tests the position as a point, not the object's extent. The bounds are strict: a point
        // on a face is outside, and a box flat along one axis holds nothing.
        return p.x > vcMin.x && p.x < vcMax.x && p.y > vcMin.y && p.y < vcMax.y && p.z > vcMin.z && p.z < vcMax.z;
    });
}

uint32_t CollectCoastArtillery(WorldObjectRegistry::ObjectArray& out, uint32_t dwMax)
{
    const RegistryList& list = RegistryListOf(WorldObjectRegistry::kCoastArtillery);
    uint32_t dwCount = 0;
    for (uint32_t i = 0; i < list.GetSize() && dwCount < dwMax; ++i) {
        // Being in this list is not enough; the object must also report the coast artillery type
        // and have a parent.
        if (list[i]->GetObjectType() == OBJECT_TYPE_COAST_ARTILLERY && list[i]->GetParent()) {
            out.push_back(list[i]);
            ++dwCount;
        }
    }
    return dwCount;
}

uint32_t CountVisibleNonFriends()
{
    using R = WorldObjectRegistry;
    uint32_t dwCount = 0;
    for (auto eKind : {R::kSea, R::kAir, R::kBases}) {
        const RegistryList& list = RegistryListOf(eKind);
        for (uint32_t i = 0; i < list.GetSize(); ++i) {
            const CAbstractInteractiveObject* p = list[i];
            // Relations other than friend all count, not just enemies. No parent is required, and
            // the level must be exactly 2.
            if (!p->IsDead() && p->GetSideVisibility(RELATION_FRIEND) == 2 && p->GetRelation() != RELATION_FRIEND)
                ++dwCount;
        }
    }
    return dwCount;
}

bool FindVisibleEnemy(CAbstractInteractiveObject*& pOut)
{
    using R = WorldObjectRegistry;
    for (auto eKind : {R::kSea, R::kAir, R::kBases}) {
        const RegistryList& list = RegistryListOf(eKind);
        for (uint32_t i = 0; i < list.GetSize(); ++i) {
            CAbstractInteractiveObject* p = list[i];
            // Returns the first match in list order, sea before air before bases, not the nearest
            // one. Without a match pOut keeps its old value.
            if (p->GetParent() && p->GetRelation() == RELATION_ENEMY && p->GetSideVisibility(RELATION_FRIEND) >= 2 &&
                !p->IsDead() && !p->IsExcludedFromEnemySearch()) {
                pOut = p;
                return true;
            }
        }
    }
    return false;
}

CAbstractInteractiveObject* PickRandomObject(const WorldObjectRegistry::ObjectArray& objects)
{
    if (objects.empty())
        return nullptr;
    // The factor is about 1/32767. With four objects a draw of 16384 gives index 2, while 32767
    // can reach 4, which the check below pulls back to 3.
    size_t nIndex = static_cast<size_t>(static_cast<float>(os::Random::Next()) * 3.0518509e-05f *
                                        static_cast<float>(objects.size()));
    if (nIndex >= objects.size())
        nIndex = objects.size() - 1;
    return objects[nIndex];
}

bool AreEnemies(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB)
{
    if (!pA)
        return false;
    bool bEnemies = false;
    // The world services are asked first, even when pB is null; the relations decide only if they
    // leave the question open.
    if (WorldServices::Get().DecideEnemies(pA, pB, bEnemies))
        return bEnemies;
    if (!pB)
        return false;
    const int32_t ra = pA->GetRelation(), rb = pB->GetRelation();
    // Only a friend and an enemy oppose each other, in either order; two objects that are both
    // enemies do not.
    return (ra == RELATION_FRIEND && rb == RELATION_ENEMY) || (ra == RELATION_ENEMY && rb == RELATION_FRIEND);
}

bool HaveSameRelation(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB)
{
    // A null on either side gives false, even when both are null.
    return pA && pB && pA->GetRelation() == pB->GetRelation();
}

int32_t ObjectTypeFromName(const char* pszName)
{
    if (!pszName)
        return OBJECT_TYPE_NONE;
    // Case does not matter: "flak" and "Flak" both give 16. An unknown name gives the same result
    // as "None".
    for (int32_t i = 0; i < kNamedObjectTypes; ++i)
        if (strcasecmp(kObjectTypeNames[i], pszName) == 0)
            return i;
    return OBJECT_TYPE_NONE;
}

const char* GetObjectTypeName(int32_t nType)
{
    // A number outside the table gives empty text rather than null, so the result can be printed
    // directly. It points to static text and must not be freed.
    return nType >= 0 && nType < kNamedObjectTypes ? kObjectTypeNames[nType] : "";
}
