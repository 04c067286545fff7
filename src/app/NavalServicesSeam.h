#pragma once
#include "naval/NavalServices.h"

namespace Net {
class NetSystem;
}

// What the vessels ask of the program: their AI and the hull-mark decals.
class NavalServicesSeam final : public INavalServices {
public:
    // Every vessel, the player's boat too, owns a naval AI.
    INavalAI* CreateAI(CNavalObject& vessel) override;
    // The network side owns the vessels' state unless this is a client.
    bool IsAuthoritative() const override;
    bool IsNetworkClient() const override;
    void SetNetwork(const Net::NetSystem* pSystem) noexcept { m_pNetwork = pSystem; }
    bool MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial, const float3& vcPoint,
                      const float3& vcNormal, float fScale, float fRotation) override;

private:
    const Net::NetSystem* m_pNetwork = nullptr;
};
