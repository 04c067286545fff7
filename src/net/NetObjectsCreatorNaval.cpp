/*
 * Builds this system's copy of a vessel out of a construction record. ReceiveNaval takes the
 * fields from one bit stream in a fixed order (type name, place, owners, crew snapshot), so each
 * helper goes on where the one before stopped. The vessel comes from the mode's preloaded ones or
 * else from its description file, then gets its replica bound, its pose, its owners and its place
 * in the scene. A half of a broken vessel leaves this path right after the name and is bound to an
 * object that already exists here.
 */
#include "net/NetObjectsCreator.h"

#include "ai/CNavalAI.h"
#include "config/Dictionary.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "crew/CCrewManager.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "net/CommonNetMode.h"
#include "net/NetGameHost.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetScript.h"
#include "net/NetSystem.h"
#include "net/NetWire.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/net/StringCompressor.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <cmath>

namespace Net {

namespace {

constexpr const char* kNavalCreatorLog = "NET\\NetObjectsCreator";

// A mark counts wherever it stands in the name: "boat-L" is a half, and "boat-Large" would be one
// too. A whole vessel's folder must therefore contain none of the four marks.
bool IsHalfName(const std::string& sName)
{
    for (const char* pszMark : {"-R", "-L", "-r", "-l"})
        if (sName.find(pszMark) != std::string::npos)
            return true;
    return false;
}

} // namespace

void NetObjectsCreator::ReceiveNaval(net::BitStream& in, const Construction& c)
{
    std::string sType;
    if (!net::StringCompressor::DecodeString(sType, kMaxWireName, in) || sType.empty())
        return;
    // The name is about to name a folder: nothing but a plain name passes.
    if (!IsSafeTypeName(sType)) {
        Logger::Instance().Log(Logger::Error, kNavalCreatorLog, __LINE__,
                               "A vessel type of %zu characters that is no plain name: nothing is built", sType.size());
        return;
    }
    // Halves branch off before the test for a taken id and before any place is read. BindHalf is
    // not given the stream, so whatever follows the name stays unread.
    if (IsHalfName(sType)) {
        BindHalf(c);
        return;
    }
    if (c.pExisting) {
        Logger::Instance().Log(Logger::Error, kNavalCreatorLog, __LINE__,
                               "Naval '%s' comes with network id %u, which is taken: nothing is built", sType.c_str(),
                               unsigned(c.id));
        return;
    }
    // The place comes before the vessel is loaded: a broken one builds nothing.
    float4x3 mx;
    if (!ReadPlace(in, mx))
        return;
    // A place that cannot be read ends the call silently, while one that reads well but makes no
    // sense is reported against its sender.
    if (!IsSanePlace(mx)) {
        m_system.refuseMessage(c.sender, "a vessel placed where no vessel can be");
        return;
    }
    // Counted before anything is loaded, so a refused vessel costs no file access. The limit
    // itself is allowed: with kMaxVesselCopies already here, the next one is refused.
    if (CountCopies<NetNavalSyncObject>() >= kMaxVesselCopies) {
        m_system.refuseMessage(c.sender, "more vessels than a game has");
        return;
    }
    WorldServices& world = WorldServices::Get();
    StringA sStage;
    sStage.Format("Loading naval: %s...",
                  Gui::Dictionary::Instance().Translate(StringA(sType.c_str())).c_str());
    world.ShowLoadingStage(sStage);
    // Both sources return either null or a vessel whose hull body has been checked, and from here
    // on this method has to release it on failure.
    CNavalObject* pVessel = TakePreloaded(sType);
    if (!pVessel)
        pVessel = LoadNaval(sType);
    auto* pReplica = pVessel ? dynamic_cast<NetNavalSyncObject*>(pVessel->GetSyncObject()) : nullptr;
    // The cast gives null for a vessel with no sync object as well as for one of another kind.
    // Setting the pointer to null after the release leads into the next branch, which then only
    // clears the loading text.
    if (pVessel && !pReplica) {
        Logger::Instance().Log(Logger::Error, kNavalCreatorLog, __LINE__, "Naval '%s' has no replica: it is not built",
                               sType.c_str());
        pVessel->Release();
        pVessel = nullptr;
    }
    // The order of the test matters: pReplica is dereferenced only when there is a vessel, and the
    // branch above has made sure that such a vessel has a replica. Any exit added below this point
    // must clear the loading stage as well.
    if (!pVessel || !Bind(*pReplica, c)) {
        if (pVessel)
            pVessel->Release();
        world.ShowLoadingStage(StringA());
        return;
    }
    pVessel->SetNetworkCopy(true);
    // A kinematic body goes where it is put instead of being driven by forces, so the local
    // simulation does not carry the copy off.
    if (CPhysModel* pModel = pVessel->GetPhysModel())
        pModel->MakeKinematic();
    // The object and its hull actor each hold a pose. Both get the same matrix, so that the body
    // starts where the vessel is shown.
    pVessel->SetLocalMatrix(mx);
    if (CPhysActor* pHull = pVessel->GetHullActor())
        pHull->SetGlobalPose(mx);
    // Has to come before the crew snapshot, because the owners' fields lie ahead of it in the same
    // stream.
    ReadOwners(in, *pReplica, *pVessel, sType, c.sender);
    PlaceInWorld(*pVessel);
    if (auto* pCrew = dynamic_cast<CCrewManager*>(pVessel->GetCrewManager()))
        pCrew->ReadSnapshot(in);
    InitCopy(*pVessel);
    if (auto* pMode = dynamic_cast<CommonNetMode*>(m_system.getGameMode()))
        pMode->attachNaval(pVessel);
    // The server's vessel is steered by its player or its AI: the copy's
    // own AI stays still.
    if (auto* pAI = dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()))
        pAI->Enable(false);
    Logger::Instance().Log(Logger::Notice, kNavalCreatorLog, __LINE__, "Naval created as Net object - '%s'", sType.c_str());
    world.ShowLoadingStage(StringA());
}

// Null is no error here: it means another kind of game mode, no preloaded vessel of this type, or
// one without a hull body, and ReceiveNaval then turns to LoadNaval.
CNavalObject* NetObjectsCreator::TakePreloaded(const std::string& sType)
{
    auto* pMode = dynamic_cast<CommonNetMode*>(m_system.getGameMode());
    CNavalObject* pVessel = pMode ? pMode->takePreloadedNaval(StringA(sType.c_str())) : nullptr;
    if (!pVessel)
        return nullptr;
    // One without its hull body could not follow the server: the type's
    // description is read instead.
    if (const char* pszWhy = pVessel->WhyNoHull()) {
        Logger::Instance().Log(Logger::Warning, kNavalCreatorLog, __LINE__, "Preloaded naval '%s' is not used: %s",
                               sType.c_str(), pszWhy);
        // The caller sees only null and could not release the rejected vessel itself.
        pVessel->Release();
        return nullptr;
    }
    Logger::Instance().Log(Logger::Notice, kNavalCreatorLog, __LINE__, "Naval '%s' taken from the preloaded",
                           sType.c_str());
    return pVessel;
}

void NetObjectsCreator::InitCopy(CNavalObject& vessel)
{
    // The scripts' set-up of a vessel, and its guns and lights taking the
    // focus one by one, as on the server.
    NetGameHost* pHost = m_system.getGameHost();
    if (!pHost) {
        vessel.EnableSubFocusing(true);
        return;
    }
    // The variable goes in first, since the text reads the vessel from it and deletes it in its
    // last line. If the text fails, sub-focusing is switched on directly, as it is without a host.
    pHost->script().setNaval(NetScripts::kCopyNavalVariable, &vessel);
    if (!pHost->script().run(NetScripts::kInitCopyNaval))
        vessel.EnableSubFocusing(true);
}

// Expects a name that has passed IsSafeTypeName, because it becomes part of a path. "Elco" gives
// gamedata\navals\elco\def.xml below ProgramFolder; only the relative part is put in lower case.
CNavalObject* NetObjectsCreator::LoadNaval(const std::string& sType)
{
    StringA sRelative = StringA("gamedata\\navals\\") + StringA(sType.c_str()) + "\\def.xml";
    sRelative.MakeLower();
    XmlDocument doc(ProgramFolder + sRelative, false);
    if (!doc.IsOpen()) {
        Logger::Instance().Log(Logger::Error, kNavalCreatorLog, __LINE__,
                               "Naval '%s' has no description that can be read: nothing is built", sType.c_str());
        return nullptr;
    }
    CNavalObject* pVessel = CSubmarine::NewVesselFor(doc);
    pVessel->LoadXml(doc);
    // A vessel without its hull body cannot follow the server.
    if (const char* pszWhy = pVessel->WhyNoHull()) {
        Logger::Instance().Log(Logger::Error, kNavalCreatorLog, __LINE__, "Naval '%s' is not built: %s", sType.c_str(),
                               pszWhy);
        pVessel->Release();
        return nullptr;
    }
    return pVessel;
}

// False means that the stream ended early or the player list is full; what was applied until then,
// such as added focuses, stays. With no owners the vessel still gets its name, but no player
// record is touched.
bool NetObjectsCreator::ReadOwners(net::BitStream& in, NetNavalSyncObject& replica, CNavalObject& vessel,
                                   const std::string& sType, const net::Address& sender)
{
    uint8_t nCount = 0;
    if (!in.Read(nCount))
        return false;
    net::Address first = net::Address::Unassigned();
    for (uint8_t i = 0; i < nCount; ++i) {
        net::Address address;
        if (!in.Read(address.ip) || !in.Read(address.port))
            return false;
        // Every address becomes a focus of the replica, but only the first one can stand for the
        // player: with two owners the second never reaches the record.
        if (i == 0)
            first = address;
        replica.AddFocus(address);
    }
    StringA sName;
    uint32_t dwFlags = 0;
    if (!NetWire::readShortString(in, sName) || !in.Read(dwFlags))
        return false;
    // Named after its owner, as the server's vessel is.
    if (!sName.IsEmpty())
        vessel.SetName(sName);
    auto* pMode = dynamic_cast<CommonNetMode*>(m_system.getGameMode());
    if (nCount == 0 || !pMode)
        return true;
    NetPlayer* pPlayer = sName.IsEmpty() ? nullptr : pMode->findPlayerByName(sName);
    // The name is tried first. The unassigned address is not searched for, because it marks bots
    // and would not tell one from another.
    if (!pPlayer && first.IsAssigned())
        pPlayer = pMode->findPlayerByAddress(first);
    if (!pPlayer) {
        // The limit holds for new records only; a player already listed is updated even when the
        // list is full.
        if (pMode->players().size() >= kMaxPlayerRecords) {
            m_system.refuseMessage(sender, "more players than a game has");
            return false;
        }
        NetPlayer added;
        added.address = net::Address::Unassigned();
        pMode->players().push_back(added);
        // Points at the record stored in the list, not at the local one it was copied from.
        pPlayer = &pMode->players().back();
    } else {
        pPlayer->address = first;
    }
    pPlayer->sName = sName;
    pPlayer->pNaval = &vessel;
    pPlayer->bDead = false;
    pPlayer->dwFlags = dwFlags;
    pPlayer->sNavalType = StringA(sType.c_str());
    return true;
}

// The host's mission root goes before the current root. With neither of them the object stays
// unattached.
void NetObjectsCreator::PlaceInWorld(CAbstract3DObject& object)
{
    CRootObject* pRoot = nullptr;
    if (NetGameHost* pHost = m_system.getGameHost())
        pRoot = pHost->missionRoot();
    if (!pRoot)
        pRoot = CRootObject::Current();
    if (pRoot)
        pRoot->AttachChild(&object);
}

// The waiting object is asked for with an all-ones key and the unassigned id, not with anything
// from the record. The server's id is used only for the binding and the log.
void NetObjectsCreator::BindHalf(const Construction& c)
{
    CAbstract3DObject* pObject =
        m_system.takeDeferredConstruction({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, net::kUnassignedNetworkId);
    // Null covers both cases: nothing was waiting, or what was waiting is no vessel.
    auto* pVessel = dynamic_cast<CNavalObject*>(pObject);
    if (!pVessel) {
        Logger::Instance().Log(Logger::Notice, kNavalCreatorLog, __LINE__,
                               "No broken copy's half waits for the server's half %u", unsigned(c.id));
        return;
    }
    auto* pReplica = dynamic_cast<NetNavalSyncObject*>(pVessel->GetSyncObject());
    if (pReplica && Bind(*pReplica, c))
        Logger::Instance().Log(Logger::Notice, kNavalCreatorLog, __LINE__, "Naval half '%s' bound to the server's %u",
                               pVessel->GetName().c_str(), unsigned(c.id));
}

} // namespace Net
