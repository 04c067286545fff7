/*
 * Loads wreck pieces from XML descriptions, keeps them asleep far from the scene and turns them
 * into tumbling, smoking bodies on demand. Create reads the record, LoadXml hangs the mesh and
 * emitter on the stub and ends in Park, and Launch undoes the parking and queues the stub under
 * the current root. After that Update takes the pose from the physics actor and drives splash and
 * smoke from the actor's velocity. The vertical speed is kept from one update to the next, so it
 * must be stored after the splash test has used the old value.
 */
#include "world/CStubObject.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "platform/os/Random.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CGameObject.h"
#include "world/CRootObject.h"
#include "world/HitSources.h"
#include "world/WorldServices.h"

#include <cmath>
#include <utility>

const char CStubObject::TYPEID[] = "CStubObject::TYPEID";

namespace {

constexpr const char* kStubLog = "WORLD/Stub";
constexpr float kRandomMax = 32767.0f;

// Maps a draw of 0 to fOffset and a draw of 32767 to fOffset + fSpan, evenly in between.
float RandomSpan(float fSpan, float fOffset)
{
    return static_cast<float>(os::Random::Next()) * (fSpan / kRandomMax) + fOffset;
}

void LogStub(int nLine, const char* pszFormat, const char* pszArg)
{
    Logger::Instance().Log(Logger::Error, kStubLog, nLine, pszFormat, pszArg);
}

} // namespace

CStubObject::CStubObject() : CAbstractInteractiveObject(kPhysGroup)
{
    m_pTypeId = TYPEID;
    m_sName = kName;
}

CStubObject::~CStubObject()
{
    // The contact slot is bound to this object, so it has to leave the actor's signal before the
    // object is gone.
    m_connContact.disconnect();
    m_connOther.disconnect();
}

CStubObject* CStubObject::Create(const StringA& sFile)
{
    // A file that the search does not find is still tried under the name as given.
    const StringA sPath = sFile.IsEmpty() ? StringA() : CFileSystem::Instance().FindFile(sFile, true);
    XmlDocument doc(sPath.IsEmpty() ? sFile : sPath, false);
    if (!doc.IsOpen()) {
        LogStub(__LINE__, "No wreck stub description '%s'", sFile.c_str());
        return nullptr;
    }
    auto* pStub = new CStubObject();
    pStub->LoadXml(doc);
    if (!pStub->GetActor()) {
        LogStub(__LINE__, "Wreck stub '%s' has no physics body and is left out", sFile.c_str());
        // By now LoadXml may have made a mesh object and an emitter; Release lets those go along
        // with the stub.
        pStub->Release();
        return nullptr;
    }
    return pStub;
}

CPhysActor* CStubObject::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

void CStubObject::Transfer(EdaxArchive& ar)
{
    // The base part of the record goes first. The quoted names are the keys of the description, so
    // a renamed key no longer matches existing files.
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, mesh_file, "mesh_file");
    RecordField(ar, emitter, "emitter");
    RecordField(ar, emy_locator, "emy_locator");
    RecordField(ar, water_effect, "water_effect");
    RecordField(ar, emy_density, "emy_density");
    RecordField(ar, emy_time, "emy_time");
    RecordField(ar, emy_fading_time, "emy_fading_time");
    RecordField(ar, velocity_thresh, "velocity_thresh");
    RecordField(ar, mass_offset_speed, "mass_offset_speed");
}

void CStubObject::LoadXml(XmlDocument& doc)
{
    // Must run first: mesh_file and emitter are used straight afterwards.
    CAbstractInteractiveObject::LoadXml(doc);
    if (CSceneObject* pMesh = mesh_file.IsEmpty() ? nullptr : GetSceneObject(mesh_file.c_str())) {
        m_pMeshObject = new CGameObject(pMesh);
        AttachChild(m_pMeshObject);
    } else {
        LogStub(__LINE__, "Wreck stub mesh '%s' not found; the stub is not drawn", mesh_file.c_str());
    }
    if (!emitter.IsEmpty()) {
        WorldParticles& particles = WorldParticles::Get();
        // The smoke rides on the mesh when there is one, at the emy_locator place, and otherwise
        // on the stub itself. The parent test further down avoids attaching the emitter a second
        // time if it already hangs here.
        CAbstract3DObject* pHost = m_pMeshObject ? static_cast<CAbstract3DObject*>(m_pMeshObject) : this;
        if (const ParticleEffectDesc* pEffect = particles.FindEffect(emitter))
            m_pEmitter = particles.CreateEmitter(pHost, pEffect, 0);
        // Like every effect of the object model, a missing one shows nothing.
        if (m_pEmitter && m_pMeshObject)
            m_pMeshObject->AttachChildToLocator(m_pEmitter, emy_locator);
        else if (m_pEmitter && m_pEmitter->GetParent() != this)
            AttachChild(m_pEmitter);
    }
    Park();
}

void CStubObject::Park()
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    // Both slots are connected once here but blocked, so a parked stub reacts to nothing until
    // Launch unblocks them.
    m_connContact = pActor->m_sigContact.connect(sigc::mem_fun(*this, &CStubObject::OnContact));
    m_connOther = pActor->m_sigJointBreak.connect([](const PhysJointBreakInfo&) {});
    m_connContact.block();
    m_connOther.block();
    // Scatters parked bodies over x and z from -10000 to 10000 and y from 5 to 10000, so that they
    // seldom share a place.
    const float x = RandomSpan(20000.0f, -10000.0f);
    const float y = RandomSpan(9995.0f, 5.0f);
    const float z = RandomSpan(20000.0f, -10000.0f);
    pActor->SetGlobalPose(float4x3(float3x3::Identity(), float3{x, y, z}));
    pActor->PutToSleep();
    pActor->SetCollision(false);
    pActor->m_bInterpolated = false;
}

void CStubObject::Launch(const float4x3& mxPose, float fSpeed, const float3& vcAngular)
{
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    pActor->SetCollision(true);
    pActor->WakeUp();
    m_connContact.unblock();
    m_connOther.unblock();
    pActor->SetGlobalPose(mxPose);
    // The centre of mass is read after the new pose is set, so the offset belongs to the launch
    // pose. An offset of 0.001 or less is left unscaled, which avoids a division by zero.
    float3 d = pActor->GetCMassGlobalPosition() - mxPose.Translation();
    const float fLength = std::sqrt(LengthSq(d));
    if (fLength > 0.001f)
        d = d * (1.0f / fLength);
    const float3 vcVelocity = TransformDirection(d * fSpeed, mxPose);
    if (!pActor->IsImmovable() && !pActor->IsKinematic()) {
        pActor->SetLinearVelocity(vcVelocity);
        pActor->SetAngularVelocity(vcAngular);
    }
    m_fEmitterAge = 0.0f;
    // Seeds the sign test in UpdateSplash, so the first update compares against the launch speed
    // and not a stale value.
    m_fPrevVerticalSpeed = vcVelocity.y;
    if (m_pEmitter) {
        WorldParticles& particles = WorldParticles::Get();
        // The emitter has no end of its own; UpdateSmoke stops it by age or sinking speed.
        particles.StartEmitterEndless(m_pEmitter, CurrentFrame().fGameTime);
        particles.SetEmitterDensity(m_pEmitter, emy_density);
        m_bSmoking = true;
    }
    m_bLaunched = true;
    // The root may put the attachment off until its next update. Without a current root the stub
    // moves in the physics but joins no scene.
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(this);
}

bool CStubObject::Update(const float4x3& mParentWorld)
{
    // The physics owns the motion: the local matrix is overwritten from the actor here, and false
    // is returned once its height is below kReleaseDepth.
    CPhysActor* pActor = GetActor();
    if (pActor)
        m_mxLocal = pActor->GetGlobalPose();
    m_mxWorld = m_mxLocal * mParentWorld;
    UpdateMotion();
    if (m_mxLocal.Translation().y < kReleaseDepth)
        return false;
    UpdateChildren();
    const float3 vcVelocity = pActor ? pActor->GetLinearVelocity() : float3{};
    UpdateSplash(vcVelocity);
    UpdateSmoke(vcVelocity.y);
    m_fPrevVerticalSpeed = vcVelocity.y;
    return true;
}

void CStubObject::UpdateSplash(const float3& vcVelocity)
{
    // A bounce is a change of sign in the vertical speed: -4 before and 2 now give -8. The
    // threshold is compared with the squared speed, so 9 means faster than 3 units. Without an
    // actor the velocity is zero and the test fails, so the actor used below exists.
    if (water_effect.IsEmpty() || !(m_fPrevVerticalSpeed * vcVelocity.y < 0.0f) ||
        !(LengthSq(vcVelocity) > velocity_thresh))
        return;
    WorldWater::Get().PlayWaterEffect(water_effect, GetActor()->GetCMassGlobalPosition());
}

float CStubObject::SmokeStrength() const
{
    // With emy_time 10 and emy_fading_time 4 an age of 12 gives 0.5. Beyond the fade the value
    // drops below zero, which UpdateSmoke treats as a reason to stop.
    if (m_fEmitterAge <= emy_time)
        return 1.0f;
    // Without a fading time the smoke ends as the full-strength time does.
    if (!(emy_fading_time > 0.0f))
        return 0.0f;
    return 1.0f - (m_fEmitterAge - emy_time) / emy_fading_time;
}

void CStubObject::UpdateSmoke(float fVerticalSpeed)
{
    if (!m_pEmitter || !m_bSmoking)
        return;
    m_fEmitterAge += CurrentFrame().fStep;
    const float fStrength = SmokeStrength();
    WorldParticles& particles = WorldParticles::Get();
    // Smoke ends halfway through the fade, or earlier when the stub sinks faster than 5 units.
    // Clearing m_bSmoking keeps the emitter from being stopped again.
    if (fVerticalSpeed < kStopSinkSpeed || fStrength < 0.5f) {
        particles.StopEmitter(m_pEmitter);
        m_bSmoking = false;
        return;
    }
    particles.SetEmitterDensity(m_pEmitter, emy_density * fStrength);
}

void CStubObject::OnContact(const PhysContactInfo& info)
{
    CPhysActor* pOther = info.pOther;
    // Contacts with anything whose owner is not a shell are ignored.
    auto* pShell = pOther ? dynamic_cast<IShellHit*>(pOther->GetOwner()) : nullptr;
    if (!pShell)
        return;
    const float3 vcPoint = pOther->GetGlobalPosition();
    const float3 vcVelocity = pOther->GetLinearVelocity();
    const float fSpeed = std::sqrt(LengthSq(vcVelocity));
    // The surface normal is taken as the reverse of the shell's flight; a shell at rest gets
    // straight up, as it has no direction to reverse.
    const float3 vcNormal = fSpeed > 0.0f ? vcVelocity * (-1.0f / fSpeed) : float3{0.0f, 1.0f, 0.0f};
    pShell->PlayImpactEffects(vcPoint, m_sMaterial, vcNormal);
}

void CStubObject::Release()
{
    // The emitter may ride on the mesh object: it goes first.
    if (m_pEmitter)
        std::exchange(m_pEmitter, nullptr)->Release();
    // The pointers are emptied as their objects go, so a second call finds nothing to release.
    if (m_pMeshObject)
        std::exchange(m_pMeshObject, nullptr)->Release();
    CAbstract3DObject::Release();
}
