/*
 * Manages the vessels of a match from creation to release: preloading them, showing one as a
 * preview, placing them in the world and reacting to their loss. A vessel comes from the preloaded
 * list or a script, is configured by obtainNaval, and goes through one of the spawn methods, which
 * attach it, place it and add it to the scene in that order. watchNaval ties it to two signals,
 * and forgetNaval uses the release signal to clear the raw pointers held here. Those pointers are
 * shared state, so code that releases a vessel must expect forgetNaval to run in the middle.
 */
#include "net/CommonNetMode.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "net/NetGameHost.h"
#include "net/NetMessages.h"
#include "net/NetObjectsCreator.h"
#include "net/NetScript.h"
#include "net/NetSyncObject.h"
#include "net/NetSystem.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"
#include "ai/CNavalAI.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/os/Random.h"
#include "view/ParticleServices.h"

#include <algorithm>
#include <cmath>

namespace Net {

namespace {

// Measured from the world's origin, not from the camera.
constexpr float kPreviewDistance = 60000.0f;
// The preview's emitters stay silent this long after it shows, so it comes
// in without the splash of its arrival.
constexpr float kPreviewQuietSeconds = 3.0f;
constexpr const char* kVesselsLog = "NET\\CommonNetMode";

} // namespace

// Returns null without a host or when the script makes nothing. Whatever is made here is watched
// from the start.
CNavalObject* CommonNetMode::createNaval(const StringA& sType)
{
    NetGameHost* pHost = host();
    CNavalObject* pNaval = pHost ? NetObjectsCreator::CreateNavalByScript(pHost->script(), sType) : nullptr;
    watchNaval(pNaval);
    return pNaval;
}

// The map keeps a vessel from being connected twice, which would report one loss two times. The
// handlers hold the raw pointer, so the entry must go when the vessel is released; forgetNaval
// sees to that.
void CommonNetMode::watchNaval(CNavalObject* pNaval)
{
    if (!pNaval || m_watched.count(pNaval))
        return;
    m_watched[pNaval] = {pNaval->signalDestroyed.connect([this, pNaval] { onObjectDestroyed(pNaval); }),
                         pNaval->signalRelease.connect([this, pNaval] { forgetNaval(pNaval); })};
}

// Prefers a waiting vessel to a new one and applies the match settings to both alike. Each is made
// an enemy here, and spawnLocalNaval later turns the local one into a friend.
CNavalObject* CommonNetMode::obtainNaval(const StringA& sType)
{
    CNavalObject* pNaval = takePreloadedNaval(sType);
    if (!pNaval)
        pNaval = createNaval(sType);
    if (!pNaval)
        return nullptr;
    pNaval->SetRelation(RELATION_ENEMY);
    // Cruise control on, as the scripts' enableCruiseControl: it switches
    // only while the AI has an active control.
    if (auto* pAI = dynamic_cast<NAI::CNavalAI*>(pNaval->GetAI()); pAI && !pAI->IsEnabled() && pAI->GetActiveControl())
        pAI->Enable(true);
    pNaval->SetInfinityAmmo(m_settings.infinityAmmo);
    pNaval->SetTorpedoInfinityAmmo(m_settings.infinityTorpedos);
    pNaval->SetTorpedoHomingMode(m_settings.realisticTorpedos);
    return pNaval;
}

// Creates one vessel per type of the session, unless some are still waiting, and then sets up the
// mission. Input is polled before each creation; if that asks to quit, the match is left and
// setupMission is not reached.
void CommonNetMode::preloadNavals()
{
    NetGameHost* pHost = host();
    if (m_preloaded.empty() && pHost && system().getSession())
        for (const StringA& sType : system().getSession()->navalTypes()) {
            if (pHost->pumpInput()) {
                leave();
                return;
            }
            if (CNavalObject* pNaval = createNaval(sType))
                m_preloaded.push_back({sType, pNaval});
        }
    setupMission();
}

// Hands over the first vessel whose type matches, ignoring case, and takes it off the list, so a
// second request for that type may find none and obtainNaval creates one.
CNavalObject* CommonNetMode::takePreloadedNaval(const StringA& sType)
{
    for (auto it = m_preloaded.begin(); it != m_preloaded.end(); ++it) {
        if (it->sType.CompareNoCase(sType.c_str()) == 0) {
            CNavalObject* pNaval = it->pNaval;
            m_preloaded.erase(it);
            // Its bodies were left asleep while it waited.
            if (CPhysModel* pModel = pNaval->GetPhysModel())
                for (uint32_t i = 0; i < pModel->GetActorCount(); ++i)
                    if (CPhysActor* pActor = pModel->GetActor(i))
                        pActor->WakeUp();
            return pNaval;
        }
    }
    return nullptr;
}

// The list is moved to a local one first, because a release can call forgetNaval, which erases
// from m_preloaded and would upset a loop over it.
void CommonNetMode::releasePreloadedNavals()
{
    std::vector<Preloaded> preloaded;
    preloaded.swap(m_preloaded);
    for (const Preloaded& entry : preloaded)
        entry.pNaval->Release();
}

// A preview taken from the preloaded list goes back there under its type, while one made for the
// preview is released. m_pPreview is cleared beforehand, so forgetNaval finds nothing to clear
// during the release.
void CommonNetMode::releaseNavalPreview()
{
    CNavalObject* pPreview = m_pPreview;
    m_pPreview = nullptr;
    if (!pPreview)
        return;
    if (m_bPreviewPreloaded)
        m_preloaded.push_back({m_sPreviewType, pPreview});
    else
        pPreview->Release();
    m_bPreviewPreloaded = false;
}

// Shows a vessel of a type the session lists. Asking again for the type on show changes nothing,
// even with another position. The old preview is put away before the new one is taken, since both
// draw on the preloaded list.
void CommonNetMode::showNavalPreview(const StringA& sType, const float3* pPosition, bool bCut)
{
    const NetSession* pSession = system().getSession();
    if (!pSession || std::find(pSession->navalTypes().begin(), pSession->navalTypes().end(), sType) ==
                         pSession->navalTypes().end())
        return;
    if (m_pPreview && m_sPreviewType.CompareNoCase(sType.c_str()) == 0)
        return;
    releaseNavalPreview();
    CNavalObject* pNaval = takePreloadedNaval(sType);
    const bool bPreloaded = pNaval != nullptr;
    if (!pNaval) {
        pNaval = createNaval(sType);
        if (NetGameHost* pHost = host())
            pHost->script().run(NetScripts::kDeleteCreatedNaval);
    }
    if (!pNaval)
        return;
    float3 vcAt{};
    if (pPosition) {
        vcAt = *pPosition;
    } else {
        // Without a position the preview goes opposite the mean of the living vessels. A mean of
        // (300, 400) has length 500, which gives the direction (-0.6, -0.8) and the place (-36000,
        // -48000). With no vessel alive, or a mean at the origin, it stays at the origin.
        float3 vcSum{};
        int nAlive = 0;
        for (const NetPlayer& player : m_players)
            if (player.pNaval && !player.bDead) {
                vcSum = vcSum + player.pNaval->GetPosition();
                ++nAlive;
            }
        const float fX = nAlive ? -vcSum.x / float(nAlive) : 0.0f;
        const float fZ = nAlive ? -vcSum.z / float(nAlive) : 0.0f;
        const float fLength = std::sqrt(fX * fX + fZ * fZ);
        if (fLength > 0.0f)
            vcAt = float3{fX / fLength * kPreviewDistance, 0.0f, fZ / fLength * kPreviewDistance};
    }
    pNaval->SetPosition(vcAt);
    // Broadside to the viewer: along the camera's up × look.
    if (const ICamera* pCamera = CurrentFrame().pCamera) {
        const float3 vcFacing = Cross(pCamera->GetUpVector(), pCamera->GetLookVector());
        // Up and look vectors that are nearly parallel give no usable direction, so the vessel
        // then keeps its own.
        if (LengthSq(vcFacing) > 1e-12f)
            pNaval->SetDirection(Normalize(vcFacing));
    }
    // Undoes the cruise control that obtainNaval may switch on, so the preview does not sail off.
    if (auto* pAI = dynamic_cast<NAI::CNavalAI*>(pNaval->GetAI()); pAI && pAI->IsEnabled() && pAI->GetActiveControl())
        pAI->Enable(false);
    pNaval->SetName(StringA());
    ParticleServices::Get().SetStartTime(CurrentFrame().fGameTime + kPreviewQuietSeconds);
    if (CRootObject* pRoot = sceneRoot(); pRoot && pNaval->GetParent() != pRoot)
        pRoot->AttachChild(pNaval);
    m_pPreview = pNaval;
    m_sPreviewType = sType;
    // Remembered so that releaseNavalPreview knows whether to return the vessel or release it.
    m_bPreviewPreloaded = bPreloaded;
    // A preview moved far from the last one is cut to, not flown to.
    focusCameraOnNaval(float3{}, pNaval, bCut ? 0 : 1);
}

// Sets the relation to enemy each time, so a caller that wants a friend must set it after this
// call.
void CommonNetMode::attachNaval(CNavalObject* pNaval)
{
    if (!pNaval)
        return;
    watchNaval(pNaval);
    if (NetPlayer* pPlayer = findPlayerByNaval(pNaval))
        pNaval->SetName(pPlayer->sName);
    pNaval->SetRelation(RELATION_ENEMY);
}

void CommonNetMode::onObjectDestroyed(CAbstract3DObject* pObject)
{
    auto* pNaval = dynamic_cast<CNavalObject*>(pObject);
    // Losses after the end of the match are not scored, and no bot returns for them.
    if (pNaval && m_fMatchEndTime <= 0.0f)
        onNavalDestroyed(pNaval);
}

// Clears the pointers to a vessel about to go: its signal connections, the preloaded list, the
// preview, the local vessel, the players and the queued events. A pointer member added to this
// class needs its own line here.
void CommonNetMode::forgetNaval(const CNavalObject* pNaval)
{
    if (auto it = m_watched.find(const_cast<CNavalObject*>(pNaval)); it != m_watched.end()) {
        it->second.first.disconnect();
        it->second.second.disconnect();
        m_watched.erase(it);
    }
    std::erase_if(m_preloaded, [pNaval](const Preloaded& entry) { return entry.pNaval == pNaval; });
    if (m_pPreview == pNaval)
        m_pPreview = nullptr;
    if (m_pLocalNaval == pNaval)
        m_pLocalNaval = nullptr;
    for (NetPlayer& player : m_players)
        if (player.pNaval == pNaval) {
            player.pNaval = nullptr;
            // Marked dead as well, so code that tests bDead does not treat the player as afloat.
            player.bDead = true;
        }
    for (NetJoinEvent& event : m_joinQueue)
        if (event.pPrevious == pNaval)
            event.pPrevious = nullptr;
}

// A client just marks the player dead and leaves the scoring to the authority. On the authority
// the local player gets its own handling and a bot is queued again, while a remote player returns
// through its respawn request. onPlayerKilled then runs for all three.
void CommonNetMode::onNavalDestroyed(CNavalObject* pNaval)
{
    NetPlayer* pPlayer = findPlayerByNaval(pNaval);
    if (!pPlayer)
        return;
    if (!system().isAuthority()) {
        pPlayer->bDead = true;
        if (pPlayer->address == localAddress())
            onLocalNavalDestroyed(pNaval);
        return;
    }
    if (pPlayer->address == kLocalPlaceholder) {
        onLocalNavalDestroyed(pNaval);
    } else if (!pPlayer->address.IsAssigned()) {
        // A bot comes back at once, without the respawn wait.
        queueJoin({NetJoinEvent::kBot, net::Address::Unassigned(), pNaval});
    }
    onPlayerKilled(*pPlayer);
}

void CommonNetMode::placeAtRespawnPoint(CNavalObject* pNaval)
{
    if (!pNaval)
        return;
    // A fraction of the generator's whole range, so it stays in [0, 1].
    auto draw = [] { return float(os::Random::Next()) / float(os::Random::kMax); };
    float fX = draw() * kRandomRespawnRange;
    float fZ = draw() * kRandomRespawnRange;
    // One or two points are too few to keep vessels apart: random places then.
    if (m_respawnPoints.size() > 2) {
        // Points are used in turn: with four of them, index 3 is followed by 0. The remainder also
        // keeps an old index valid if the list has become shorter.
        const size_t nPoint = size_t(m_nRespawnPoint) % m_respawnPoints.size();
        m_nRespawnPoint = int32_t((nPoint + 1) % m_respawnPoints.size());
        // Shifts the place by a whole number from 0 to 24, less kJitterMetres, so vessels sharing
        // a point do not land on the same spot.
        fX = m_respawnPoints[nPoint].first + float(os::Random::Next() % 25) - kJitterMetres;
        fZ = m_respawnPoints[nPoint].second + float(os::Random::Next() % 25) - kJitterMetres;
    }
    pNaval->SetPosition(float3{fX, 0.0f, fZ});
    const float fLength = std::sqrt(fX * fX + fZ * fZ);
    // Turns the bow toward the origin: from (300, 400) the direction is (-0.6, 0, -0.8). At the
    // origin itself the length is 0, and the test avoids dividing by it.
    pNaval->SetDirection(fLength > 0.0f ? float3{-fX / fLength, 0.0f, -fZ / fLength} : float3{});
    // Takes away speed kept from before the move. A kinematic hull is left alone.
    if (CPhysActor* pHull = pNaval->GetHullActor(); pHull && !pHull->IsKinematic())
        pHull->SetLinearVelocity(float3{});
}

// The script variable is set first, as the script works on it. A vessel already under the scene
// root, such as a former preview, skips the script and is not added twice.
void CommonNetMode::addToWorld(CNavalObject* pNaval, const char* pszVariable, const NetScriptText& text)
{
    NetGameHost* pHost = host();
    if (!pHost)
        return;
    pHost->script().setNaval(pszVariable, pNaval);
    CRootObject* pRoot = sceneRoot();
    if (!pRoot || pNaval->GetParent() != pRoot)
        pHost->script().run(text);
}

// Expects a vessel that is not null. One without a CNavalAI is left unchanged.
void CommonNetMode::prepareAIForPlayer(CNavalObject* pNaval)
{
    auto* pAI = dynamic_cast<NAI::CNavalAI*>(pNaval->GetAI());
    if (!pAI)
        return;
    pAI->SetBattleBehavior(m_settings.autoAttack ? NAI::BattleAttackEnemy : NAI::BattleNone);
    pAI->LockControl();
}

// Takes over a vessel that the server made for this client. The record is sought by vessel, then
// by the zero address, then as the local player, and it is given the local address so that later
// lookups find it.
void CommonNetMode::takeControlOfNaval(CNavalObject* pNaval)
{
    if (!pNaval)
        return;
    attachNaval(pNaval);
    // Has to follow attachNaval, which has just made the vessel an enemy.
    pNaval->SetRelation(RELATION_FRIEND);
    if (NetGameHost* pHost = host()) {
        pHost->script().setNaval(NetScripts::kControlledNavalVariable, pNaval);
        pHost->script().run(NetScripts::kFocusControlledNaval);
    }
    m_pDisplay->clearHints();
    NetPlayer* pOwn = findPlayerByNaval(pNaval);
    if (!pOwn)
        pOwn = findPlayerByAddress(net::Address{0, 0});
    if (!pOwn)
        pOwn = getLocalPlayer();
    if (pOwn) {
        pOwn->address = localAddress();
        pOwn->pNaval = pNaval;
        pOwn->bDead = false;
    }
    m_nPromptState = kPromptNone;
    Logger::Instance().Log(Logger::Notice, kVesselsLog, __LINE__, "Took control of the server's vessel '%s' as '%s'",
                           pNaval->GetName().c_str(), pOwn ? pOwn->sName.c_str() : "");
}

// The friend relation is set after attachNaval, which would overwrite it, and control passes to
// the player once the vessel is in the world.
void CommonNetMode::spawnLocalNaval(CNavalObject* pNaval)
{
    if (!pNaval)
        return;
    attachNaval(pNaval);
    placeAtRespawnPoint(pNaval);
    addToWorld(pNaval, NetScripts::kLocalNavalVariable, NetScripts::kAddLocalNaval);
    if (NetGameHost* pHost = host())
        pHost->script().run(NetScripts::kFocusLocalNaval);
    pNaval->SetRelation(RELATION_FRIEND);
    prepareAIForPlayer(pNaval);
    pNaval->SetPlayerControllable(true);
    pNaval->EnableSubFocusing(true);
}

// Unlike a player's vessel, a bot's keeps its AI free to attack and refuses player control.
void CommonNetMode::spawnBotNaval(CNavalObject* pNaval)
{
    if (!pNaval)
        return;
    attachNaval(pNaval);
    placeAtRespawnPoint(pNaval);
    addToWorld(pNaval, NetScripts::kBotNavalVariable, NetScripts::kAddBotNaval);
    if (auto* pAI = dynamic_cast<NAI::CNavalAI*>(pNaval->GetAI()))
        pAI->FreeAttack(0);
    pNaval->SetPlayerControllable(false);
    pNaval->SetRelation(RELATION_ENEMY);
}

// Spawns a remote player's vessel, then tells its client the network id of the replica. If the
// replica has no id yet, nothing is sent; a later respawn request gets the answer, because
// handleServerPacket sends the id again for a vessel still afloat.
void CommonNetMode::spawnPlayerNaval(CNavalObject* pNaval, const net::Address& address)
{
    // Nobody to hand it to: the vessel stays out of the world.
    if (!pNaval || !address.IsAssigned())
        return;
    attachNaval(pNaval);
    placeAtRespawnPoint(pNaval);
    addToWorld(pNaval, NetScripts::kPlayerNavalVariable, NetScripts::kAddPlayerNaval);
    prepareAIForPlayer(pNaval);
    pNaval->SetPlayerControllable(true);
    for (NetSyncObject* pReplica : system().getObjectList())
        if (pReplica->GetParentObject() == pNaval) {
            if (pReplica->GetNetworkID() == net::kUnassignedNetworkId)
                return;
            net::BitStream answer;
            Msg::writeRespawnAnswer(answer, pReplica->GetNetworkID());
            sendTo(answer, address);
            return;
        }
}

} // namespace Net
