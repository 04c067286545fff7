#pragma once
#include "naval/NavalServices.h"
#include "screens/VesselOverlays.h"

namespace Net {
class NetSystem;
}

// What the vessels ask of the program: their AI, the hull-mark decals and
// the swarms of debris they leave.
class NavalServicesSeam final : public INavalServices {
public:
    NavalServicesSeam() = default;
    ~NavalServicesSeam() override;
    NavalServicesSeam(const NavalServicesSeam&) = delete;
    NavalServicesSeam& operator=(const NavalServicesSeam&) = delete;
    // Every vessel, the player's boat too, owns a naval AI.
    INavalAI* CreateAI(CNavalObject& vessel) override;
    // The network side owns the vessels' state unless this is a client.
    bool IsAuthoritative() const override;
    bool IsNetworkClient() const override;
    // In a network game every vessel has its replica, in the system whose
    // update made it (a copy the server announced) or else the program's.
    INavalSyncObject* CreateSyncObject(CNavalObject& vessel) override;
    bool IsBinocularView() const override;
    void CloseBinocularView() override;
    void SetNetwork(Net::NetSystem* pSystem) noexcept { m_pNetwork = pSystem; }
    bool MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial, const float3& vcPoint,
                      const float3& vcNormal, float fScale, float fRotation) override;
    // Places a copy of the template swarm of that kind through the swarm
    // registry and enables it. A kind the registry has no template of yet
    // is read from the swarm description of the same name; the registry
    // joins the current scene so that it is stepped and drawn.
    void SpawnSwarm(const StringA& sKind, const StringA& sInstance, const float3& vcPosition) override;
    // Reads the description of a kind the registry has no template of, so
    // that its meshes and effects are built with the mission.
    void PrepareSwarm(const StringA& sKind) override;
    // Each vessel's info bar lives in the third-person HUD's overlay layer
    // and leaves it with the vessel.
    void ShowInfoBar(CNavalObject& vessel, bool bShow) override;
    void UpdateInfoBar(CNavalObject& vessel, int nHealthPercent, bool bShown) override;
    void SetInfoBarColour(CNavalObject& vessel, uint32_t dwArgb) override;
    RefPtr<RefClass<0>> GetInfoBar(const CNavalObject& vessel) override;
    Gui::VesselOverlays& overlays() noexcept { return m_overlays; }

private:
    Gui::VesselOverlays m_overlays;
    Net::NetSystem* m_pNetwork = nullptr;
};
