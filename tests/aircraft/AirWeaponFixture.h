#pragma once
// Aircraft with weapon sockets and crews: the shipped weapons, ammunition
// types and human types beside the aircraft, descriptions of a flyable
// aircraft whose main part carries the components a test writes, and a
// record of every projectile a barrel launches.
#include "AirPlaneFixture.h"

#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CCrewUnit.h"
#include "crew/CCrewManager.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/ProjectileLaunch.h"
#include "world/WorldObjectRegistry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace airtest {

// Every launch, with the frame it happened in.
struct RecordingLaunchers : ProjectileLaunchers {
    RecordingLaunchers() { ProjectileLaunchers::Set(this); }
    ~RecordingLaunchers() override { ProjectileLaunchers::Set(nullptr); }
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override
    {
        classes.push_back(dwClass);
        frames.push_back(nFrame);
        params.push_back(launch.params);
        return nullptr;
    }
    int nFrame = 0;
    std::vector<uint32_t> classes;
    std::vector<int> frames;
    std::vector<CAmmoTypeManager::AMMO_PARAMS> params;
};

// An object the orders take for a ship, where the test puts it, moving as
// the test says.
class ShipAt : public CAbstractInteractiveObject {
public:
    ShipAt() { m_pTypeId = WorldTypeIds::kNaval; }
    float3 GetAvgVelocity() const override { return vcVelocity; }
    float3 GetVelocity() const override { return vcVelocity; }
    void PlaceAt(const float3& p, float fHeading = 0.0f)
    {
        float4x3 m = MatrixFromAngles(fHeading, 0.0f, 0.0f, p - CurrentFrame().vcOrigin);
        SetWorldMatrixRelative(m);
        m_direction = Normalize(m.Row(2));
    }
    float3 vcVelocity;
};

class AirWeaponFixture : public AirPlaneFixture {
protected:
    void SetUp() override
    {
        AirPlaneFixture::SetUp();
        const std::filesystem::path bin = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        for (const char* pszFolder : {"WEAPONS", "HUMANS"})
            if (!std::filesystem::exists(m_data.GameData() / pszFolder))
                std::filesystem::copy(bin / pszFolder, m_data.GameData() / pszFolder,
                                      std::filesystem::copy_options::recursive);
        CAmmoTypeManager::Unload();
        CAmmoTypeManager::GetInstance()->Load();
    }
    void TearDown() override
    {
        if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
            pGlobal->Release();
        CCrewManager::ReleaseSharedMeshes();
        AirPlaneFixture::TearDown();
        CAmmoTypeManager::Unload();
    }

    // A flyable aircraft whose main part (on the seaplane's fuselage, or a
    // mesh given) carries the components.
    static std::string Plane(const std::string& sComponents,
                             const std::string& sMesh = "AIRPLANES\\Seaplane\\fuselage.vq")
    {
        return "<root><name>plane</name><initial_hp val=\"100\"/><part_main><clsid>CPart</clsid><name>body</name>"
               "<initial_hp val=\"100\"/><hp val=\"100\"/>" +
               (sMesh.empty() ? std::string() : "<mesh>" + sMesh + "</mesh>") + sComponents +
               "</part_main><cruise_manual><clsid>SPlaneManual</clsid><speed val=\"60\"/>"
               "<min_height val=\"20\"/><max_height val=\"600\"/><cruise_height val=\"300\"/></cruise_manual>"
               "<plane_characteristics><torpeding_time_coefficient val=\"1\"/>"
               "<torpeding_azimuth_precision val=\"0.03\"/><torpeding_contact_distance val=\"2500\"/>"
               "<torpeding_min_critical_distance val=\"300\"/><torpeding_max_critical_distance val=\"1200\"/>"
               "<torpeding_initial_hight val=\"150\"/><torpeding_attack_hight val=\"25\"/>"
               "<torpeding_critical_hight val=\"10\"/><torpeding_taking_sector val=\"0.6\"/>"
               "<fast_torpeding_first_rad val=\"1500\"/><fast_torpeding_fire_rad val=\"800\"/>"
               "<fast_torpeding_second_rad val=\"600\"/><bombing_min_pitch val=\"0.5\"/>"
               "<bombing_pitch_aiming_distance val=\"1500\"/><bombing_pitch_aiming_coefficient val=\"1\"/>"
               "<bombing_hit_spot val=\"30\"/><bombing_homing_spot_coefficient val=\"2\"/>"
               "<bombing_initial_hight val=\"600\"/><bombing_critical_hight val=\"100\"/>"
               "<top_mast_bombing_first_rad val=\"2000\"/><top_mast_bombing_second_rad val=\"800\"/>"
               "<top_mast_bombing_init_height val=\"150\"/><top_mast_bombing_final_min_height val=\"20\"/>"
               "<top_mast_bombing_final_max_height val=\"40\"/><top_mast_bombing_azimuth_precision val=\"0.05\"/>"
               "<top_mast_bombing_elevation_precision val=\"0.1\"/>"
               "<ground_firing_bullet_velocity val=\"800\"/><ground_firing_firing_distance val=\"600\"/>"
               "<ground_firing_critical_height val=\"80\"/></plane_characteristics></root>";
    }
    // A socket of a list class holding a weapon of a reference class.
    static std::string Socket(const std::string& sClass, const std::string& sName, const std::string& sWeaponClass,
                              const std::string& sWeapon, const std::string& sExtra = "")
    {
        return "<component><clsid>" + sClass + "</clsid><name>" + sName + "</name><weapon_object><clsid>" +
               sWeaponClass + "</clsid>" + sWeapon + "</weapon_object>" + sExtra + "</component>";
    }
    static std::string ShippedWeapon(const std::string& sFolder)
    {
        return "<ref>\\WEAPONS\\" + sFolder + "\\def.xml</ref>";
    }
    // A launcher with a clip of that many rounds of an ammunition type.
    static std::string Launcher(const std::string& sName, const std::string& sAmmo, int nRounds)
    {
        const std::string n = std::to_string(nRounds);
        return "<name>" + sName + "</name><ammo_clip><clsid>ammo_clip</clsid><name>clip</name><ammo_type>" + sAmmo +
               "</ammo_type><capacity val=\"" + n + "\"/><reload_threshold val=\"0\"/><ammo_count val=\"" + n +
               "\"/></ammo_clip><device><clsid>device</clsid><name>release</name><barrel><clsid>barrel</clsid>"
               "<name>rack</name><firing_rate val=\"600\"/><ammo_clip>clip</ammo_clip></barrel></device>";
    }

    // The sockets of the aircraft, in the order of its components.
    static std::vector<CAirWeaponSocket*> Sockets(CAirPlane& airPlane)
    {
        std::vector<CAirWeaponSocket*> sockets;
        for (CAirPlaneComponent* p : airPlane.GetComponents())
            if (auto* pSocket = dynamic_cast<CAirWeaponSocket*>(p))
                sockets.push_back(pSocket);
        return sockets;
    }
    // A component of the main part by name.
    template <class T>
    static T* Component(CAirPlane& airPlane, const char* pszName)
    {
        CAirPlane::CPart* pMain = airPlane.GetMainPart();
        return pMain ? dynamic_cast<T*>(pMain->FindComponent(StringA(pszName))) : nullptr;
    }
    // Frames with the launches recorded by frame.
    void CountedFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ++m_launchers.nFrame;
            Frames(1);
        }
    }

    RecordingLaunchers m_launchers;
};

} // namespace airtest
