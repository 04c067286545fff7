// Restores a vessel's weapon socket from a saved state whose curve blocks
// hold arbitrary bytes (key counts past the 64 slots among them) and whose
// held object's state may be missing, then lets a torpedo sight track
// whatever the input picks (nothing, a plain object, a vessel, the sight)
// and solve; ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/CRootObject.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kKinds[] = {"", "torpedo_launcher", "Heavy_Gun", "machine_gun", "searchlight"};

CNavalWeaponSocket* MakeSocket(CNavalObject& vessel, uint8_t byKind)
{
    const char* pszKind = kKinds[byKind % std::size(kKinds)];
    std::string text = "<root><name>s</name><min_yaw val=\"350\"/><max_yaw val=\"10\"/>";
    if (*pszKind)
        text += std::string("<object><clsid>") + pszKind +
                "</clsid><ammo_clip><clsid>ammo_clip</clsid><ammo_type>t</ammo_type><ammo_count val=\"1\"/>"
                "</ammo_clip></object>";
    text += "</root>";
    auto* pSocket = new CNavalWeaponSocket(&vessel);
    XmlDocument doc;
    doc.ParseText(text.c_str());
    pSocket->LoadXml(doc);
    return pSocket;
}

// A curve block of the input's bytes, repeated to the block's size.
KeyCurve CurveBlock(const uint8_t* data, size_t size, size_t nOffset)
{
    std::vector<uint8_t> bytes(sizeof(KeyCurve));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = size ? data[(nOffset + i) % size] : 0;
    KeyCurve curve;
    std::memcpy(&curve, bytes.data(), sizeof(KeyCurve));
    return curve;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        CNavalWeaponSocket::RegisterKind();
        return true;
    }();
    (void)s_bQuiet;
    const uint8_t byFlags = size ? data[0] : 0;
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pVessel = new CNavalObject();
    pRoot->AttachChild(pVessel);

    CNavalWeaponSocket* pSaved = MakeSocket(*pVessel, size > 1 ? data[1] : 0);
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pSaved->TransferState(&state);
    if (byFlags & 1)
        state.SetLimitTable("m_movementLimit", CurveBlock(data, size, 2));
    if (byFlags & 2)
        state.SetLimitTable("m_firingLimit", CurveBlock(data, size, 7));
    if (byFlags & 4)
        state.SetLimitTable("m_firingLimit", data, size);
    if (byFlags & 8)
        state.SetChild("m_pObject", nullptr);
    state.SetDirection(SaveLoadSystem::State::Load);
    CNavalWeaponSocket* pRestored = MakeSocket(*pVessel, size > 2 ? data[2] : 1);
    pRestored->TransferState(&state);
    for (float t = -0.5f; t <= 1.5f; t += 0.25f) {
        (void)pRestored->m_movementLimit.Evaluate(t);
        (void)pRestored->m_firingLimit.Evaluate(t);
    }
    pRestored->SetOwner(pVessel, size % 3);
    pRestored->SetDead(byFlags & 16);
    pRestored->SetHighDetail(byFlags & 32);

    auto* pSight = new CTorpedoSight(pVessel);
    pRoot->AttachChild(pSight);
    auto* pPlain = new CAbstractInteractiveObject();
    pRoot->AttachChild(pPlain);
    CAbstractInteractiveObject* const picks[] = {nullptr, pPlain, pVessel, pSight};
    pSight->setZoomMode(byFlags & 64);
    pSight->SetFocus(true);
    for (size_t i = 3; i < size && i < 40; ++i) {
        pSight->trackTarget(picks[data[i] % std::size(picks)]);
        pSight->torpedo_velocity.current_seed = static_cast<float>(static_cast<int8_t>(data[i])) / 4.0f;
        pSight->UpdateSolution();
        pSight->ComputeIntercept();
        pSight->UpdateMessages();
    }
    CurrentFrame().fRealTime += 0.1f;
    pRoot->AdvanceClock();
    pRoot->UpdateScene();
    pSaved->Release();
    pRestored->Release();
    g_pTorpedoSightTarget.Reset();
    pRoot->Release();
    // Every input reads the ammunition types and their meshes afresh.
    CAmmoTypeManager::Unload();
    ClearSceneObjectRegistry();
    return 0;
}
