/*
 * Answers the vessels' requests by handing them to the decal, AI, network, HUD and swarm code.
 * Most methods only forward, but the network ones first decide by the system's role, and the swarm
 * ones first attach the shared swarm registry to the current scene. The role tests see the
 * program's network system only after SetNetwork has supplied it.
 */
#include "app/NavalServicesSeam.h"

#include "screens/HudSeams.h"
#include "screens/ObjectInfoBar.h"

#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"

#include "ai/CNavalAI.h"
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "core/Logger.h"
#include "world/CRootObject.h"
#include "world/CGameObject.h"
#include "world/DecalSet.h"

bool NavalServicesSeam::MakeHullMark(CAbstract3DObject& part, const StringA& sKind, const StringA& sMaterial,
                                     const float3& vcPoint, const float3& vcNormal, float fScale, float fRotation)
{
    // Marks are framed by the struck surface; the rotation has no part in it.
    (void)fRotation;
    // Only a CGameObject can carry a mark; a part of another kind gives false.
    auto* pObject = dynamic_cast<CGameObject*>(&part);
    return pObject && DecalSet::MarkObject(*pObject, sKind, sMaterial, vcPoint, vcNormal, fScale);
}

INavalAI* NavalServicesSeam::CreateAI(CNavalObject& vessel)
{
    return new NAI::CNavalAI(&vessel);
}

INavalSyncObject* NavalServicesSeam::CreateSyncObject(CNavalObject& vessel)
{
    Net::NetSystem* pSystem = Net::NetSystem::updating();
    if (!pSystem)
        pSystem = m_pNetwork;
    // Outside a running network game the vessel gets null instead of a replica, so callers have to
    // allow for that.
    if (!pSystem || !(pSystem->isAuthority() || pSystem->isClient()))
        return nullptr;
    return Net::NetNavalSyncObject::Create(pSystem->getObjectList(), vessel);
}

bool NavalServicesSeam::IsAuthoritative() const
{
    // With no network system set IsNetworkClient is false, which makes a local game authoritative.
    return !IsNetworkClient();
}

bool NavalServicesSeam::IsNetworkClient() const
{
    return m_pNetwork && m_pNetwork->isClient();
}

namespace {

// The registry is stepped and drawn as a child of the current scene, which
// releases it with itself.
CLots& JoinedLots()
{
    CLots& lots = CLots::GetLots();
    CRootObject* pRoot = CRootObject::Current();
    // After a change of scene the registry still hangs on its old parent and is detached there
    // before it joins the new root. With no current root it is returned as it is, possibly without
    // a parent, which is the case the destructor handles.
    if (pRoot && lots.GetParent() != pRoot) {
        if (CAbstract3DObject* pParent = lots.GetParent())
            pParent->DetachChild(&lots);
        pRoot->AttachChild(&lots);
    }
    return lots;
}

} // namespace

bool NavalServicesSeam::IsBinocularView() const
{
    return Gui::HudSeams::IsBinocularView();
}

void NavalServicesSeam::CloseBinocularView()
{
    Gui::HudSeams::CloseBinocularView();
}

NavalServicesSeam::~NavalServicesSeam()
{
    // A registry that never joined a scene has no one else to release it.
    if (CLots* pLots = CLots::FindLots(); pLots && !pLots->GetParent())
        pLots->Release();
}

void NavalServicesSeam::PrepareSwarm(const StringA& sKind)
{
    CLots& lots = JoinedLots();
    // Looking the template up first means a kind is read once, so SpawnSwarm can call this for
    // every swarm it places.
    if (!lots.FindTemplateSwarm(sKind))
        CLots::Create(sKind);
}

void NavalServicesSeam::SpawnSwarm(const StringA& sKind, const StringA& sInstance, const float3& vcPosition)
{
    PrepareSwarm(sKind);
    CLots& lots = JoinedLots();
    const CSwarm* pSwarm = lots.PutSwarmAtPos(sKind, sInstance, vcPosition);
    // A swarm that could not be placed is dropped quietly: nothing is enabled or logged.
    if (!pSwarm)
        return;
    lots.EnableSwarm(sInstance);
    Logger::Instance().Log(Logger::Notice, "AMBIENT/Swarms", __LINE__, "Swarm '%s' placed as '%s' with %u units",
                           sKind.c_str(), sInstance.c_str(), pSwarm->GetUnitCount());
}

void NavalServicesSeam::ShowInfoBar(CNavalObject& vessel, bool bShow)
{
    m_overlays.showInfoBar(vessel, bShow);
}

void NavalServicesSeam::UpdateInfoBar(CNavalObject& vessel, int nHealthPercent, bool bShown)
{
    m_overlays.updateInfoBar(vessel, nHealthPercent, bShown);
}

void NavalServicesSeam::SetInfoBarColour(CNavalObject& vessel, uint32_t dwArgb)
{
    m_overlays.setInfoBarColour(vessel, dwArgb);
}

RefPtr<RefClass<0>> NavalServicesSeam::GetInfoBar(const CNavalObject& vessel)
{
    return RefPtr<RefClass<0>>(m_overlays.findInfoBar(vessel));
}
