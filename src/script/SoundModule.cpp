/*
 * Lets Python scripts play sounds, music and speech and steer the volume, pitch and listeners of
 * the sound engine. A play call passes through the same gates in turn: numeric arguments, file
 * name, then the engine or the scene root, and a sound object is made only after the last gate, so
 * a refused call leaves nothing behind. The new sound is attached to a parent, set up and only
 * then started. Calls on music and channels look up the engine and forward to it, and do nothing
 * beyond a logged line when it does not run. The fades also read the player's levels from the
 * current profile. Registration at the end binds these functions, with their default arguments,
 * into the current Python module.
 */
#include "script/SoundModule.h"

#include "config/FrameValues.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"
#include "script/EnvironmentModule.h"
#include "script/PythonPtr.h"
#include "script/PythonWrapperMap.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"
#include "sound/EngineFadeEffect.h"
#include "sound/SoundEngine.h"
#include "sound/SoundMessages.h"
#include "sound/SoundSample.h"
#include "soundscene/C3DSound.h"
#include "soundscene/CSpeechSound.h"
#include "world/CRootObject.h"

#include <boost/python.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace bp = boost::python;

namespace soundmodule {

constexpr const char* kLogSource = "Python/SoundWrap";

// What a script passes for the current listener, and what it gets when it
// leaves the listener out.
constexpr long long kCurrentListener = std::numeric_limits<int32_t>::min();

// Every sound made here goes once it has played out.
constexpr uint32_t kScriptSoundFlags = C3DSound::ReleaseWhenFinished;
// Used by Play2D: on top of going away when finished, the sound is tied to the listener's head
// instead of a place in the scene.
constexpr uint32_t kFlatSoundFlags = kScriptSoundFlags | C3DSound::HeadRelative | C3DSound::Flat;
// Speech at a speaker, refused when the camera is under water or too far.
constexpr uint32_t kVoiceFlags =
    C3DSound::TestMediumAndReach | C3DSound::VoiceCategory | C3DSound::NotUnderWater | kScriptSoundFlags;
// Added to the Y of the speaker's position in Play3DVoice.
constexpr float kVoiceMouthHeight = 0.5f;
constexpr float kFlatNearDistance = 1.0f;

// The effects fades: the share of the player's effects level they lead to,
// over how long.
constexpr float kDecreasedEffectsFactor = 50.0f;
// The way down takes twice as long as the way back.
constexpr float kDecreaseSeconds = 2.0f;
constexpr float kReturnedEffectsFactor = 100.0f;
constexpr float kReturnSeconds = 1.0f;
// Below this voice level nothing is said aloud, so nothing is ducked for it.
constexpr float kAudibleVoiceLevel = 0.001f;
// A pitch is a factor of the sample's own rate; 0 plays it at that rate.
// Far beyond any sound the game makes, a factor turns the rate into a number
// the device cannot take.
constexpr float kMaxPitch = 100.0f;

// Returns nothing for callers to test, so a refused value can stop them only by an exception. It
// runs before the engine is looked up, so a bad pitch is reported even when no engine runs.
void RequirePitch(float fPitch, const char* pszFunction)
{
    RequireArgumentInRange(fPitch, 0.0f, kMaxPitch, pszFunction, "pitch");
}

// The engine may be absent, so callers must test the result before using it. The script function's
// name is passed in because the logged line would otherwise not tell which call failed.
SoundEngine* EngineFor(const char* pszFunction)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine)
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: the sound engine does not run", pszFunction);
    return pEngine;
}

// Turns a script's listener number into the engine's key. Two values mean the current listener,
// the smallest 32-bit and the smallest 64-bit integer: -2147483648 becomes MESSAGE::kDefaultKey,
// while 0 or -5 go through unchanged.
int64_t ListenerKey(long long nListener)
{
    if (nListener == kCurrentListener || nListener == std::numeric_limits<long long>::min())
        return MESSAGE::kDefaultKey;
    return nListener;
}

// Both ends count as levels. Callers test the wide integer before narrowing it to int, since
// 4294967346 could otherwise arrive as 50. A number outside the range is dropped without a logged
// line.
bool IsLevel(long long nPercent) { return nPercent >= 0 && nPercent <= 100; }

// A path component that leads one folder up, as the engine reads it (it
// trims blanks and line ends from the whole name).
bool IsParentStep(std::string_view part)
{
    // Blanks are cut from this one component, so " .. " counts as a parent step while "..." and
    // "..a" do not.
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = part.find_first_not_of(kBlanks);
    // A component that is empty or all blanks is no step up, and it has no last character for the
    // trimming below to find.
    if (first == std::string_view::npos)
        return false;
    // For " ..\n" the first kept index is 1 and the last is 2, which gives a length of 2 and
    // leaves "..".
    part = part.substr(first, part.find_last_not_of(kBlanks) - first + 1);
    return part == "..";
}

// Splits the path at both kinds of slash and refuses it at the first parent step. Depth is not
// counted: "music/../fx.wav" is refused too, although it would end up inside.
bool LeadsOutOfGameData(std::string_view path)
{
    size_t pos = 0;
    // The "<=" lets the last component be looked at even when it is empty. For "a\.." the first
    // round sees "a" and moves pos to 2, and the second sees ".." and returns true. For "a/" the
    // second round starts at pos 2, equal to the size, sees an empty part, and pos 3 ends the
    // loop.
    while (pos <= path.size()) {
        size_t end = path.find_first_of("/\\", pos);
        // No further separator: the component runs to the end of the path.
        if (end == std::string_view::npos)
            end = path.size();
        if (IsParentStep(path.substr(pos, end - pos)))
            return true;
        pos = end + 1;
    }
    return false;
}

// A sound file named by a script, read as a path inside the game data (a
// leading separator or a drive name stays inside it). Refused with a logged
// line when a ".." would lead out of the game data, when it holds a NUL
// (the engine's strings would end there), and when it is empty where the
// call needs a file.
std::optional<StringA> SoundFileName(const bp::str& name, const char* pszFunction, bool bEmptyAllowed)
{
    PyObject* pName = name.ptr();
    const Py_ssize_t nLength = PyUnicode_GetLength(pName);
    // A negative length means Python has already set an error, which is passed on as it stands.
    if (nLength < 0)
        bp::throw_error_already_set();
    // The search runs on the Python string, because the converted name could no longer show what
    // followed the NUL. An index of 0 is a hit as well, hence ">= 0".
    if (nLength > 0 && PyUnicode_FindChar(pName, 0, 0, nLength, 1) >= 0) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: a sound file name holds a NUL character",
                               pszFunction);
        return std::nullopt;
    }
    StringA sName = bp::extract<StringA>(name);
    if (sName.IsEmpty()) {
        if (!bEmptyAllowed)
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: no sound file named", pszFunction);
        // An accepted empty name comes back as an optional that holds an empty string, a refused
        // one as nullopt. Callers that allow empty names must tell the two apart before they use
        // the value.
        return bEmptyAllowed ? std::optional<StringA>(sName) : std::nullopt;
    }
    if (LeadsOutOfGameData(sName.View())) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: the sound file '%s' lies outside the game data",
                               pszFunction, sName.c_str());
        return std::nullopt;
    }
    return sName;
}

// The file name doubles as the object's own name. The play functions call this straight after
// creation, so the sample is known by the time StartSound runs.
void NameSound(C3DSound& sound, const StringA& sName)
{
    sound.SetName(sName);
    sound.SetSampleName(sName);
}

// A matrix with no rotation or scale, only the translation.
float4x3 PlacedAt(const float3& vcPos)
{
    float4x3 m = float4x3::Identity();
    m.SetTranslation(vcPos);
    return m;
}

// Faded in from silence over fFadeIn (started by the fade when the sound is
// not playing), or started at once.
void StartSound(C3DSound& sound, bool bLooped, float fFadeIn)
{
    // Zero or a negative fade time means no fade, which is also what the default of 0 in the
    // registrations selects.
    if (fFadeIn > 0.0f)
        sound.FadeIn(fFadeIn, bLooped);
    else
        sound.Play(bLooped, -1.0f);
}

// The current profile's game options, or null with a logged line.
const CGameOptions* ProfileOptionsFor(const char* pszFunction, RefPtr<CProfile>& pProfile)
{
    // pProfile belongs to the caller and is filled here. It has to start out null, because a
    // missing manager leaves it untouched and the test below relies on that.
    if (CProfileManager::HasInstance())
        pProfile = CProfileManager::Instance()->GetCurrentProfile();
    if (!pProfile) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "%s: no profile is current", pszFunction);
        return nullptr;
    }
    // Points into the profile itself, so it is good only while the caller's pProfile holds its
    // reference. Callers therefore declare the RefPtr in the scope where they read the options.
    return &pProfile->GetData().userOptions;
}

// What sets apart the script functions that share Play3D or Play2D: the name used in logged lines,
// looping, and whether the sound counts as speech. Play2D does not read bSpeech.
struct PlayRequest {
    const char* pszFunction;
    bool bLooped;
    bool bSpeech;
};

// The script-facing functions. Short ones are thin wrappers that fill in a PlayRequest or forward
// to the engine; the longer bodies follow the struct.
struct SoundFunctions {
    static C3DSound* Play3D(const PlayRequest& request, const bp::str& name, const float3& vcPos,
                            CAbstract3DObject* pParent, float fNear, int32_t lVolume, float fPitch,
                            bool bExcludeUnderWater, float fFadeIn);
    static C3DSound* Play2D(const PlayRequest& request, const bp::str& name, int32_t lVolume, float fPitch,
                            float fFadeIn);

    // The pointer is dropped: a sound that plays once releases itself at its end, so the script
    // has nothing to look after.
    static void Play3DSound(const bp::str& name, const float3& vcPos, CAbstract3DObject* pParent, float fNear,
                            int32_t lVolume, float fPitch, bool bExclude, float fFadeIn)
    {
        Play3D({"play3DSound", false, false}, name, vcPos, pParent, fNear, lVolume, fPitch, bExclude, fFadeIn);
    }
    // A loop does not play out by itself, so the script gets the object to end it with, through
    // stopLoop or the object's own methods. A refused call gives None.
    static bp::object Play3DLoop(const bp::str& name, const float3& vcPos, CAbstract3DObject* pParent, float fNear,
                                 int32_t lVolume, float fPitch, bool bExclude, float fFadeIn)
    {
        return GetPythonWrapper(
            Play3D({"play3DLoop", true, false}, name, vcPos, pParent, fNear, lVolume, fPitch, bExclude, fFadeIn));
    }
    // Differs from play3DSound only in the voice category flag that bSpeech adds.
    static void Play3DSpeech(const bp::str& name, const float3& vcPos, CAbstract3DObject* pParent, float fNear,
                             int32_t lVolume, float fPitch, bool bExclude, float fFadeIn)
    {
        Play3D({"play3DSpeech", false, true}, name, vcPos, pParent, fNear, lVolume, fPitch, bExclude, fFadeIn);
    }
    static void Play3DSpeechLoop(const bp::str& name, const float3& vcPos, CAbstract3DObject* pParent, float fNear,
                                 int32_t lVolume, float fPitch, bool bExclude, float fFadeIn)
    {
        Play3D({"play3DSpeechLoop", true, true}, name, vcPos, pParent, fNear, lVolume, fPitch, bExclude, fFadeIn);
    }
    static void Play2DSound(const bp::str& name, int32_t lVolume, float fPitch, float fFadeIn)
    {
        Play2D({"play2DSound", false, false}, name, lVolume, fPitch, fFadeIn);
    }
    static bp::object Play2DLoop(const bp::str& name, int32_t lVolume, float fPitch, float fFadeIn)
    {
        return GetPythonWrapper(Play2D({"play2DLoop", true, false}, name, lVolume, fPitch, fFadeIn));
    }
    static bp::object Play3DVoice(const bp::str& name, CAbstract3DObject* pOwner, CAbstract3DObject* pSpeaker,
                                  float fNear);

    // Accepts None, so a script can pass on the result of a loop call that was refused. The sound
    // is released, not just stopped, so the script should not go on using it.
    static void StopLoop(C3DSound* pSound)
    {
        if (pSound)
            pSound->Release();
    }
    static bp::object CreateSound(const bp::str& name);
    static bp::object Create2DSpeechSound(const bp::str& name);

    // ---- music ----
    static void PlayMusic(const bp::str& name, bool bLooped, float fOffset)
    {
        // An empty name is passed on to the engine here, unlike in loadMusic. A refused name skips
        // the engine lookup, so one failed call logs one line.
        const std::optional<StringA> sName = SoundFileName(name, "playMusic", true);
        SoundEngine* pEngine = sName ? EngineFor("playMusic") : nullptr;
        if (pEngine)
            pEngine->PlayMusic(*sName, bLooped, fOffset);
    }
    // Only warms the sample cache: nothing plays and nothing else changes.
    static void LoadMusic(const bp::str& name)
    {
        const std::optional<StringA> sName = SoundFileName(name, "loadMusic", true);
        // An empty name ends the call quietly, without a look at the engine.
        SoundEngine* pEngine = sName && !sName->IsEmpty() ? EngineFor("loadMusic") : nullptr;
        if (pEngine)
            pEngine->Preload(*sName);
    }
    static bool IsMusicPlaying(const StringA& sName)
    {
        SoundEngine* pEngine = EngineFor("isMusicPlaying");
        // Also false when no engine runs.
        return pEngine && pEngine->IsMusicPlaying(sName);
    }
    static void StopMusic()
    {
        if (SoundEngine* pEngine = EngineFor("stopMusic"))
            pEngine->StopMusic();
    }
    static void SetMusicVolume(int32_t lVolume)
    {
        if (SoundEngine* pEngine = EngineFor("setMusicVolume"))
            pEngine->SetMusicVolume(lVolume);
    }
    static void DecreaseMusicVolume()
    {
        SoundEngine* pEngine = EngineFor("decreaseMusicVolume");
        // Declared outside the test because pOptions points into the profile it holds. The profile
        // is asked for only when an engine runs, so just the first missing thing is logged.
        RefPtr<CProfile> pProfile;
        const CGameOptions* pOptions = pEngine ? ProfileOptionsFor("decreaseMusicVolume", pProfile) : nullptr;
        // The voice level comes from the player's options: with voices turned down to 0 the music
        // keeps its level.
        if (pOptions && pOptions->fVoiceVolume > kAudibleVoiceLevel)
            pEngine->DuckMusic();
    }
    static void SetMusicPitch(float fPitch)
    {
        RequirePitch(fPitch, "setMusicPitch");
        if (SoundEngine* pEngine = EngineFor("setMusicPitch"))
            pEngine->SetMusicPitch(fPitch);
    }

    // ---- channels ----
    static void SetEffectsVolume(long long nPercent)
    {
        // The engine is looked up before the level is tested, so its absence is logged even for a
        // number that would be ignored.
        SoundEngine* pEngine = EngineFor("setEffectsVolume");
        if (pEngine && IsLevel(nPercent))
            pEngine->SetEffectsVolume(static_cast<int>(nPercent));
    }
    // Shared by the two functions below, which differ in target share, duration and whether the
    // voice level matters.
    static void FadeEffects(const char* pszFunction, float fFactor, float fSeconds, bool bOnlyWhileVoiceHeard);
    static void DecreaseEffectsVolume()
    {
        FadeEffects("decreaseEffectsVolume", kDecreasedEffectsFactor, kDecreaseSeconds, true);
    }
    static void ReturnEffectsVolume()
    {
        // Passes false so that the effects can come back even if the player has turned the voices
        // down since they were lowered.
        FadeEffects("returnEffectsVolume", kReturnedEffectsFactor, kReturnSeconds, false);
    }
    static void Set2DSoundsVolume(long long nPercent)
    {
        SoundEngine* pEngine = EngineFor("set2DSoundsVolume");
        if (pEngine && IsLevel(nPercent))
            pEngine->Set2DVoicesVolume(static_cast<int>(nPercent));
    }
    static void Set2DSoundsPitch(float fPitch)
    {
        RequirePitch(fPitch, "set2DSoundsPitch");
        if (SoundEngine* pEngine = EngineFor("set2DSoundsPitch"))
            pEngine->Set2DVoicesPitch(fPitch);
    }
    static void Set3DSoundsVolume(long long nPercent, long long nListener)
    {
        SoundEngine* pEngine = EngineFor("set3DSoundsVolume");
        // The level applies to one listener's sounds; without a listener argument ListenerKey
        // picks the default key.
        if (pEngine && IsLevel(nPercent))
            pEngine->Set3DVoicesVolume(static_cast<int>(nPercent), ListenerKey(nListener));
    }
    static void Set3DSoundsPitch(float fPitch, long long nListener)
    {
        RequirePitch(fPitch, "set3DSoundsPitch");
        if (SoundEngine* pEngine = EngineFor("set3DSoundsPitch"))
            pEngine->Set3DVoicesPitch(fPitch, ListenerKey(nListener));
    }
    // Speech has one level for every listener.
    static void SetSpeechVolume(long long nPercent, long long)
    {
        // The second argument is accepted and ignored, so scripts can call this the same way as
        // the other per-listener functions.
        SoundEngine* pEngine = EngineFor("setSpeechVolume");
        if (pEngine && IsLevel(nPercent))
            pEngine->SetVoiceVolume(static_cast<int>(nPercent));
    }
    static void SetSpeechPitch(float fPitch, long long nListener)
    {
        RequirePitch(fPitch, "setSpeechPitch");
        // The pitch of speech is kept per listener, unlike its level.
        if (SoundEngine* pEngine = EngineFor("setSpeechPitch"))
            pEngine->SetSpeechPitch(fPitch, ListenerKey(nListener));
    }
    static long long RegisterListener(long long nListener)
    {
        SoundEngine* pEngine = EngineFor("registerListener");
        // -1 tells the script that no engine runs and no slot was made.
        return pEngine ? pEngine->RegisterListenerSlot(ListenerKey(nListener)) : -1;
    }
    static void RemoveListener(long long nId, long long nListener)
    {
        // The order turns round here: scripts give the id first and may leave out the listener,
        // while the engine takes the listener's key first.
        if (SoundEngine* pEngine = EngineFor("removeListener"))
            pEngine->RemoveListenerSlot(ListenerKey(nListener), nId);
    }
    static void SetDopplerFactor(float fFactor)
    {
        if (SoundEngine* pEngine = EngineFor("setDopplerFactor"))
            pEngine->SetDopplerFactor(fFactor);
    }
    static void EnableSound(bool bOn)
    {
        if (SoundEngine* pEngine = EngineFor("enableSound"))
            pEngine->EnableSound(bOn);
    }
    static void Preload(const bp::str& name)
    {
        // The same steps as loadMusic; only the name in the logged lines differs.
        const std::optional<StringA> sName = SoundFileName(name, "preload", true);
        SoundEngine* pEngine = sName && !sName->IsEmpty() ? EngineFor("preload") : nullptr;
        if (pEngine)
            pEngine->Preload(*sName);
    }
    static void PlayMenuButtonSample(SoundEngineDetails::SOUND_SAMPLE sample)
    {
        if (SoundEngine* pEngine = EngineFor("playMenuButtonSample"))
            pEngine->PlayInterfaceSound(sample);
    }
};

// Makes, attaches, sets up and starts a sound placed in the scene. Returns null when the name is
// refused or there is neither a parent nor a current root; nothing has been created at that point.
C3DSound* SoundFunctions::Play3D(const PlayRequest& request, const bp::str& name, const float3& vcPos,
                                 CAbstract3DObject* pParent, float fNear, int32_t lVolume, float fPitch,
                                 bool bExcludeUnderWater, float fFadeIn)
{
    RequireFiniteArgument(vcPos, "pos");
    RequireFiniteArgument(fNear, "nearDistance");
    RequireFiniteArgument(fFadeIn, "fadeIn");
    RequirePitch(fPitch, request.pszFunction);
    const std::optional<StringA> sName = SoundFileName(name, request.pszFunction, false);
    if (!sName)
        return nullptr;
    // Without a parent the sound hangs from the current scene root. The position is always local
    // to whatever it hangs from: with a parent and pos (0, 2, 0) it stays 2 units along the
    // parent's Y axis as the parent moves.
    if (!pParent)
        pParent = CurrentRootFor(request.pszFunction);
    if (!pParent)
        return nullptr;
    // False asks for a placed sound; Play2D passes true.
    C3DSound* pSound = C3DSound::CreateSound(false);
    NameSound(*pSound, *sName);
    pSound->SetLocalMatrix(PlacedAt(vcPos));
    // From here the sound belongs to the scene. The remaining settings come before StartSound, so
    // it is first heard with its final distance, volume, pitch and flags.
    pParent->AttachChild(pSound);
    pSound->SetNearDistance(fNear);
    pSound->SetVolume(lVolume);
    pSound->SetPitch(fPitch);
    // play3DSpeech with its default arguments ends up with ReleaseWhenFinished, VoiceCategory and
    // NotUnderWater.
    uint32_t dwFlags = kScriptSoundFlags;
    if (request.bSpeech)
        dwFlags |= C3DSound::VoiceCategory;
    if (bExcludeUnderWater)
        dwFlags |= C3DSound::NotUnderWater;
    pSound->SetFlags(dwFlags);
    StartSound(*pSound, request.bLooped, fFadeIn);
    return pSound;
}

// The counterpart of Play3D for sounds without a place. It always hangs from the scene root, so it
// needs a current root even though its position plays no part.
C3DSound* SoundFunctions::Play2D(const PlayRequest& request, const bp::str& name, int32_t lVolume, float fPitch,
                                 float fFadeIn)
{
    RequireFiniteArgument(fFadeIn, "fadeIn");
    RequirePitch(fPitch, request.pszFunction);
    const std::optional<StringA> sName = SoundFileName(name, request.pszFunction, false);
    if (!sName)
        return nullptr;
    CRootObject* pRoot = CurrentRootFor(request.pszFunction);
    if (!pRoot)
        return nullptr;
    C3DSound* pSound = C3DSound::CreateSound(true);
    NameSound(*pSound, *sName);
    // The sound is head-relative, so the identity matrix puts it at the listener.
    pSound->SetLocalMatrix(float4x3::Identity());
    pRoot->AttachChild(pSound);
    // The engine's 2D overrides, once set, cap the volume and set the pitch.
    if (const SoundEngine* pEngine = SoundEngine::Instance()) {
        // The volume is capped, not replaced: with an override of -600, a script's 0 becomes -600
        // while -1000 stays. The pitch below is replaced outright, so an override of 1.5 wins over
        // a script's 0.8.
        if (pEngine->Get2DVolumeOverride() != SoundEngine::kNoMillibels)
            lVolume = std::min(lVolume, pEngine->Get2DVolumeOverride());
        if (pEngine->Get2DPitchOverride() != SoundEngine::kNoPitch)
            fPitch = pEngine->Get2DPitchOverride();
    }
    pSound->SetVolume(lVolume);
    pSound->SetPitch(fPitch);
    pSound->SetNearDistance(kFlatNearDistance);
    // Fixed flags: the under-water test and the voice category that Play3D can add are not offered
    // here.
    pSound->SetFlags(kFlatSoundFlags);
    StartSound(*pSound, request.bLooped, fFadeIn);
    return pSound;
}

// Leaves creation to the engine, which applies the tests in kVoiceFlags and may refuse the sound.
// Returns None when the name, the engine or the speaker is missing.
bp::object SoundFunctions::Play3DVoice(const bp::str& name, CAbstract3DObject* pOwner, CAbstract3DObject* pSpeaker,
                                       float fNear)
{
    const std::optional<StringA> sName = SoundFileName(name, "play3DVoice", false);
    SoundEngine* pEngine = sName ? EngineFor("play3DVoice") : nullptr;
    if (!pEngine)
        return bp::object();
    // Only the speaker is required, since the position is read from it. The owner is handed to the
    // engine as it is, null included.
    if (!pSpeaker) {
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "play3DVoice: no speaker for '%s'",
                               sName->c_str());
        return bp::object();
    }
    SoundPlayParams params;
    // The position is read once, at the time of the call, from the speaker's local matrix. A
    // speaker at (10, 2, 5) gives (10, 2.5, 5).
    params.Set(pSpeaker->GetLocalMatrix().Translation() + float3{0.0f, kVoiceMouthHeight, 0.0f}, fNear, 0.0f);
    return GetPythonWrapper(pEngine->PlaySound3D(pOwner, params, *sName, kVoiceFlags, 0.0f));
}

// Makes a sound without starting or attaching it. An empty name is allowed, and neither an engine
// nor a scene root is asked for. Unlike the play functions it sets no flags, so the request to
// release when finished is not made here.
bp::object SoundFunctions::CreateSound(const bp::str& name)
{
    const std::optional<StringA> sName = SoundFileName(name, "createSound", true);
    if (!sName)
        return bp::object();
    C3DSound* pSound = C3DSound::CreateSound(false);
    NameSound(*pSound, *sName);
    // It belongs to nothing until the script attaches it: the mission
    // releases it at its end if the script does not.
    if (!TrackScriptObject(pSound))
        Logger::Instance().Log(Logger::Warning, kLogSource, __LINE__,
                               "createSound: no mission keeps '%s'; the script must release it", sName->c_str());
    return GetPythonWrapper(pSound);
}

bp::object SoundFunctions::Create2DSpeechSound(const bp::str& name)
{
    const std::optional<StringA> sName = SoundFileName(name, "create2DSpeechSound", true);
    // Each step runs only if the one before it succeeded, so the single test of pRoot below also
    // covers the name and the engine.
    SoundEngine* pEngine = sName ? EngineFor("create2DSpeechSound") : nullptr;
    CRootObject* pRoot = pEngine ? CurrentRootFor("create2DSpeechSound") : nullptr;
    if (!pRoot)
        return bp::object();
    // Created only once a root is known, so the new object is sure to be attached two lines
    // further on.
    CSpeechSound* pSpeech = pEngine->CreateSpeechSound();
    NameSound(*pSpeech, *sName);
    pRoot->AttachChild(pSpeech);
    return GetPythonWrapper(pSpeech);
}

void SoundFunctions::FadeEffects(const char* pszFunction, float fFactor, float fSeconds, bool bOnlyWhileVoiceHeard)
{
    SoundEngine* pEngine = EngineFor(pszFunction);
    RefPtr<CProfile> pProfile;
    const CGameOptions* pOptions = pEngine ? ProfileOptionsFor(pszFunction, pProfile) : nullptr;
    // Written as a negated ">" so that a level that is not a number counts as not heard.
    if (!pOptions || (bOnlyWhileVoiceHeard && !(pOptions->fVoiceVolume > kAudibleVoiceLevel)))
        return;
    // A level the profile cannot hold (outside 0..1) leaves the fade that runs.
    const float fTarget = pOptions->fEffectsVolume * fFactor;
    // The range is tested on the float because converting a value that does not fit an int is
    // undefined; NaN fails the test too. The bounds are those that truncate to 0..100, so -0.5
    // passes as 0 and 100.9 as 100. With an effects level of 0.5, the decrease aims at 0.5 * 50 =
    // 25 and the return at 0.5 * 100 = 50.
    if (!(fTarget > -1.0f && fTarget < 101.0f))
        return;
    const int nTarget = static_cast<int>(fTarget);
    if (nTarget < 0 || nTarget > 100)
        return;
    // The fade is handed over to the engine and nothing here deletes it. It starts from the
    // current frame's real time and keeps a reference to the engine's settings through *pEngine.
    pEngine->InstallFadeEffect(new EngineFadeEffect(*pEngine, nTarget, CurrentFrame().fRealTime, fSeconds));
}

// "SoundObject"'s members that are more than the engine call.
struct SoundObjectFunctions {
    // Any stop waiting is cancelled and a playing sound starts again.
    static void Play(C3DSound& s, bool bLooped, float fFadeIn)
    {
        // StartSound's fade starts a sound only when it is not playing, so without this stop a
        // playing sound would carry on instead of beginning again.
        s.Stop(-1.0f);
        StartSound(s, bLooped, fFadeIn);
    }
    static void Stop(C3DSound& s, float fTime) { s.Stop(fTime); }
    static float Duration(const C3DSound& s) { return s.GetDuration(); }
    static bool IsPlaying(const C3DSound& s) { return s.IsPlaying(); }
    static void SetNearDistance(C3DSound& s, float fDistance)
    {
        RequireFiniteArgument(fDistance, "distance");
        s.SetNearDistance(fDistance);
    }
    static void SetVolume(C3DSound& s, int32_t lVolume) { s.SetVolume(lVolume); }
    static void SetPitch(C3DSound& s, float fPitch)
    {
        // The same limits as for the play functions, so a script cannot get round them after
        // creation.
        soundmodule::RequirePitch(fPitch, "setPitch");
        s.SetPitch(fPitch);
    }
    // This and the next two add to the flags already set, and "SoundObject" has no member that
    // takes a flag away again.
    static void SetHeadMode(C3DSound& s) { s.AddFlags(C3DSound::HeadRelative); }
    static void ExcludeUnderWater(C3DSound& s) { s.AddFlags(C3DSound::NotUnderWater); }
    static void ExcludeAboveWater(C3DSound& s) { s.AddFlags(C3DSound::NotAboveWater); }
    // Replaces the whole local matrix, so any rotation or scale the sound had is lost along with
    // the old position.
    static void SetLocalPosition(C3DSound& s, const float3& vcPos) { s.SetLocalMatrix(PlacedAt(vcPos)); }
    static void AttachTo(C3DSound& s, CAbstract3DObject* pParent)
    {
        // None is ignored: the sound stays attached where it was.
        if (pParent)
            pParent->AttachChild(&s);
    }
    static void Release(C3DSound& s) { s.Release(); }
};

// The order matters: a class can name its bases only once they are registered, so "SoundObject"
// comes before "SpeechSound", and CAbstract3DObject must have been registered before this runs.
// Neither class has a constructor for scripts; objects come from the module's functions.
void RegisterSoundClasses()
{
    using S = SoundObjectFunctions;
    bp::class_<C3DSound, PythonPtr<C3DSound>, bp::bases<CAbstract3DObject>, boost::noncopyable>("SoundObject",
                                                                                              bp::no_init)
        .def("play", &S::Play, (bp::arg("looped") = false, bp::arg("fadeIn") = 0.0f))
        .def("stop", &S::Stop)
        .def("getDuration", &S::Duration)
        .def("isPlaying", &S::IsPlaying)
        .def("setNearDistance", &S::SetNearDistance)
        .def("setVolume", &S::SetVolume)
        .def("setPitch", &S::SetPitch)
        .def("setHeadMode", &S::SetHeadMode)
        .def("excludeUnderWater", &S::ExcludeUnderWater)
        .def("excludeAboveWater", &S::ExcludeAboveWater)
        .def("setLocalPosition", &S::SetLocalPosition)
        .def("attachTo", &S::AttachTo)
        .def("release", &S::Release);
    // Adds no members of its own; scripts use those inherited from "SoundObject".
    bp::class_<CSpeechSound, PythonPtr<CSpeechSound>, bp::bases<C3DSound>, boost::noncopyable>("SpeechSound",
                                                                                              bp::no_init);
}

// Gives scripts the enumeration that playMenuButtonSample takes. A sample added to the engine's
// enumeration stays unknown to scripts until it is named here too.
void RegisterSoundSample()
{
    using namespace SoundEngineDetails;
    const bp::object samples = bp::enum_<SOUND_SAMPLE>("SoundSample")
                                   .value("None", SampleNone)
                                   .value("ClickDown", ClickDown)
                                   .value("ClickUp", ClickUp)
                                   .value("Sample11", Sample11)
                                   .value("Sample10", Sample10)
                                   .value("Sample09", Sample09)
                                   .value("Sample08", Sample08)
                                   .value("Sample07", Sample07)
                                   .value("Sample06", Sample06)
                                   .value("Sample05", Sample05)
                                   .value("Sample04", Sample04)
                                   .value("Sample03", Sample03)
                                   .value("Sample02", Sample02)
                                   .value("Sample01", Sample01);
    GuardScriptEnum(samples);
}

void RegisterPlayFunctions()
{
    using F = SoundFunctions;
    // Positional as scripts pass them; every argument after the first ones
    // has its default.
    const auto play3D = (bp::arg("name"), bp::arg("pos"), bp::arg("parent") = bp::object(),
                         bp::arg("nearDistance") = 20.0f, bp::arg("volume") = 0, bp::arg("pitch") = 1.0f,
                         bp::arg("excludeUnderWater") = true, bp::arg("fadeIn") = 0.0f);
    // Keywords are matched to parameters by position, so the list must keep the order and number
    // of the C++ parameters in all four functions. play3DSound(name, pos) means no parent and so
    // the scene root, near distance 20, volume 0, pitch 1, silent under water and no fade.
    bp::def("play3DSound", &F::Play3DSound, play3D);
    bp::def("play3DLoop", &F::Play3DLoop, play3D);
    bp::def("play3DSpeech", &F::Play3DSpeech, play3D);
    bp::def("play3DSpeechLoop", &F::Play3DSpeechLoop, play3D);
    const auto play2D =
        (bp::arg("name"), bp::arg("volume") = 0, bp::arg("pitch") = 1.0f, bp::arg("fadeIn") = 0.0f);
    bp::def("play2DSound", &F::Play2DSound, play2D);
    bp::def("play2DLoop", &F::Play2DLoop, play2D);
    // These four have no keyword list, so scripts must pass each argument, by position.
    bp::def("play3DVoice", &F::Play3DVoice);
    bp::def("stopLoop", &F::StopLoop);
    bp::def("createSound", &F::CreateSound);
    bp::def("create2DSpeechSound", &F::Create2DSpeechSound);
}

void RegisterMusicAndChannels()
{
    using F = SoundFunctions;
    // One keyword shared by the listener functions below. Left out, it arrives as the 32-bit
    // minimum, which ListenerKey turns into the default key.
    const auto listener = bp::arg("listener") = kCurrentListener;
    bp::def("playMusic", &F::PlayMusic, (bp::arg("name"), bp::arg("looped") = false, bp::arg("offset") = 0.0f));
    bp::def("loadMusic", &F::LoadMusic);
    bp::def("isMusicPlaying", &F::IsMusicPlaying);
    bp::def("stopMusic", &F::StopMusic);
    bp::def("setMusicVolume", &F::SetMusicVolume);
    bp::def("decreaseMusicVolume", &F::DecreaseMusicVolume);
    bp::def("setMusicPitch", &F::SetMusicPitch);
    bp::def("setEffectsVolume", &F::SetEffectsVolume);
    bp::def("decreaseEffectsVolume", &F::DecreaseEffectsVolume);
    bp::def("returnEffectsVolume", &F::ReturnEffectsVolume);
    bp::def("set2DSoundsVolume", &F::Set2DSoundsVolume);
    bp::def("set2DSoundsPitch", &F::Set2DSoundsPitch);
    bp::def("set3DSoundsVolume", &F::Set3DSoundsVolume, (bp::arg("percent"), listener));
    bp::def("set3DSoundsPitch", &F::Set3DSoundsPitch, (bp::arg("pitch"), listener));
    // The listener is listed for the sake of a uniform call; SetSpeechVolume does not use it.
    bp::def("setSpeechVolume", &F::SetSpeechVolume, (bp::arg("percent"), listener));
    bp::def("setSpeechPitch", &F::SetSpeechPitch, (bp::arg("pitch"), listener));
    bp::def("registerListener", &F::RegisterListener, (listener));
    // The id has no default; only the listener may be left out.
    bp::def("removeListener", &F::RemoveListener, (bp::arg("id"), listener));
    bp::def("setDopplerFactor", &F::SetDopplerFactor);
    bp::def("enableSound", &F::EnableSound);
    bp::def("preload", &F::Preload);
    bp::def("playMenuButtonSample", &F::PlayMenuButtonSample);
}

} // namespace soundmodule

// Boost.Python registers into the scope current at the time of the call, so this must run while
// the sound module is that scope.
void RegisterSoundModule()
{
    soundmodule::RegisterSoundClasses();
    soundmodule::RegisterSoundSample();
    soundmodule::RegisterPlayFunctions();
    soundmodule::RegisterMusicAndChannels();
}
