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

#include <algorithm>
#include <cmath>

namespace Net {

namespace {

constexpr float kPreviewDistance = 60000.0f;

} // namespace

CNavalObject* CommonNetMode::createNaval(const StringA& sType)
{
    NetGameHost* pHost = host();
    CNavalObject* pNaval = pHost ? NetObjectsCreator::CreateNavalByScript(pHost->script(), sType) : nullptr;
    watchNaval(pNaval);
    return pNaval;
}

void CommonNetMode::watchNaval(CNavalObject* pNaval)
{
    if (!pNaval || m_watched.count(pNaval))
        return;
    m_watched[pNaval] = {pNaval->signalDestroyed.connect([this, pNaval] { onObjectDestroyed(pNaval); }),
                         pNaval->signalRelease.connect([this, pNaval] { forgetNaval(pNaval); })};
}

CNavalObject* CommonNetMode::obtainNaval(const StringA& sType)
{
    CNavalObject* pNaval = takePreloadedNaval(sType);
    if (!pNaval)
        pNaval = createNaval(sType);
    if (!pNaval)
        return nullptr;
    pNaval->SetRelation(RELATION_ENEMY);
    pNaval->SetInfinityAmmo(m_settings.infinityAmmo);
    pNaval->SetTorpedoInfinityAmmo(m_settings.infinityTorpedos);
    pNaval->SetTorpedoHomingMode(m_settings.realisticTorpedos);
    return pNaval;
}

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

CNavalObject* CommonNetMode::takePreloadedNaval(const StringA& sType)
{
    for (auto it = m_preloaded.begin(); it != m_preloaded.end(); ++it) {
        if (it->sType.CompareNoCase(sType.c_str()) == 0) {
            CNavalObject* pNaval = it->pNaval;
            m_preloaded.erase(it);
            return pNaval;
        }
    }
    return nullptr;
}

void CommonNetMode::releasePreloadedNavals()
{
    std::vector<Preloaded> preloaded;
    preloaded.swap(m_preloaded);
    for (const Preloaded& entry : preloaded)
        entry.pNaval->Release();
}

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

void CommonNetMode::showNavalPreview(const StringA& sType, const float3* pPosition, bool bCut)
{
    (void)bCut;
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
    pNaval->SetName(StringA());
    if (CRootObject* pRoot = sceneRoot(); pRoot && pNaval->GetParent() != pRoot)
        pRoot->AttachChild(pNaval);
    m_pPreview = pNaval;
    m_sPreviewType = sType;
    m_bPreviewPreloaded = bPreloaded;
}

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
    if (pNaval && m_fMatchEndTime <= 0.0f)
        onNavalDestroyed(pNaval);
}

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
            player.bDead = true;
        }
    for (NetJoinEvent& event : m_joinQueue)
        if (event.pPrevious == pNaval)
            event.pPrevious = nullptr;
}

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

void CommonNetMode::scoreKill(NetPlayer& victim, NetPlayer* pKiller)
{
    ++victim.nDeaths;
    victim.dwFlags |= NetPlayer::kDeathsChanged;
    if (pKiller) {
        pKiller->nFrags += pKiller == &victim ? -1 : 1;
        pKiller->dwFlags |= NetPlayer::kFragsChanged;
    }
    signalPlayersChanged.emit();
}

void CommonNetMode::onPlayerKilled(NetPlayer& victim)
{
    NetPlayer* pKiller = nullptr;
    if (victim.pNaval)
        if (const CAbstract3DObject* pAttacker = victim.pNaval->GetLastAttacker())
            pKiller = findPlayerByNaval(dynamic_cast<const CNavalObject*>(pAttacker));
    victim.bDead = true;
    scoreKill(victim, pKiller);
    checkMatchOver();
}

void CommonNetMode::onLocalNavalDestroyed(CNavalObject* pNaval)
{
    m_fLocalDeathTime = CurrentFrame().fRealTime;
    if (system().isAuthority())
        m_pLocalNaval = pNaval;
}

bool CommonNetMode::requestRespawn()
{
    if (system().isAuthority()) {
        queueJoin({NetJoinEvent::kOwn, net::Address::Unassigned(), nullptr});
        return true;
    }
    net::BitStream stream;
    Msg::writeRespawnRequest(stream);
    sendToServer(stream);
    return true;
}

void CommonNetMode::placeAtRespawnPoint(CNavalObject* pNaval)
{
    if (!pNaval || m_respawnPoints.empty())
        return;
    const auto& [fX, fZ] = m_respawnPoints[size_t(m_nRespawnPoint) % m_respawnPoints.size()];
    m_nRespawnPoint = int32_t((size_t(m_nRespawnPoint) + 1) % m_respawnPoints.size());
    pNaval->SetPosition(float3{fX, 0.0f, fZ});
}

void CommonNetMode::destroyPlayerNaval(NetPlayer& player)
{
    CNavalObject* pNaval = player.pNaval;
    player.bDead = true;
    if (!pNaval || !IsWorldObjectAlive(pNaval))
        return;
    pNaval->ResetLastAttacker();
    pNaval->SetDead(true);
}

void CommonNetMode::killPlayerNaval(NetPlayer& player)
{
    if (player.pNaval && !player.bDead) {
        // Self-destruction counts as being killed by oneself.
        player.pNaval->SetLastAttacker(player.pNaval);
        player.pNaval->SetDead(true);
    }
}

void CommonNetMode::takeControlOfNaval(CNavalObject* pNaval)
{
    NetPlayer* pOwn = findPlayerByAddress(net::Address{0, 0});
    if (!pOwn)
        pOwn = getLocalPlayer();
    if (!pOwn)
        return;
    pOwn->address = localAddress();
    pOwn->pNaval = pNaval;
    pOwn->bDead = false;
    attachNaval(pNaval);
}

void CommonNetMode::spawnLocalNaval(CNavalObject* pNaval)
{
    placeAtRespawnPoint(pNaval);
    attachNaval(pNaval);
}

void CommonNetMode::spawnBotNaval(CNavalObject* pNaval)
{
    placeAtRespawnPoint(pNaval);
    attachNaval(pNaval);
}

void CommonNetMode::spawnPlayerNaval(CNavalObject* pNaval, const net::Address& address)
{
    placeAtRespawnPoint(pNaval);
    attachNaval(pNaval);
    NetPlayer* pPlayer = findPlayerByAddress(address);
    if (!pPlayer || !pNaval)
        return;
    for (NetSyncObject* pReplica : system().getObjectList())
        if (pReplica->GetParentObject() == pNaval) {
            net::BitStream answer;
            Msg::writeRespawnAnswer(answer, pReplica->GetNetworkID());
            sendTo(answer, address);
            return;
        }
}

} // namespace Net
