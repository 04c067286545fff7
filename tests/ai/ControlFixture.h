/*
 * Builds a vessel from a handful of numbers by writing them into an XML description and loading
 * it, then sets a steering control on top whose inner state a test can read and write. The fixture
 * holds the vessels and the test holds the control, so a control local to the test body is gone
 * before its vessel is released. The world origin and the island list are shared by the whole
 * process, so they are set or cleared around each test.
 */
#pragma once
// Steering controls on vessels built from inline descriptions (no scene, no
// physics): the control's law and route read the vessel's kind, speed,
// bounding radius and components only.
#include "ai/CNavalBaseControl.h"
#include "ai/CObstacleMap.h"
#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "naval/CNavalObject.h"
#include "world/IslandTriangles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace aitest {

// Opens the protected state of a control to the tests.
class TestControl : public NAI::CNavalBaseControl {
public:
    using CNavalBaseControl::CNavalBaseControl;
    using CNavalBaseControl::m_bAvoidShips;
    using CNavalBaseControl::m_bLandDanger;
    using CNavalBaseControl::m_bObstacleNear;
    using CNavalBaseControl::m_eMoveType;
    using CNavalBaseControl::m_fCourseCheckTime;
    using CNavalBaseControl::m_fCurrMaximumSpeed;
    using CNavalBaseControl::m_fMinCollisionTime;
    using CNavalBaseControl::m_fNavalMaximumSpeed;
    using CNavalBaseControl::m_fPowerEngineLeft;
    using CNavalBaseControl::m_fPowerEngineRight;
    using CNavalBaseControl::m_fRuddersAngle;
    using CNavalBaseControl::m_fSnakePhase;
};

// The strings are borrowed pointers, read while the description is written; pszType must not be
// null, whereas a null pszCrew is allowed.
struct VesselSpec {
    const char* pszType = "Destroyer";
    float fMaxSpeed = 20.0f;
    float fBoundingRadius = 30.0f;
    float fStopDistance = 40.0f;
    int nEngines = 2;
    float fRudderRotation = 30.0f;
    // The factory kind of the vessel's crew; none when null.
    const char* pszCrew = nullptr;
};

// The parts refer to one another by name, so a name changed in one place must change in the
// others.
inline std::string DescribeVessel(const VesselSpec& spec)
{
    std::string s = "<root><name>Test</name><object_type>" + std::string(spec.pszType) +
                    "</object_type><initial_hp val=\"400\"/><hp val=\"400\"/>"
                    "<bounding_radius val=\"" + std::to_string(spec.fBoundingRadius) + "\"/>"
                    "<maximum_speed val=\"" + std::to_string(spec.fMaxSpeed) + "\"/><full_speed_time val=\"20\"/>"
                    "<stop_distance val=\"" + std::to_string(spec.fStopDistance) + "\"/>"
                    "<initial_mass val=\"50000\"/><control_without_team val=\"1\"/>"
                    "<component><clsid>fuel_tank</clsid><name>tank</name><initial_hp val=\"60\"/><hp val=\"60\"/>"
                    "<fuel_level val=\"100\"/></component>";
    // With two engines this writes m0 driving s0 and m1 driving s1, both fed from the one tank;
    // with none the vessel has neither machinery nor screws.
    for (int i = 0; i < spec.nEngines; ++i) {
        const std::string n = std::to_string(i);
        s += "<component><clsid>machine_section</clsid><name>m" + n +
             "</name><initial_hp val=\"100\"/><hp val=\"100\"/><max_speed val=\"" + std::to_string(spec.fMaxSpeed) +
             "\"/><drive_gear val=\"60\"/><reverse_gear val=\"30\"/><acceleration val=\"300\"/>"
             "<fuel_tank>tank</fuel_tank></component>"
             "<component><clsid>screw</clsid><name>s" + n + "</name><machine_section>m" + n +
             "</machine_section></component>";
    }
    // There is one rudder however many engines there are; its limits stay at 35 either way and
    // only its turning speed varies.
    s += "<component><clsid>rool_section</clsid><min_angle val=\"-35\"/><max_angle val=\"35\"/><rotation_speed val=\"" +
         std::to_string(spec.fRudderRotation) + "\"/></component>";
    if (spec.pszCrew)
        s += "<crew><clsid>" + std::string(spec.pszCrew) + "</clsid></crew>";
    return s + "</root>";
}

// A square island drawn straight into the shared map (a control must exist),
// and listed under a marker object so the map counts as holding islands.
inline void DrawSquareIsland(const CAbstract3DObject& marker, float x, float z, float fHalf)
{
    AI::CObstacleMap& map = *NAI::CNavalBaseControl::GetObstacleMap();
    // The two triangles share the diagonal from the low corner to the high one. For x 100, z 0 and
    // fHalf 50 they cover x 50 to 150 and z -50 to 50.
    map.RasterizeTriangle({x - fHalf, 10.0f, z - fHalf}, {x + fHalf, 10.0f, z - fHalf}, {x + fHalf, 10.0f, z + fHalf});
    map.RasterizeTriangle({x - fHalf, 10.0f, z - fHalf}, {x + fHalf, 10.0f, z + fHalf}, {x - fHalf, 10.0f, z + fHalf});
    // Runs after both triangles are drawn, so that the distances on each level take in the whole
    // square.
    for (uint32_t i = 0; i < AI::CObstacleMap::kLevelCount; ++i)
        map.SpreadDistances(i);
    map.SetBuilt(true);
    IslandTriangles::RegisterWithoutMesh(&marker);
}

class ControlFixture : public ::testing::Test {
protected:
    // Game coordinates without a scene: the world origin at 0.
    void SetUp() override { CurrentFrame().vcOrigin = float3(0.0f, 0.0f, 0.0f); }
    // Runs before m_vessels is destroyed, so the vessels are released with the origin already
    // unbound.
    void TearDown() override
    {
        IslandTriangles::Clear();
        CurrentFrame().vcOrigin = FrameValues::kUnboundOrigin;
    }

    CNavalObject* MakeVessel(const VesselSpec& spec = {})
    {
        auto* pVessel = new CNavalObject();
        pVessel->LoadFromString(DescribeVessel(spec).c_str(), EDAX_MODE_INLINE);
        // The components come from the description, so this has to follow the load.
        pVessel->AttachComponents();
        pVessel->SetPosition(float3(0.0f, 0.0f, 0.0f));
        // The fixture takes over the vessel here; the pointer returned is only borrowed and holds
        // until the fixture is destroyed.
        m_vessels.emplace_back(pVessel);
        return pVessel;
    }
    std::unique_ptr<TestControl> MakeControl(const VesselSpec& spec = {})
    {
        auto pControl = std::make_unique<TestControl>(MakeVessel(spec));
        // One update with no time elapsed, so a test receives a control that has already been
        // through its update once.
        pControl->Update(0.0f);
        return pControl;
    }

    // Vessels are given up through Release, where a plain unique_ptr would call delete.
    struct Releaser {
        void operator()(CNavalObject* p) const { p->Release(); }
    };
    std::vector<std::unique_ptr<CNavalObject, Releaser>> m_vessels;
};

} // namespace aitest
