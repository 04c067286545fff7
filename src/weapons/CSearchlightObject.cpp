/*
 * Builds a searchlight from its description and keeps its meshes, spot light, beam and turret in
 * step as it is switched, focused, saved or destroyed. Loading creates two meshes and a beam;
 * MakeCurrent attaches one mesh at a time and moves light and beam over to it. HangBeam depends on
 * both m_bEnabled and m_pCurrent, so it runs after a change to either. Switching has two layers:
 * Enable and Disable tell the peers, TurnOn and TurnOff do not, and they share SwitchOn and
 * SwitchOff.
 */
#include "weapons/CSearchlightObject.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/INavalSearchlightAI.h"
#include "naval/NavalServices.h"
#include "platform/os/Random.h"
#include "scene/CSceneObject.h"
#include "soundscene/C3DSound.h"
#include "view/CSpotLight.h"
#include "weapons/CSearchlightBeam.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/CGameObject.h"
#include "world/ItemFactoryTable.h"

#include <algorithm>
#include <cmath>

const char* const CSearchlightObject::TYPEID = WorldTypeIds::kSearchlight;

namespace searchlight {

constexpr uint32_t kSwitchSoundFlags = 8;
// tan(5 degrees): the beam mesh's half-angle that the scale widens.
constexpr float kBeamHalfAngleTan = 0.08748866f;

// Null for an empty file name, and also when the object created for the file is not a CGameObject;
// callers must cope with a missing mesh.
CGameObject* MakeMesh(const StringA& sFile)
{
    return sFile.IsEmpty() ? nullptr : dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(sFile));
}

// Scales a draw to a fraction: 16384 gives about 0.5.
float Random01()
{
    return static_cast<float>(os::Random::Next()) * (1.0f / 32767.0f);
}

} // namespace searchlight

CSearchlightObject* CSearchlightObject::Create()
{
    return new CSearchlightObject();
}

void CSearchlightObject::RegisterKind()
{
    // A vessel's socket or cabin hands the light its vessel; an armed
    // object's socket its object.
    CNavalSearchlightSocket::Items().Register("searchlight", [](EdaxStruct& holder) -> EdaxStruct* {
        CSearchlightObject* pLight = Create();
        // A holder of another type leaves the light without an owner; it is returned all the same.
        if (auto* pComponent = dynamic_cast<CNavalComponent*>(&holder))
            pLight->SetOwner(pComponent->GetOwner());
        return pLight;
    });
    CArmedObjectSearchlightSocket::Items().Register("searchlight", [](EdaxStruct& holder) -> EdaxStruct* {
        CSearchlightObject* pLight = Create();
        if (auto* pSocket = dynamic_cast<CAbstract3DObject*>(&holder))
            pLight->SetOwner(dynamic_cast<CAbstractInteractiveObject*>(pSocket->GetParent()));
        return pLight;
    });
}

CSearchlightObject::CSearchlightObject()
{
    m_sName = "searchlight";
    m_pTypeId = TYPEID;
    m_fSweepA = searchlight::Random01();
    m_fSweepB = searchlight::Random01();
    m_lit.reserve(kMaxLitVessels);
    // The sound may be null, which PlaySwitch checks before it plays.
    m_pSwitchSound = C3DSound::CreateSound(false);
    if (m_pSwitchSound) {
        m_pSwitchSound->SetFlags(searchlight::kSwitchSoundFlags);
        AttachChild(m_pSwitchSound);
    }
}

CSearchlightObject::~CSearchlightObject()
{
    // What a Release did not let go of (a light deleted outright).
    ReleaseMeshes();
}

// Clears each pointer after the release, so the destructor can run this again after Release and
// find nothing left to let go. m_pCurrent merely points at one of the two meshes and is therefore
// reset, not released.
void CSearchlightObject::ReleaseMeshes()
{
    // The light and the beam hang on the current mesh, the mesh on the
    // searchlight: each leaves its parent as it is released.
    if (m_pLight) {
        if (m_pLight->GetParent())
            m_pLight->DetachFromParent();
        m_pLight->Release();
        m_pLight = nullptr;
    }
    if (m_pBeam)
        m_pBeam->Release();
    m_pBeam = nullptr;
    for (CGameObject** ppMesh : {&m_pHiPoly, &m_pLoPoly}) {
        if (*ppMesh)
            (*ppMesh)->Release();
        *ppMesh = nullptr;
    }
    m_pCurrent = nullptr;
}

// Used on loading, when the light has just been read by the base class's load: it is taken off the
// old mesh but kept, and MakeCurrent hangs it on the new one.
void CSearchlightObject::ReleaseOwnMeshes()
{
    if (m_pLight && m_pLight->GetParent())
        m_pLight->DetachFromParent();
    if (m_pBeam)
        m_pBeam->Release();
    m_pBeam = nullptr;
    for (CGameObject** ppMesh : {&m_pHiPoly, &m_pLoPoly}) {
        if (*ppMesh)
            (*ppMesh)->Release();
        *ppMesh = nullptr;
    }
    m_pCurrent = nullptr;
}

void CSearchlightObject::Release()
{
    // The children go first, while this object surely still exists.
    ReleaseMeshes();
    CAbstractInteractiveObject::Release();
}

bool CSearchlightObject::TransferState(SaveLoadSystem::State* pState)
{
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    int32_t nEnabled = static_cast<int32_t>(m_bEnabled);
    pState->TransferInt("m_bEnabled", &nEnabled);
    const bool bSave = pState->GetDirection() == SaveLoadSystem::State::Save;
    if (bSave) {
        if (m_pLight)
            pState->StoreChild("m_pLight", m_pLight);
        pState->StoreChild("m_turett", &m_turret);
        return true;
    }
    if (m_pLight)
        pState->RestoreChild("m_pLight", m_pLight);
    pState->RestoreChild("m_turett", &m_turret);
    // Both sides are reduced to on or off before they are compared, so a switch happens, with its
    // sound, just when the state differs. TurnOn and TurnOff are used so that loading sends
    // nothing to the peers. The light is restored before this, and a dead searchlight stays off
    // even if the saved state says on.
    if ((nEnabled != 0) != (m_bEnabled != 0)) {
        if (nEnabled != 0)
            TurnOn();
        else
            TurnOff();
    }
    return true;
}

void CSearchlightObject::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, static_cast<EdaxStruct&>(m_turret), "turett");
    RecordField(ar, m_sHiPolyMesh, "hipoly_mesh");
    RecordField(ar, m_sLoPolyMesh, "lopoly_mesh");
    RecordField(ar, m_sCameraLocator, "camera_locator");
    RecordField(ar, m_sLightLocator, "light_locator");
    RecordField(ar, m_pLight, "light");
}

EdaxStruct* CSearchlightObject::CreateItem(const StringA& sClassId)
{
    StringA sKind = sClassId;
    // Lowering the case lets "Spot_Light" match as well. Another class gets a warning and null,
    // and the searchlight then has no light of its own.
    sKind.MakeLower();
    if (sKind == CSpotLight::kKindName)
        return new CSpotLight();
    Logger::Instance().Log(Logger::Warning, "OBJECTS\\Searchlight", __LINE__,
                           "Searchlight '%s': its light must be a spot_light, not '%s'", m_sName.c_str(),
                           sClassId.c_str());
    return nullptr;
}

void CSearchlightObject::LoadXml(XmlDocument& doc)
{
    // The base class's load comes first because the mesh names, the locators and the light used
    // below come from the description.
    CAbstractInteractiveObject::LoadXml(doc);
    ReleaseOwnMeshes();
    if (!m_sHiPolyMesh.IsEmpty())
        m_pHiPoly = searchlight::MakeMesh(m_sHiPolyMesh);
    m_pLoPoly = searchlight::MakeMesh(m_sLoPolyMesh);
    m_turret.SetMeshObjects(m_pHiPoly, m_pLoPoly);
    UseLoPolyMesh();
    // The beam is made after the simple mesh has become current, because its scale may be measured
    // at that mesh's light locator. MakeCurrent had no beam to hang yet, hence the separate
    // HangBeam below.
    m_pBeam = CSearchlightBeam::Create(kBeamMesh);
    BindBeamParameters();
    HangBeam();
    m_turret.BindMesh(false);
}

// ---- meshes and the beam ---------------------------------------------------------------

void CSearchlightObject::BindBeamParameters()
{
    // The beam gets copies of the colour and scale as they are now; a later change to the light
    // does not reach it without another call.
    if (m_pBeam)
        m_pBeam->SetBeam(GetBeamColor(), GetBeamScale());
}

float4 CSearchlightObject::GetBeamColor() const
{
    if (!m_pLight)
        return float4{0.0f, 0.0f, 0.0f, 0.0f};
    const float* c = m_pLight->m_world.Color;
    return float4{c[0], c[1], c[2], c[3]};
}

float CSearchlightObject::GetBeamScale() const
{
    if (!m_pLight || !m_pBeam)
        return 0.0f;
    // The beam's frame: the mesh's root node, or the current mesh at the
    // light's locator.
    float4x3 mFrame = m_pBeam->GetNodeMatrix(0);
    // A named light locator on the current mesh takes precedence over the beam's own root node.
    if (!m_sLightLocator.IsEmpty() && m_pCurrent)
        mFrame = m_pCurrent->GetLocatorMatrix(m_sLightLocator);
    const float fZ = std::sqrt(LengthSq(mFrame.Row(2)));
    // The row lengths are the frame's scale along its axes, and the narrower of the two widths
    // counts. With widths 2 and 3 and a depth of 4 the result is 0.0875 * 4 / 2, about 0.175; an
    // unscaled frame gives 0.0875.
    const float fXY = std::min(std::sqrt(LengthSq(mFrame.Row(0))), std::sqrt(LengthSq(mFrame.Row(1))));
    // A degenerate frame gives no widening rather than an infinite one.
    if (!(fXY > 1e-6f) || !std::isfinite(fZ))
        return 0.0f;
    return searchlight::kBeamHalfAngleTan * fZ / fXY;
}

// Takes the beam off its parent first and hangs it back just when the light is on and a mesh is
// current. An unlit searchlight thus keeps its beam, but without a parent.
void CSearchlightObject::HangBeam()
{
    if (!m_pBeam)
        return;
    if (m_pBeam->GetParent())
        m_pBeam->DetachFromParent();
    if (m_bEnabled && m_pCurrent)
        m_pCurrent->AttachChildToLocator(m_pBeam, m_sLightLocator);
}

void CSearchlightObject::MakeCurrent(CGameObject* pMesh, bool bHiPoly)
{
    if (m_pCurrent && m_pCurrent->GetParent())
        m_pCurrent->DetachFromParent();
    // Has to change before HangBeam, which would otherwise hang the beam on the old mesh. The new
    // mesh may be null; the searchlight then shows none and the beam stays unattached.
    m_pCurrent = pMesh;
    if (m_pCurrent)
        AttachChild(m_pCurrent);
    HangBeam();
    if (m_pLight && m_pCurrent) {
        if (m_pLight->GetParent())
            m_pLight->DetachFromParent();
        m_pCurrent->AttachChildToLocator(m_pLight, m_sLightLocator);
    }
    if (!m_sLightLocator.IsEmpty())
        m_turret.SetLocator(m_sLightLocator);
    m_turret.BindMesh(bHiPoly);
}

void CSearchlightObject::UseLoPolyMesh()
{
    MakeCurrent(m_pLoPoly, false);
}

void CSearchlightObject::UseHiPolyMesh()
{
    // Without a detailed mesh the simple one stays.
    if (!m_pHiPoly) {
        UseLoPolyMesh();
        return;
    }
    MakeCurrent(m_pHiPoly, true);
}

float3 CSearchlightObject::GetMeshPosition() const
{
    return m_pCurrent ? m_pCurrent->GetPosition() : GetPosition();
}

// The cabin becomes the camera's source: GetCameraObject and GetCameraLocator ask it before they
// use the searchlight's own mesh and locator.
void CSearchlightObject::SetCabin(CNavalComponent* pCabin)
{
    m_pCameraObject.Reset(pCabin);
}

CAbstract3DObject* CSearchlightObject::GetCameraObject() const
{
    if (auto* pSource = dynamic_cast<CAbstractInteractiveObject*>(m_pCameraObject.Get()))
        return pSource->GetCameraObject();
    return m_pHiPoly;
}

// The first answer wins: the cabin's locator, the name from the description, the node "ln_camera"
// of the current mesh, then an empty string.
StringA CSearchlightObject::GetCameraLocator() const
{
    if (auto* pSource = dynamic_cast<CAbstractInteractiveObject*>(m_pCameraObject.Get()))
        return pSource->GetCameraLocator();
    if (!m_sCameraLocator.IsEmpty())
        return m_sCameraLocator;
    if (m_pCurrent && m_pCurrent->FindNode("ln_camera") >= 0)
        return "ln_camera";
    return StringA();
}

void CSearchlightObject::SetFocus(bool bOn)
{
    CAbstractInteractiveObject::SetFocus(bOn);
    // The mesh is exchanged before the turret learns of the focus, so the turret is already bound
    // to the mesh that will be seen.
    if (bOn)
        UseHiPolyMesh();
    else
        UseLoPolyMesh();
    m_turret.SetFocus(bOn);
}

// ---- owner and peers ---------------------------------------------------------------

void CSearchlightObject::SetOwner(CAbstractInteractiveObject* pOwner)
{
    m_pOwner.Reset(pOwner);
}

CAbstractInteractiveObject* CSearchlightObject::GetOwner() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pOwner.Get());
}

// ---- switching ---------------------------------------------------------------------

void CSearchlightObject::PlaySwitch(const char* pszSample)
{
    if (!m_pSwitchSound)
        return;
    m_pSwitchSound->SetName(pszSample);
    m_pSwitchSound->SetSampleName(pszSample);
    m_pSwitchSound->Play(false, -1.0f);
}

void CSearchlightObject::SwitchOn()
{
    if (m_pLight)
        m_pLight->Enable();
    // Set before HangBeam, which reads it. Whether the searchlight is dead or already on is not
    // tested here; Enable and TurnOn do that.
    m_bEnabled = 1;
    HangBeam();
    PlaySwitch(kSwitchOnSound);
}

void CSearchlightObject::SwitchOff()
{
    m_bEnabled = 0;
    if (m_pLight)
        m_pLight->RemoveFromScene();
    HangBeam();
    PlaySwitch(kSwitchOffSound);
}

void CSearchlightObject::Enable()
{
    // The peers are told before the local test, so the message goes out even when nothing changes
    // here.
    if (m_pSync)
        m_pSync->SendSwitch(true);
    if (!IsDead() && !m_bEnabled)
        SwitchOn();
}

// Asks a living vessel's AI to clear its searchlight behaviour and tells the peers, even if the
// light is already off. The result is the state before the call.
bool CSearchlightObject::Disable()
{
    auto* pVessel = dynamic_cast<CNavalObject*>(GetOwner());
    if (pVessel && !pVessel->IsDead())
        if (auto* pAI = dynamic_cast<INavalSearchlightAI*>(pVessel->GetAI()))
            pAI->ClearSearchlightBehaviour();
    if (m_pSync)
        m_pSync->SendSwitch(false);
    const bool bWasOn = m_bEnabled != 0;
    if (bWasOn)
        SwitchOff();
    return bWasOn;
}

void CSearchlightObject::Toggle()
{
    if (m_bEnabled)
        Disable();
    else
        Enable();
}

void CSearchlightObject::TurnOn()
{
    if (!IsDead() && !m_bEnabled)
        SwitchOn();
}

void CSearchlightObject::TurnOff()
{
    if (m_bEnabled)
        SwitchOff();
}

void CSearchlightObject::SwitchLight(bool bOn)
{
    if (bOn)
        Enable();
    else
        Disable();
}

// ---- hits --------------------------------------------------------------------------

void CSearchlightObject::OnExplosion(IExplosionHit* pExplosion, const float3& vcPoint)
{
    (void)pExplosion;
    (void)vcPoint;
}

void CSearchlightObject::OnCollision(IWeaponHit* pOther, const float3& vcPoint)
{
    (void)vcPoint;
    if (!pOther)
        return;
    // Switched off before it is marked dead; from then on Enable and TurnOn refuse to light it.
    Disable();
    SetDead(true);
}

void CSearchlightObject::StartDying()
{
    const float fNow = CurrentFrame().fGameTime;
    // Burning out comes 10 seconds from now plus a random delay, and flickering starts after a
    // separate draw without the 10 seconds. A draw of 16384 adds 4 seconds: burnt out at now + 14,
    // or flickering from now + 4. A light that is off gets 0 as its flicker time.
    m_fBurnOutTime = fNow + 10.0f + static_cast<float>(os::Random::Next()) / 4096.0f;
    m_fFlickerTime = m_bEnabled ? fNow + static_cast<float>(os::Random::Next()) / 4096.0f : 0.0f;
}
