#pragma once
#include <sigc++/trackable.h>

#include <cstdint>
#include <map>
#include <vector>

class CAbstractInteractiveObject;
class CNavalObject;
class CSceneObject;

// The buoys floating at the waypoints of the player's units: one vector per
// vessel, in the order of its waypoints. The group manager sets the counts,
// the lines renderer moves the buoys onto the waypoints, and the pointer
// orders ask which vessel and waypoint a grabbed buoy stands for. A buoy is
// an interactive object "buoy" whose trigger sphere reports what crosses it
// without pushing anything. One process-wide registry; main thread only.
class WaypointLineRegistry : public sigc::trackable {
public:
    using Buoys = std::vector<CAbstractInteractiveObject*>;

    static constexpr const char* kBuoyMesh = "\\gui\\buy.vq";
    static constexpr const char* kBuoyName = "buoy";
    static constexpr int kBuoyCollisionGroup = 23;
    static constexpr float kBuoyRadius = 5.0f;

    // The registry, made on first use.
    static WaypointLineRegistry& instance();
    static bool exists() noexcept;
    // Releases every buoy and the buoy mesh's use.
    static void destroyInstance();

    // Gives the vessel exactly nCount buoys: new ones are appended (in the
    // scene at once), the ones past the count are released.
    void setBuoyCount(CNavalObject* pVessel, int32_t nCount);
    Buoys getBuoys(const CNavalObject* pVessel) const;
    // The vessel's buoys without a copy; null without an entry.
    const Buoys* findBuoys(const CNavalObject* pVessel) const;
    // Takes the vessel's buoys out of the scene, and puts them back under
    // the current scene root when shown.
    void showBuoys(const CNavalObject* pVessel, bool bShow);
    // The buoy's index among the vessel's; their count when it is not one of
    // them; -1 for a null vessel or buoy, or a vessel without an entry.
    int32_t indexOfBuoy(const CNavalObject* pVessel, const CAbstractInteractiveObject* pBuoy) const;
    CNavalObject* vesselOfBuoy(const CAbstractInteractiveObject* pBuoy) const;
    void removeVessel(const CNavalObject* pVessel);
    void clear();

    CSceneObject* getBuoyMesh() const noexcept { return m_pBuoyMesh; }

private:
    WaypointLineRegistry();
    ~WaypointLineRegistry();
    WaypointLineRegistry(const WaypointLineRegistry&) = delete;
    WaypointLineRegistry& operator=(const WaypointLineRegistry&) = delete;

    CAbstractInteractiveObject* createBuoy();
    // Releases the buoys from the index on, the last first.
    static void releaseBuoys(Buoys& buoys, size_t first);
    // A buoy released by someone else (the scene's teardown) is dropped.
    void forget(CAbstractInteractiveObject* pBuoy);

    std::map<const CNavalObject*, Buoys> m_buoys;
    CSceneObject* m_pBuoyMesh = nullptr;
};
