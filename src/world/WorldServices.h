#pragma once
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAbstract3DObject;
class CAbstractInteractiveObject;
class CMission;
class CRootObject;
class ICamera;
class RenderTargetSet;
struct ParticleEffectDesc;

// What the object model needs of the game client. The client registers its
// implementation at start-up; unregistered, a root still publishes its own
// current values and everything else does nothing.
class WorldServices {
public:
    virtual ~WorldServices() = default;

    // Binds the root as the current values of the frame (the client also
    // marks the root's camera current and tells its listeners).
    virtual void MakeCurrent(CRootObject& root);
    // Binds the root for the draws queued under it, as MakeCurrent does but
    // leaving the camera where it is.
    virtual void MakeCurrentForDraw(CRootObject& root);
    // Whether a network game runs: its clock is never cut to the physics limit.
    virtual bool IsNetworkGame() const { return false; }
    // The sound system's game time scale (0 paused, 1 running), marked changed.
    virtual void SetSoundTimeScale(float fScale) { (void)fScale; }
    // A non-positional interface sound, when the mission's state lets
    // interface sounds play.
    virtual void PlayInterfaceSound(CMission* pMission, const char* pszPath)
    {
        (void)pMission;
        (void)pszPath;
    }
    // The owner the mission hands to its new script timers.
    virtual void* GetTimerOwner(CMission* pMission) { (void)pMission; return nullptr; }
    // The network game mode's answer whether two objects are enemies; false
    // (the caller decides by relations) without an active game mode.
    virtual bool DecideEnemies(const CAbstractInteractiveObject* pA, const CAbstractInteractiveObject* pB,
                               bool& bEnemies) const
    {
        (void)pA;
        (void)pB;
        (void)bEnemies;
        return false;
    }
    // The unit the in-game screen controls; null without one.
    virtual CAbstractInteractiveObject* GetPlayerUnit() const { return nullptr; }
    // The mission manager's scene root ("CURRENT_SCENE"); the current root by default.
    virtual CRootObject* GetMissionRoot() const;
    // The loading screen's stage text, when it shows (empty clears it).
    virtual void ShowLoadingStage(const StringA& sText) { (void)sText; }
    // The current mission keeps the object and releases it when it ends.
    virtual void TrackMissionObject(CAbstract3DObject* pObject) { (void)pObject; }
    // One line of script in the current mission's namespace.
    virtual void RunMissionScriptLine(const char* pszLine) { (void)pszLine; }
    // A reflection camera of the client's list, of the water's reflection
    // group (0xF0) or the flare group (0xF00), drawing into the targets and
    // following the source; null when no client runs or the group is full.
    virtual ICamera* CreateReflectCamera(uint32_t dwGroup, const RenderTargetSet& targets, ICamera* pSource)
    {
        (void)dwGroup;
        (void)targets;
        (void)pSource;
        return nullptr;
    }
    // Destroys a camera CreateReflectCamera made; the pointer is cleared.
    virtual void DestroyCamera(ICamera*& pCamera) { pCamera = nullptr; }

    static WorldServices& Get() noexcept;
    // Null goes back to the defaults. Registration does not pass ownership.
    static void Set(WorldServices* pServices) noexcept;
};

// The sea as the drawing of objects asks for it (the water object answers
// once it exists); without one nothing is under water.
class WorldWater {
public:
    virtual ~WorldWater() = default;

    // The sea level the objects' nodes are compared with.
    virtual float GetWaterLevel() const { return -3.402823466e38f; }
    // Whether the whole box under the matrix lies below the surface.
    virtual bool IsBoxUnderWater(const float4x3& mWorld, const AABB& box) const
    {
        (void)mWorld;
        (void)box;
        return false;
    }
    // Plays a water effect (or one of a scheme's) on the surface under the point.
    virtual void PlayWaterEffect(const StringA& sName, const float3& vcAt)
    {
        (void)sName;
        (void)vcAt;
    }

    static WorldWater& Get() noexcept;
    static void Set(WorldWater* pWater) noexcept;
};

// The particle system as the object model reaches it (the cameras' share of
// the engine implements it).
class WorldParticles {
public:
    virtual ~WorldParticles() = default;

    // An effect or scheme by name, case ignored; null when none exists.
    virtual const ParticleEffectDesc* FindEffect(const StringA& sName) { (void)sName; return nullptr; }
    // A new emitter of the effect placed under the parent, not started.
    virtual CAbstract3DObject* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                             uint32_t dwFlags)
    {
        (void)pParent;
        (void)pEffect;
        (void)dwFlags;
        return nullptr;
    }
    // Starts an emitter made by CreateEmitter; a start time below 0 means now.
    virtual void StartEmitter(CAbstract3DObject* pEmitter, float fStartTime)
    {
        (void)pEmitter;
        (void)fStartTime;
    }
    // Starts an emitter made by CreateEmitter that runs until it is stopped.
    virtual void StartEmitterEndless(CAbstract3DObject* pEmitter, float fStartTime)
    {
        (void)pEmitter;
        (void)fStartTime;
    }
    virtual void StopEmitter(CAbstract3DObject* pEmitter) { (void)pEmitter; }
    // The emitter's density: a factor on the number of particles it emits.
    virtual void SetEmitterDensity(CAbstract3DObject* pEmitter, float fDensity)
    {
        (void)pEmitter;
        (void)fDensity;
    }
    virtual bool IsEmitterActive(const CAbstract3DObject* pEmitter) const { (void)pEmitter; return false; }
    // Added to every layer's water-plane offset of the emitter.
    virtual void SetEmitterWaterPlaneOffset(CAbstract3DObject* pEmitter, float fOffset)
    {
        (void)pEmitter;
        (void)fOffset;
    }
    // The names of the loaded effects, for the editor.
    virtual void GetEffectNames(std::vector<StringA>& names) { (void)names; }
    // The root is going: its emitters must not outlive it.
    virtual void OnRootDestroyed(CRootObject& root) { (void)root; }

    static WorldParticles& Get() noexcept;
    static void Set(WorldParticles* pParticles) noexcept;
};

// A scene sound as the objects below the sound scene hold it: a record
// loaded with its owner's description that rides on an object as a child.
class IObjectSound {
public:
    virtual ~IObjectSound() = default;
    // The sound as a scene object (to attach it, and to read its fields).
    virtual CAbstract3DObject& Object() = 0;
    virtual bool IsReady() const = 0;
    // A start below 0 means now.
    virtual void Play(bool bLooped, float fStart) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetPitch(float fPitch) = 0;
};

// The scene-sound library as the object model reaches it; without it no
// sound can be made and the objects stay silent.
class WorldSounds {
public:
    virtual ~WorldSounds() = default;

    // A new sound: a single sample, or one picked from a list.
    virtual std::unique_ptr<IObjectSound> CreateSound(bool bRandom)
    {
        (void)bRandom;
        return nullptr;
    }

    static WorldSounds& Get() noexcept;
    static void Set(WorldSounds* pSounds) noexcept;
};
