/*
 * Carries a player from the loss of a vessel to the request for the next. onLocalNavalDestroyed
 * notes the time, respawnCountdown waits and shows the prompt, and a click ends in requestRespawn,
 * which queues a join on the server or sends a message from a client. Self-destruction runs beside
 * it: startDeathBar notes a start, and selfDestructionStep fills the bar and then kills the vessel
 * or asks the server to. commonStep drives both, so their state lives in members between steps.
 */
#include "net/CommonNetMode.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "net/MatchDisplay.h"
#include "net/NetGameHost.h"
#include "net/NetMessages.h"
#include "net/NetScript.h"
#include "net/NetSystem.h"
#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/VesselFocus.h"
#include "world/CRootObject.h"
#include "world/RootExplosions.h"
#include "world/WorldObjectRegistry.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace Net {

namespace {

constexpr float2 kTextPlace{50.0f, 20.0f};
constexpr float kKillTextSeconds = 10.0f;
constexpr float kLimitTextSeconds = 15.0f;
constexpr int32_t kExplosionRelation = 2;

// Null without a profile manager or a current profile, so callers must test it. The reference
// taken here ends with the call; use the pointer at once and do not keep it.
MultiplayerStats* ProfileStats()
{
    if (!CProfileManager::HasInstance())
        return nullptr;
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? &pProfile->GetData().multiplayerStats : nullptr;
}

} // namespace

bool CommonNetMode::scoreKill(NetPlayer& victim, NetPlayer& killer)
{
    ++victim.nDeaths;
    victim.bDead = true;
    victim.dwFlags |= NetPlayer::kDeathsChanged;
    // Killer and victim are compared by address, so both must be the records in the list, not
    // copies. A killer with 3 frags goes to 4; a player who kills himself goes from 3 to 2 and
    // gets both change flags on his one record.
    const int32_t nFrag = &killer == &victim ? -1 : 1;
    killer.nFrags += nFrag;
    killer.dwFlags |= NetPlayer::kFragsChanged;
    countInProfile(nFrag);
    signalPlayersChanged.emit();
    return true;
}

void CommonNetMode::countInProfile(int32_t nFrag)
{
    if (MultiplayerStats* pStats = ProfileStats()) {
        ++pStats->sum_deaths;
        pStats->sum_frags += nFrag;
    }
}

void CommonNetMode::onPlayerKilled(NetPlayer& victim)
{
    // Set before the killer is sought, so a death without a known attacker marks the victim too.
    victim.bDead = true;
    NetPlayer* pKiller = nullptr;
    if (victim.pNaval)
        if (const CAbstract3DObject* pAttacker = victim.pNaval->GetLastAttacker())
            pKiller = findPlayerByNaval(dynamic_cast<const CNavalObject*>(pAttacker));
    // Without a known attacker nobody scores.
    if (!pKiller)
        return;
    const bool bAnnounce = scoreKill(victim, *pKiller);
    const StringA sLine = pKiller == &victim
                              ? FormatString(TranslatedFormat("%s kill himself!").c_str(), victim.sName.c_str())
                              : FormatString(TranslatedFormat("%s kill %s!").c_str(), pKiller->sName.c_str(),
                                             victim.sName.c_str());
    broadcastHudText(sLine);
    m_pDisplay->addListLine(sLine);
    // The personal text goes to a killer other than the victim, and only when he has an address to
    // send it to. scoreKill's result holds back this text alone; the list line above is shown in
    // any case.
    if (bAnnounce && pKiller != &victim && pKiller->address.IsAssigned()) {
        HudText text;
        text.sText = FormatString(TranslatedFormat("You kill '%s'!").c_str(), victim.sName.c_str());
        text.fTime = kKillTextSeconds;
        text.fX = kTextPlace.x;
        text.fY = kTextPlace.y;
        sendHudText(*pKiller, text);
    }
    // Comes after the scoring, so the check sees the new totals.
    checkMatchOver();
}

void CommonNetMode::sendHudText(const NetPlayer& player, const HudText& text)
{
    // The server's own player is listed under a placeholder, not a connection, so his text goes
    // straight to the function that a client's handlePacket calls for a received one.
    if (player.address == kLocalPlaceholder) {
        readHudText(text);
        return;
    }
    net::BitStream stream;
    Msg::writeHudText(stream, text);
    sendTo(stream, player.address);
}

void CommonNetMode::onLocalNavalDestroyed(CNavalObject* pNaval)
{
    m_fLocalDeathTime = CurrentFrame().fRealTime;
    m_bLostVessel = pNaval != nullptr;
    // The server keeps the lost vessel because requestRespawn finds the own record, and with it
    // the death count, through this pointer. A client leaves that check to the server and lets go.
    m_pLocalNaval = system().isAuthority() ? pNaval : nullptr;
    if (NetGameHost* pHost = host())
        pHost->script().run(NetScripts::kLocalNavalLost);
    if (m_pDisplay->isIngameCurrent() && pNaval)
        focusCameraOnNaval(float3{}, pNaval, 2);
}

void CommonNetMode::commonStep(uint32_t now)
{
    connectLabels();
    respawnCountdown();
    selfDestructionStep(now);
}

void CommonNetMode::setupHud(NetGameHost& host)
{
    host.script().run(NetScripts::kNetworkHud);
    host.script().rebindHooks();
    // A real time long past: the prompt shows at the next step.
    m_fLocalDeathTime = 1.0f;
}

// A time above 0 means a countdown is running. After a death at 100.0 with a respawn time of 5,
// the step at 102.4 has 2.6 left and shows 3; at 105.0 the prompt appears. The last half second
// shows 0. The time is cleared before the prompt, so it is shown once per death.
void CommonNetMode::respawnCountdown()
{
    if (m_fLocalDeathTime <= 0.0f)
        return;
    const float fNow = CurrentFrame().fRealTime;
    const float fLeft = m_fLocalDeathTime + float(m_settings.respawnTime) - fNow;
    if (fLeft <= 0.0f) {
        m_fLocalDeathTime = 0.0f;
        showRespawnPrompt();
        return;
    }
    showHint(FormatString(TranslatedFormat("Respawn over %d seconds").c_str(), int(std::lround(fLeft))), -1.0f,
             kTextPlace, MatchDisplay::kHintStyle);
}

void CommonNetMode::showRespawnPrompt()
{
    // A button still held from the fight must be let go before it counts.
    m_nPromptState = m_pDisplay->isLeftButtonDown() ? kPromptRelease : kPromptClick;
    // Only a player who has sailed has lost a boat: before his first spawn
    // his record holds none.
    const NetPlayer* pOwn = getLocalPlayer();
    // Any one of the three signs is enough, since a client has already dropped its vessel pointer
    // by now and the record may be empty too.
    const bool bSailed = m_bLostVessel || m_pLocalNaval || (pOwn && pOwn->pNaval);
    const char* pszKey = bSailed ? "You boat is destroyed. Press_'Left_Mouse_Button'_for_respawn"
                                 : "Press_'Left_Mouse_Button'_for_respawn";
    showHint(TranslatedFormat(pszKey), -1.0f, kTextPlace, MatchDisplay::kHintStyle);
    // A player whose boat went down picks his next ship before he clicks.
    if (bSailed)
        openGameMenu();
}

// Polls the button through the prompt's states: a held button must first be released, and the next
// press then asks for a vessel. While another screen is in front the state stands still.
void CommonNetMode::serveRespawnPrompt()
{
    if (m_nPromptState == kPromptNone || !m_pDisplay->isIngameCurrent())
        return;
    const bool bDown = m_pDisplay->isLeftButtonDown();
    if (m_nPromptState == kPromptRelease) {
        if (!bDown)
            m_nPromptState = kPromptClick;
        return;
    }
    if (!bDown)
        return;
    const bool bServer = system().isAuthority();
    // The request must stay on the left of the test: the other way round a client would never send
    // it. The hints are cleared only on the server and only on success, so the text about the
    // respawn limit stays readable.
    if (requestRespawn() && bServer)
        m_pDisplay->clearHints();
    // A client goes back to waiting for the release, so holding the button sends one request, and
    // a new press can ask again while no vessel has come.
    m_nPromptState = bServer ? kPromptNone : kPromptRelease;
}

// The click arrives as an event, so there is no release to wait for. Unlike the polled path, this
// one ends the prompt on a client too.
void CommonNetMode::respawnOnClick()
{
    if (m_nPromptState == kPromptNone || !m_pDisplay->isIngameCurrent())
        return;
    if (requestRespawn())
        m_pDisplay->clearHints();
    m_nPromptState = kPromptNone;
}

void CommonNetMode::openGameMenu()
{
    if (!m_pDisplay->isIngameCurrent())
        return;
    if (NetGameHost* pHost = host())
        pHost->showNetRespawnScreen();
}

// False means the limit was reached here. On a client true says only that the request was sent; a
// refusal comes later as a message that calls onRespawnLimitExceeded.
bool CommonNetMode::requestRespawn()
{
    if (system().isAuthority()) {
        NetPlayer* pOwn = m_pLocalNaval ? findPlayerByNaval(m_pLocalNaval) : nullptr;
        // With maxDeaths 10, a player with 9 deaths is queued and one with 10 is refused. When no
        // own record is found the limit is not applied.
        if (pOwn && pOwn->nDeaths >= m_settings.maxDeaths) {
            onRespawnLimitExceeded();
            return false;
        }
        queueJoin({NetJoinEvent::kOwn, net::Address::Unassigned(), nullptr});
        return true;
    }
    if (system().isClient()) {
        net::BitStream stream;
        Msg::writeRespawnRequest(stream);
        sendToServer(stream);
    }
    return true;
}

void CommonNetMode::onRespawnLimitExceeded()
{
    // With no vessel and blend 0 the view cuts at once to the scene's origin.
    focusCameraOnNaval(float3{}, nullptr, 0);
    showHint(TranslatedFormat("Respawn limit exceeded... You died to many times!"), kLimitTextSeconds, kTextPlace,
             MatchDisplay::kHintStyle);
}

// Needs a living player with a vessel, otherwise nothing starts. A second call while the bar runs
// starts the time again.
void CommonNetMode::startDeathBar(bool bFast)
{
    const NetPlayer* pOwn = getLocalPlayer();
    if (!pOwn || pOwn->bDead || !pOwn->pNaval)
        return;
    m_nDeathBarStart = net::GetTime();
    // Never 0: that reads as no self-destruction.
    if (m_nDeathBarStart == 0)
        m_nDeathBarStart = 1;
    m_bDeathBarFast = bFast;
    m_pDisplay->setDeathBar(0.0f, true);
}

void CommonNetMode::stopDeathBar()
{
    m_nDeathBarStart = 0;
    m_pDisplay->setDeathBar(0.0f, false);
}

void CommonNetMode::selfDestructionStep(uint32_t now)
{
    if (m_nDeathBarStart == 0)
        return;
    const uint32_t nLength = m_bDeathBarFast ? kFastSelfDestruction : kSelfDestruction;
    // Signed and wider, because the step's time may have been taken just before the start was
    // noted. With now 1000 and start 1005 this gives -5 and an empty bar; unsigned it would be
    // 4294967291 and end the vessel at once. 1000 of 4000 milliseconds fills a quarter.
    const int64_t nPassed = int64_t(now) - int64_t(m_nDeathBarStart);
    if (nPassed < int64_t(nLength)) {
        m_pDisplay->setDeathBar(std::clamp(float(nPassed) / float(nLength), 0.0f, 1.0f), true);
        return;
    }
    // Stopped first, so the next step does not fire again. m_bDeathBarFast keeps its value, which
    // killPlayerNaval still reads for the strength.
    stopDeathBar();
    if (system().isAuthority()) {
        if (NetPlayer* pOwn = findPlayerByAddress(kLocalPlaceholder))
            killPlayerNaval(*pOwn);
    } else if (system().isClient()) {
        net::BitStream stream;
        Msg::writeSelfDestructionRequest(stream);
        sendToServer(stream);
    }
}

void CommonNetMode::killPlayerNaval(NetPlayer& player)
{
    // A player already dead or without a vessel is passed over, so a repeated request costs no
    // second frag or death.
    if (player.bDead || !player.pNaval)
        return;
    if (system().isAuthority()) {
        player.pNaval->SetLastAttacker(player.pNaval);
        // A vessel without any weapon may end itself for free.
        const INavalAI* pAI = player.pNaval->GetAI();
        // A vessel without an AI counts as armed and pays the frag. The death is counted either
        // way.
        if (!pAI || !pAI->IsUnarmed()) {
            --player.nFrags;
            player.dwFlags |= NetPlayer::kFragsChanged;
        }
        ++player.nDeaths;
        player.dwFlags |= NetPlayer::kDeathsChanged;
        signalPlayersChanged.emit();
    }
    destroyPlayerNaval(player, m_bDeathBarFast ? kFastSelfDestructionDamage : kSelfDestructionDamage);
}

void CommonNetMode::destroyPlayerNaval(NetPlayer& player, float fValue)
{
    CNavalObject* pNaval = player.pNaval;
    if (!pNaval)
        return;
    // Marked dead even when the vessel is already gone from the world; only the destruction is
    // skipped then.
    player.bDead = true;
    if (!IsWorldObjectAlive(pNaval))
        return;
    // With the attacker cleared, onPlayerKilled finds no killer for this vessel and does not score
    // a death that killPlayerNaval has already counted.
    pNaval->ResetLastAttacker();
    destroyNaval(pNaval, fValue);
}

// The value sets only the strength of the explosion; the vessel breaks whatever it is. One already
// dead is not broken again but still gets the effects, and without a scene the effects are left
// out.
void CommonNetMode::destroyNaval(CNavalObject* pNaval, float fValue)
{
    if (!pNaval)
        return;
    pNaval->SetNetworkCopy(false);
    if (!pNaval->IsDead())
        pNaval->Divide(true, true);
    const float3 vcAt = pNaval->GetPosition();
    CRootObject* pRoot = sceneRoot();
    if (!pRoot)
        return;
    RootExplosions::Get().CreateExplosion(*pRoot, vcAt, fValue, kExplosionRelation);
    WorldWater::Get().PlayWaterEffect("DeepCharge1", vcAt);
    StartObjectParticleEffect(pRoot, "DeepCharge", float3{1.0f, 1.0f, 1.0f}, vcAt, 1);
}

void CommonNetMode::readHudText(const HudText& text)
{
    // A list line joins the others and leaves the centre text alone; any other kind replaces the
    // hints on show.
    if (text.nKind == HudText::kListLine) {
        m_pDisplay->addListLine(text.sText);
        return;
    }
    m_pDisplay->clearHints();
    showHint(text.sText, text.fTime, float2{text.fX, text.fY}, MatchDisplay::kHintStyle);
}

void CommonNetMode::showHint(const StringA& sText, float fSeconds, float2 position, const StringA& sStyle)
{
    m_pDisplay->showHint(sText, fSeconds, position, sStyle);
}

void CommonNetMode::focusCameraOnNaval(const float3& vcPoint, CNavalObject* pNaval, int32_t nBlend)
{
    // The scene's own camera, as the mission scripts' "_camera" has it.
    ICamera* pView = nullptr;
    if (const CRootObject* pRoot = sceneRoot())
        pView = pRoot->GetCamera();
    // The frame's camera is used only when the scene has none. If the one found is not a CCamera,
    // the view stays as it is.
    if (!pView)
        pView = CurrentFrame().pCamera;
    // Blend 0 cuts at once; above it the view glides over that many
    // seconds. In a network game the orbit keeps to the point it was given.
    if (auto* pCamera = dynamic_cast<CCamera*>(pView))
        VesselFocus::Focus(*pCamera, vcPoint, pNaval, float(std::max(nBlend, 0)), false);
}

void CommonNetMode::setDisplay(std::unique_ptr<MatchDisplay> pDisplay)
{
    m_labelDraw.disconnect();
    // Null brings back a plain display, so the pointer is never left empty; the rest of the mode
    // uses it without a test. The labels are disconnected first, and the next commonStep calls
    // connectLabels again.
    m_pDisplay = pDisplay ? std::move(pDisplay) : std::make_unique<MatchDisplay>();
}

} // namespace Net
