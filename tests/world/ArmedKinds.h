/*
 * Gives tests recording doubles that the object model creates or calls through its usual tables
 * and services. RegisteredKinds, TestSounds and TestParticles enter themselves in global tables
 * when built and leave them when destroyed, so a test holds one of each for as long as its objects
 * may need them. The objects under test then create guns, crews, sounds and emitters by name or by
 * call, and the doubles store what they are told in public fields for the test to read.
 */
#pragma once
// Small stand-ins for the kinds that higher libraries register into the
// armed object's tables (guns, searchlights, crews), for projectiles, scene
// sounds and particle emitters, so that the object model can be tested on
// its own.
#include "core/XmlDocument.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CArmedInteractiveObject.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/CArmedObjectWeaponSocket.h"
#include "world/CTurettObject.h"
#include "world/HitSources.h"
#include "world/ISocketHeld.h"
#include "world/WorldObjectRegistry.h"
#include "world/WorldServices.h"

#include <map>
#include <string>
#include <vector>

namespace armedtest {

// Reads a description the way its owner's loader does (the transfer, then
// the post-load work).
inline void LoadDescription(EdaxStruct& record, const char* pszXml)
{
    XmlDocument doc;
    doc.ParseText(pszXml);
    record.LoadXml(doc);
}

// A gun or searchlight: an interactive object with a turret, standing where
// its socket puts it.
class TestHeld : public CAbstractInteractiveObject, public IHeldWeapon {
public:
    // One class stands for all held kinds; the type id given here is what tells a heavy gun from a
    // searchlight, and IsHeavyOrRocket answers from it.
    explicit TestHeld(TypeId pKind) { m_pTypeId = pKind; }

    // The turret is a member, so the pointer is good for as long as this object lives and must not
    // be deleted.
    CTurettObject* GetTurret() override { return &m_turret; }
    void UseHiPolyMesh() override { ++nHiPoly; }
    void UseLoPolyMesh() override { ++nLoPoly; }
    float3 GetMeshPosition() const override { return GetPosition(); }
    void SetParkingYaw(float fYaw) override { fParkingYaw = fYaw; }
    void SetAmmoSources(AmmoSourceMap* pStocks) override { pAmmo = pStocks; }
    void SetCrew(CAbstract3DObject* pNewCrew) override { pCrew = pNewCrew; }
    void RegisterTeam(CArmedInteractiveObject& owner) override { pTeamOwner = &owner; }
    bool HasTeam() const override { return bHasTeam; }
    void ResetTeamWord() override { ++nTeamWordResets; }
    bool IsHeavyOrRocket() const override
    {
        return GetTypeId() == WorldTypeIds::kHeavyGun || GetTypeId() == WorldTypeIds::kRocketLauncher;
    }
    std::vector<StringA> GetAmmoTypes() const override { return {}; }
    bool IsTorpedoLauncher() const override { return false; }
    void SetDebugWeapon(bool bDebug) override { bDebugWeapon = bDebug; }
    bool IsDebugWeapon() const override { return bDebugWeapon; }
    void SetLauncherFlag(bool bOn) override { bLauncherFlag = bOn; }
    bool GetLauncherFlag() const override { return bLauncherFlag; }
    // Every hit is deadly.
    void OnCollision(IWeaponHit* pOther, const float3& vcPoint) override
    {
        (void)pOther;
        hits.push_back(vcPoint);
        // The point is noted on each call, so a test can count hits that arrive after the first,
        // deadly one.
        SetDead(true);
    }

    CTurettObject m_turret;
    // Starts at -1, so that a parking yaw set to 0 can be told from one never set.
    float fParkingYaw = -1.0f;
    // This pointer and the two below are borrowed: they are stored for the test to compare and are
    // not freed here.
    AmmoSourceMap* pAmmo = nullptr;
    CAbstract3DObject* pCrew = nullptr;
    CArmedInteractiveObject* pTeamOwner = nullptr;
    bool bHasTeam = true;
    int nTeamWordResets = 0;
    int nHiPoly = 0;
    int nLoPoly = 0;
    bool bDebugWeapon = false;
    bool bLauncherFlag = false;
    std::vector<float3> hits;
};

// A crew that notes its state and the matrix it is updated with.
class TestCrew : public CAbstract3DObject, public IArmedObjectCrew {
public:
    void SetCrewState(int32_t nNewState, float fTime) override
    {
        nState = nNewState;
        fStateTime = fTime;
    }
    // The matrix is kept before the base class updates. The result is bAlive and not the base's
    // answer, so a test can make the crew report its end by clearing that flag.
    bool Update(const float4x3& mParentWorld) override
    {
        mLastParent = mParentWorld;
        CAbstract3DObject::Update(mParentWorld);
        return bAlive;
    }
    int32_t nState = 0;
    float fStateTime = -1.0f;
    float4x3 mLastParent = float4x3::Identity();
    bool bAlive = true;
};

// A projectile as the armed object's hit routing reads it.
class TestProjectile : public CAbstractInteractiveObject, public IWeaponHit {
public:
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return fMass; }
    float3 GetVelocity() const override { return vcVelocity; }
    // The hit routing writes the factor here, and the test reads it back from fArmor afterwards.
    void SetArmorFactor(float f) override { fArmor = f; }
    float GetArmorFactor() const override { return fArmor; }
    float GetSizeValue() const override { return fSize; }

    float fMass = 1.0f;
    float fSize = 8.0f;
    float fArmor = 1.0f;
    float3 vcVelocity{0.0f, 0.0f, 100.0f};
};

// Registers the gun kinds, the searchlight and the crew for one test.
struct RegisteredKinds {
    // The tables are shared by the whole process. The destructor must name the same kinds as this
    // constructor, or a factory would stay behind for the next test.
    RegisteredKinds()
    {
        const std::pair<const char*, CAbstract3DObject::TypeId> kGuns[] = {
            {"light_gun", WorldTypeIds::kLightGun},
            {"flak_gun", WorldTypeIds::kFlakGun},
            {"heavy_gun", WorldTypeIds::kHeavyGun},
            {"rocket_launcher", WorldTypeIds::kRocketLauncher}};
        for (const auto& [pszName, pKind] : kGuns)
            CArmedObjectWeaponSocket::Items().Register(pszName, [pKind](EdaxStruct&) -> EdaxStruct* {
                // The lambda holds the kind by value, since it is called long after this loop and
                // its array are gone. The new object belongs to the caller; no pointer to it is
                // kept here.
                return new TestHeld(pKind);
            });
        CArmedObjectSearchlightSocket::Items().Register(
            "searchlight", [](EdaxStruct&) -> EdaxStruct* { return new TestHeld(WorldTypeIds::kSearchlight); });
        CArmedInteractiveObject::Items().Register("basic_crew", [](EdaxStruct&) -> EdaxStruct* { return new TestCrew; });
    }
    ~RegisteredKinds()
    {
        for (const char* pszName : {"light_gun", "flak_gun", "heavy_gun", "rocket_launcher"})
            CArmedObjectWeaponSocket::Items().Unregister(pszName);
        CArmedObjectSearchlightSocket::Items().Unregister("searchlight");
        CArmedInteractiveObject::Items().Unregister("basic_crew");
    }
};

// Like a held scene sound, it only leaves the tree that releases it.
class KeptObject : public CAbstract3DObject {
public:
    // The object is a member of TestSound and not an allocation of its own, so a tree that
    // releases it must not delete it.
    void Release() override { DetachFromParent(); }
};

// A sound that notes what it is told.
class TestSound : public IObjectSound {
public:
    CAbstract3DObject& Object() override { return m_object; }
    bool IsReady() const override { return true; }
    void Play(bool bLooped, float fStart) override
    {
        (void)bLooped;
        (void)fStart;
        bPlaying = true;
        // Counts each call, even one made while the sound already plays, so a needless restart
        // shows up.
        ++nPlays;
    }
    void Stop() override { bPlaying = false; }
    bool IsPlaying() const override { return bPlaying; }
    void SetPitch(float fNewPitch) override { fPitch = fNewPitch; }

    KeptObject m_object;
    bool bPlaying = false;
    int nPlays = 0;
    float fPitch = -1.0f;
};

struct TestSounds : WorldSounds {
    // The service is a single global pointer: a second TestSounds would replace this one, and the
    // destruction of either leaves none set.
    TestSounds() { WorldSounds::Set(this); }
    ~TestSounds() override { WorldSounds::Set(nullptr); }
    std::unique_ptr<IObjectSound> CreateSound(bool bRandom) override
    {
        // The caller gets the ownership. The test keeps a plain pointer, in one of two slots
        // chosen by bRandom, which is good while the caller keeps the sound and is replaced by the
        // next sound of the same sort.
        auto pSound = std::make_unique<TestSound>();
        (bRandom ? pLastRotate : pLastRise) = pSound.get();
        return pSound;
    }
    TestSound* pLastRise = nullptr;
    TestSound* pLastRotate = nullptr;
};

// Emitters that are plain objects; which of them run, and their offsets.
struct TestParticles : WorldParticles {
    TestParticles() { WorldParticles::Set(this); }
    ~TestParticles() override { WorldParticles::Set(nullptr); }
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        names.push_back(sName.c_str());
        // Any name finds this effect. The address of an int serves as a mere token that is not
        // null; nothing may read it as a real description.
        return reinterpret_cast<const ParticleEffectDesc*>(&m_effect);
    }
    CAbstract3DObject* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                     uint32_t dwFlags) override
    {
        (void)pEffect;
        (void)dwFlags;
        auto* pEmitter = new CAbstract3DObject();
        // With a parent the emitter joins its tree; without one it stays loose and the caller has
        // to release it.
        if (pParent)
            pParent->AttachChild(pEmitter);
        return pEmitter;
    }
    void StartEmitterEndless(CAbstract3DObject* pEmitter, float fStartTime) override
    {
        (void)fStartTime;
        active[pEmitter] = true;
    }
    // The entry stays with the value false, so the map still shows that this emitter was once told
    // something.
    void StopEmitter(CAbstract3DObject* pEmitter) override { active[pEmitter] = false; }
    bool IsEmitterActive(const CAbstract3DObject* pEmitter) const override
    {
        // An emitter never started or stopped is not in the map and counts as inactive. Using find
        // adds no entry, which a const method could not do.
        const auto it = active.find(pEmitter);
        return it != active.end() && it->second;
    }
    void SetEmitterWaterPlaneOffset(CAbstract3DObject* pEmitter, float fOffset) override { offsets[pEmitter] = fOffset; }

    int m_effect = 0;
    std::vector<std::string> names;
    // The keys are addresses for comparison. They may outlive their emitters, so a test should not
    // follow them after the owner is released.
    std::map<const CAbstract3DObject*, bool> active;
    std::map<const CAbstract3DObject*, float> offsets;
};

} // namespace armedtest
