// "_sound" over a sound engine without a device: the channels' percentages,
// the sounds the play functions make and where they hang, the restart and
// release of sound objects, voices within reach, listeners, music, the
// effects fades on the frame's real time, refused file names and the calls
// made without a scene root or an engine.
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "core/FileSystem.h"
#include "script/EnvironmentModule.h"
#include "script/PythonWrapperMap.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "soundscene/CSpeechSound.h"
#include "world/CRootObject.h"

#include "PythonTestSupport.h"
#include "SoundToneSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace bp = boost::python;
using scripttest::RunIn;

// Stands in for the game's camera: the eye stays at (0, 1, 0) whatever origin is set, and a test
// switches the water on or off through the public flag.
class UnderWaterCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return {0.0f, 1.0f, 0.0f}; }
    bool IsUnderWater() const override { return bUnderWater; }
    bool bUnderWater = false;
};

class SoundModuleTest : public ::testing::Test {
protected:
    // Brings the global state the sounds depend on to a known point: the program folder, the
    // current frame and the engine's device flag. The old folder and frame are saved before they
    // are changed, because TearDown puts them back for the next test.
    void SetUp() override
    {
        scripttest::StartPython();
        // Half a second of tone for every name the tests play.
        m_savedFolder = ProgramFolder;
        // Names are looked up below this folder, so it must end with a slash, and the waves have
        // to be written to its gamedata subfolder.
        ProgramFolder = (m_dir.str() + "/").c_str();
        const std::string wave = soundtone::ToneWave(440.0, 0.5);
        for (const char* pszName : {"a.wav", "b.wav", "c.wav", "v.wav"})
            m_dir.write(std::string("gamedata/") + pszName, wave);
        m_savedFrame = CurrentFrame();
        FrameValues& v = CurrentFrame();
        // The frame is shared by the whole process; unbinding it makes sure that a test has no
        // scene root until it calls MakeRoot.
        v.Unbind();
        // A fixed clock to start from: the fade test counts its times from 100 seconds.
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        // Lets the engine accept sounds as if a device were open, so nothing has to be audible and
        // no sound thread is needed.
        m_engine.SetDeviceReadyForTest(true);
        m_ns = scripttest::ScriptNamespace();
        RunIn(m_ns, "import _sound, _common\nfrom _common import float3\nfrom _sound import SoundSample\n");
    }
    void TearDown() override
    {
        // Script names go first, so no wrapper is left holding an object while the objects are
        // released. Then come the test's own objects, then the root.
        m_ns.attr("clear")();
        for (CAbstract3DObject* pObject : m_objects)
            pObject->Release();
        if (m_pRoot)
            m_pRoot->Release();
        // Emptied after the releases, so anything they put in the queue is taken as well, and
        // before the folder and frame are restored.
        m_engine.DrainQueue();
        CurrentFrame() = m_savedFrame;
        ProgramFolder = m_savedFolder;
    }
    // A running root, bound as the current one.
    CRootObject& MakeRoot()
    {
        // Meant to be called once per test: the pointer is the one TearDown releases, and a second
        // call would overwrite it.
        m_pRoot = new CRootObject();
        m_pRoot->UpdateScene();
        m_pRoot->Resume();
        return *m_pRoot;
    }
    // A plain object the test releases, known to scripts under the name.
    CAbstract3DObject& Object(const char* pszName, const float3& vcAt)
    {
        // The list remembers the object so TearDown can release it once, whether or not the test
        // attached it to a parent. The wrapper gives scripts the same object, not a copy.
        auto* pObject = new CAbstract3DObject();
        pObject->GetLocalMatrix().SetTranslation(vcAt);
        m_objects.push_back(pObject);
        m_ns[pszName] = GetPythonWrapper(pObject);
        return *pObject;
    }
    // New children are added at the end, so right after a play call this is the sound it made. The
    // result is null when there are no children or when the last one is no C3DSound. The test of n
    // also keeps n - 1 from wrapping around for an empty parent.
    C3DSound* LastChildSound(const CAbstract3DObject& parent) const
    {
        const uint32_t n = parent.GetChildCount();
        return n ? dynamic_cast<C3DSound*>(parent.GetChild(n - 1)) : nullptr;
    }
    void Run(const std::string& code) { RunIn(m_ns, code); }
    // The expression has to give a bool; anything else makes the extraction throw, which fails the
    // test.
    bool Eval(const std::string& expression) { return bp::extract<bool>(bp::eval(expression.c_str(), m_ns, m_ns)); }

    testsupport::TempDir m_dir;
    StringA m_savedFolder;
    SoundEngine m_engine;
    FrameValues m_savedFrame;
    bp::object m_ns;
    CRootObject* m_pRoot = nullptr;
    std::vector<CAbstract3DObject*> m_objects;
};

TEST_F(SoundModuleTest, ChannelPercentagesBecomeMillibelsAndOutOfRangeChangesNothing)
{
    EXPECT_EQ(m_engine.Get2DVolumeOverride(), SoundEngine::kNoMillibels);
    // The scale is not linear: half the percentage gives -1298 and not -5000. The ends are 0 for
    // full volume and -10000 for silence. Zero comes last, so the check after the loop starts from
    // -10000.
    const struct {
        int nPercent;
        int32_t lMillibels;
    } rows[] = {{100, 0}, {50, -1298}, {1, -4813}, {0, -10000}};
    for (const auto& row : rows) {
        m_ns["percent"] = row.nPercent;
        Run("_sound.set2DSoundsVolume(percent)\n");
        EXPECT_EQ(m_engine.Get2DVolumeOverride(), row.lMillibels) << row.nPercent;
    }
    // One past either end, then a number too large for a 32-bit int. None of them may raise or
    // change the value, so it still reads -10000.
    Run("_sound.set2DSoundsVolume(101)\n_sound.set2DSoundsVolume(-1)\n_sound.set2DSoundsVolume(2 ** 40)\n");
    EXPECT_EQ(m_engine.Get2DVolumeOverride(), -10000);

    // The second speech call names a listener as well, and its 70 percent still becomes the one
    // voice volume, replacing the 30.
    Run("_sound.setEffectsVolume(40)\n_sound.setSpeechVolume(30)\n_sound.setSpeechVolume(70, 5)\n");
    EXPECT_FLOAT_EQ(m_engine.GetEffectsVolume(), 0.4f);
    EXPECT_FLOAT_EQ(m_engine.GetVoiceVolume(), 0.7f) << "the listener is taken and left aside";
    // Besides the refused percentages, the two 3D calls make sure that volume leaves the effects
    // and voice levels alone, even with 50, which is in range.
    Run("_sound.setEffectsVolume(-1)\n_sound.setEffectsVolume(101)\n_sound.setSpeechVolume(-1)\n"
        "_sound.set3DSoundsVolume(-1)\n_sound.set3DSoundsVolume(50, 3)\n");
    EXPECT_FLOAT_EQ(m_engine.GetEffectsVolume(), 0.4f);
    EXPECT_FLOAT_EQ(m_engine.GetVoiceVolume(), 0.7f);
    Run("_sound.set2DSoundsPitch(1.25)\n");
    EXPECT_EQ(m_engine.Get2DPitchOverride(), 1.25f);
}

TEST_F(SoundModuleTest, ThreeDSoundsHangUnderTheRootOrTheirParentWithTheirFlags)
{
    CRootObject& root = MakeRoot();
    CAbstract3DObject& boat = Object("boat", float3{5.0f, 0.0f, 5.0f});
    root.AttachChild(&boat);
    // Each row gives a call and what it must leave behind. The flags can be read by comparing
    // rows: the speech forms add 0x80, and False as the last argument takes 0x8 away, so 0x89
    // becomes 0x81 and 0x9 becomes 0x1.
    const struct {
        const char* pszCall;
        bool bOnBoat;
        uint32_t dwFlags;
        bool bLooped;
        bool bReturned;
        float fNear, fPitch;
        int32_t lVolume;
    } rows[] = {
        // Only a name and a position: the defaults.
        {"_sound.play3DSound('a.wav', float3(1, 2, 3))", false, 0x9, false, false, 20.0f, 1.0f, 0},
        {"_sound.play3DLoop('a.wav', float3(1, 2, 3), boat, 5.0, -300, 0.5)", true, 0x9, true, true, 5.0f, 0.5f, -300},
        {"_sound.play3DSound('a.wav', float3(1, 2, 3), None, 7.0, 0, 1.0, False)", false, 0x1, false, false, 7.0f,
         1.0f, 0},
        {"_sound.play3DSpeech('a.wav', float3(1, 2, 3), boat)", true, 0x89, false, false, 20.0f, 1.0f, 0},
        {"_sound.play3DSpeechLoop('a.wav', float3(1, 2, 3), None, 20.0, -10, 2.0, False)", false, 0x81, true, false,
         20.0f, 2.0f, -10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszCall);
        Run(std::string("result = ") + row.pszCall + "\n");
        // A sound given no parent, or None, belongs under the scene root; one given the boat
        // belongs under the boat.
        CAbstract3DObject& parent = row.bOnBoat ? boat : static_cast<CAbstract3DObject&>(root);
        C3DSound* pSound = LastChildSound(parent);
        ASSERT_NE(pSound, nullptr);
        EXPECT_EQ(pSound->GetName(), StringA("a.wav"));
        EXPECT_EQ(pSound->GetSampleName(), StringA("a.wav"));
        // The position is local to the parent: on the boat, which stands at (5, 0, 5), the sound
        // still reads (1, 2, 3).
        EXPECT_EQ(pSound->GetLocalMatrix().Translation(), (float3{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(pSound->GetFlags(), row.dwFlags);
        EXPECT_EQ(pSound->GetNearDistance(), row.fNear);
        EXPECT_EQ(pSound->GetPitch(), row.fPitch);
        EXPECT_EQ(pSound->GetVolume(), row.lVolume);
        EXPECT_TRUE(pSound->IsPlaying()) << "started at once";
        EXPECT_EQ(pSound->GetEffectCount(), 0u);
        // A looped sound has a play length of zero, a sound played once a length above it.
        EXPECT_EQ(pSound->GetPlayLength() == 0.0f, row.bLooped);
        // Of these calls the play3DLoop row alone hands back an object, and it must wrap the very
        // sound found in the scene. The others return None, the speech loop included.
        if (row.bReturned)
            EXPECT_EQ(bp::extract<C3DSound*>(m_ns["result"])(), pSound) << "its one script object";
        else
            EXPECT_TRUE(Eval("result is None"));
    }
}

TEST_F(SoundModuleTest, AFadeInStartsTheSoundFromSilenceAtItsFirstUpdate)
{
    CRootObject& root = MakeRoot();
    // The last argument of each call is the fade length: 2 seconds for the loop, half a second for
    // the flat sound. The calls make the root's children 0 and 1, which is how the loop below
    // finds them.
    Run("loop = _sound.play3DLoop('a.wav', float3(0, 0, 0), None, 20.0, -200, 1.0, True, 2.0)\n"
        "_sound.play2DSound('b.wav', -100, 1.0, 0.5)\n");
    for (const auto& [index, bLooped, fLength, fVolume] :
         {std::tuple{0u, true, 2.0f, -200.0f}, std::tuple{1u, false, 0.5f, -100.0f}}) {
        auto* pSound = dynamic_cast<C3DSound*>(root.GetChild(index));
        ASSERT_NE(pSound, nullptr);
        // No sound may be heard at full volume before the fade begins, so starting it is left to
        // the effect. The flag checked below says whether the fade starts it looped or once.
        EXPECT_FALSE(pSound->IsPlaying()) << "the fade starts it";
        ASSERT_EQ(pSound->GetEffectCount(), 1u);
        const auto* pFade = dynamic_cast<const C3DSound::FADE_EFFECT*>(pSound->GetEffect(0));
        ASSERT_NE(pFade, nullptr);
        const uint32_t dwStart = bLooped ? C3DSound::FADE_EFFECT::PlayLooped : C3DSound::FADE_EFFECT::PlayOnce;
        EXPECT_EQ(pFade->m_dwFlags, C3DSound::FADE_EFFECT::Volume | dwStart);
        // The fade runs from the silent end of the scale up to the volume the call asked for, not
        // up to zero.
        EXPECT_EQ(pFade->m_fStartValue, -10000.0f);
        EXPECT_EQ(pFade->m_fEndValue, fVolume);
        // The start depends on when the sound was made, so the test compares the length of the
        // fade and not its absolute times.
        EXPECT_FLOAT_EQ(pFade->m_fEndTime - pFade->m_fStartTime, fLength);
    }
}

TEST_F(SoundModuleTest, FlatSoundsTakeTheEnginesOverridesOnceSet)
{
    CRootObject& root = MakeRoot();
    // Looks up the newest sound at each use, so the same helper follows the calls as they are
    // made. It cannot end the test itself, since an ASSERT does not work in a function that
    // returns a value.
    const auto played = [&] {
        C3DSound* pSound = LastChildSound(root);
        EXPECT_NE(pSound, nullptr);
        return pSound;
    };
    Run("_sound.play2DSound('c.wav', -500)\n");
    EXPECT_EQ(played()->GetVolume(), -500) << "no override yet";
    EXPECT_EQ(played()->GetFlags(), 0x105u);
    EXPECT_EQ(played()->GetNearDistance(), 1.0f);
    EXPECT_TRUE(played()->IsGlobalVoice());
    EXPECT_EQ(played()->GetPitch(), 1.0f);
    // The override and the argument are compared and the quieter one wins: -1298 against -500
    // gives -1298, and with -2000 in the next call the argument stays.
    Run("_sound.set2DSoundsVolume(50)\n_sound.play2DSound('c.wav', -500)\n");
    EXPECT_EQ(played()->GetVolume(), -1298) << "the smaller of the two";
    Run("_sound.play2DSound('c.wav', -2000, 0.5)\n");
    EXPECT_EQ(played()->GetVolume(), -2000);
    EXPECT_EQ(played()->GetPitch(), 0.5f);
    // Pitch follows a different rule from volume: once set, the override replaces the argument
    // whether it is larger or smaller, so 0.5 turns into 1.5.
    Run("_sound.set2DSoundsPitch(1.5)\nloop = _sound.play2DLoop('c.wav', 0, 0.5)\n");
    EXPECT_EQ(played()->GetPitch(), 1.5f) << "the override wins over the argument";
    EXPECT_EQ(played()->GetPlayLength(), 0.0f);
    EXPECT_TRUE(Eval("type(loop).__name__ == 'SoundObject'"));
}

TEST_F(SoundModuleTest, PitchesAndDistancesThatMeanNothingAreRefused)
{
    CRootObject& root = MakeRoot();
    // Sets known values first, 1.5 for the override and 0.75 for the loop, so the checks after the
    // table can show that the refused calls changed neither.
    Run("_sound.set2DSoundsPitch(1.5)\nloop = _sound.play3DLoop('a.wav', float3(0, 0, 0))\nloop.setPitch(0.75)\n"
        "nan = float('nan')\ninf = float('inf')\n");
    C3DSound* pLoop = LastChildSound(root);
    ASSERT_NE(pLoop, nullptr);
    // Counted with the loop already in place; a refused play call that still made a sound would
    // raise the number.
    const uint32_t nSounds = root.GetChildCount();
    // Each raises ValueError with a log line naming the call or the argument,
    // and changes nothing: no sound is made, no pitch is set.
    const struct {
        const char* pszCall;
        const char* pszSaid;
    } cases[] = {
        {"_sound.setMusicPitch(nan)", "setMusicPitch: argument 'pitch' = nan"},
        {"_sound.set2DSoundsPitch(nan)", "set2DSoundsPitch: argument 'pitch' = nan"},
        {"_sound.set2DSoundsPitch(-1)", "set2DSoundsPitch: argument 'pitch' = -1"},
        {"_sound.set3DSoundsPitch(inf)", "set3DSoundsPitch: argument 'pitch' = inf"},
        {"_sound.setSpeechPitch(1e30)", "setSpeechPitch: argument 'pitch' = 1e+30"},
        {"_sound.play3DSound('a.wav', float3(0, 0, 0), None, 20.0, 0, nan)", "play3DSound: argument 'pitch'"},
        {"_sound.play3DLoop('a.wav', float3(0, 0, 0), None, nan)", "argument 'nearDistance' = nan"},
        {"_sound.play3DSpeech('a.wav', float3(0, 0, 0), None, 20.0, 0, 1.0, False, nan)", "argument 'fadeIn'"},
        {"_sound.play2DSound('c.wav', 0, nan)", "play2DSound: argument 'pitch' = nan"},
        {"_sound.play2DLoop('c.wav', 0, 1.0, inf)", "argument 'fadeIn' = inf"},
        {"loop.setPitch(nan)", "setPitch: argument 'pitch' = nan"},
        {"loop.setNearDistance(nan)", "argument 'distance' = nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCall);
        // A fresh log for each call, so a line written by an earlier row cannot satisfy this one.
        scripttest::LevelLog log;
        Run(std::string("assert raises(ValueError, lambda: ") + c.pszCall + ")\n");
        EXPECT_EQ(log.LevelOf(c.pszSaid), 4) << c.pszSaid;
    }
    EXPECT_EQ(root.GetChildCount(), nSounds);
    EXPECT_EQ(m_engine.Get2DPitchOverride(), 1.5f);
    EXPECT_EQ(pLoop->GetPitch(), 0.75f);
    // The ends of the range are taken: 0 plays a sample at its own rate.
    Run("_sound.set2DSoundsPitch(0)\nloop.setPitch(100)\n");
    // Zero must be stored as a real override and not be taken for "none set"; 100 on the loop is
    // the other end that is accepted.
    EXPECT_EQ(m_engine.Get2DPitchOverride(), 0.0f);
    EXPECT_EQ(pLoop->GetPitch(), 100.0f);
}

TEST_F(SoundModuleTest, SoundObjectsRestartStopAndRelease)
{
    CRootObject& root = MakeRoot();
    // This object is not attached to the root, so a sound moved to it leaves the root's children
    // altogether.
    CAbstract3DObject& mast = Object("mast", float3{0.0f, 10.0f, 0.0f});
    Run("loop = _sound.play3DLoop('a.wav', float3(0, 0, 0))\n");
    C3DSound* pLoop = LastChildSound(root);
    ASSERT_NE(pLoop, nullptr);
    // A stop ahead of its clock waits; playing again cancels it.
    Run("loop.stop(500.0)\n");
    // The stop time lies ahead, so it is stored while the sound goes on playing. Playing again
    // resets it to -1, which stands for no stop waiting.
    EXPECT_EQ(pLoop->GetStopTime(), 500.0f);
    EXPECT_TRUE(pLoop->IsPlaying());
    Run("loop.play()\nassert loop.isPlaying()\n");
    EXPECT_EQ(pLoop->GetStopTime(), -1.0f);
    EXPECT_EQ(pLoop->GetPlayLength(), pLoop->GetDuration()) << "played once by default";
    // Playing with True loops the sound, and a stop at -1 takes effect at once instead of being
    // kept for later.
    Run("loop.play(True)\nloop.stop(-1.0)\nassert not loop.isPlaying()\n");
    // The second argument of play is a fade length, which shows up as one effect on the sound.
    Run("loop.play(True, 3.0)\n");
    EXPECT_EQ(pLoop->GetEffectCount(), 1u) << "faded in";
    Run("loop.setNearDistance(3.5)\nloop.setVolume(-700)\nloop.setPitch(0.75)\nloop.setHeadMode()\n"
        "loop.excludeUnderWater()\nloop.excludeAboveWater()\nloop.setLocalPosition(float3(4, 5, 6))\n"
        "loop.attachTo(mast)\n");
    EXPECT_EQ(pLoop->GetNearDistance(), 3.5f);
    EXPECT_EQ(pLoop->GetVolume(), -700);
    EXPECT_EQ(pLoop->GetPitch(), 0.75f);
    // The loop starts with 0x9, and the calls add 0x4 and 0x10, which makes 0x1D. Three mode calls
    // add just two bits, so one of them leaves no bit of its own here.
    EXPECT_EQ(pLoop->GetFlags(), 0x9u | 0x4u | 0x10u);
    // The local position was set before attachTo and is kept as it was, now counted from the mast.
    EXPECT_EQ(pLoop->GetLocalMatrix().Translation(), (float3{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(pLoop->GetParent(), &mast);
    EXPECT_EQ(root.GetChildCount(), 0u) << "it left its old parent";
    // Released through the module: gone, and its script object says so.
    Run("_sound.stopLoop(None)\n_sound.stopLoop(loop)\nassert not loop\n"
        "assert raises(TypeError, lambda: _sound.stopLoop(3))\n");
    EXPECT_EQ(mast.GetChildCount(), 0u);
    // The sound's own release has the same effect as stopLoop: the object leaves the scene and its
    // script name turns false.
    Run("other = _sound.play2DLoop('c.wav')\nother.release()\nassert not other\n");
    EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST_F(SoundModuleTest, MadeSoundsBelongToTheMissionOrTheRootUntilAttached)
{
    CRootObject& root = MakeRoot();
    std::vector<CAbstract3DObject*> tracked;
    // The tracker callback captures nothing, so it reaches the local list through this static
    // pointer, which is set again on each run of the test.
    static std::vector<CAbstract3DObject*>* s_pTracked = nullptr;
    s_pTracked = &tracked;
    SetScriptObjectTracker([](CAbstract3DObject* pObject) {
        s_pTracked->push_back(pObject);
        return true;
    });
    // Neither d.wav nor e.wav was written by SetUp, so making a sound does not depend on its file
    // being there. The speech sound is also a SoundObject to scripts.
    Run("made = _sound.createSound('d.wav')\nspeech = _sound.create2DSpeechSound('e.wav')\n"
        "assert type(made).__name__ == 'SoundObject' and type(speech).__name__ == 'SpeechSound'\n"
        "assert isinstance(speech, _sound.SoundObject) and not speech.isPlaying() and not made.isPlaying()\n");
    // Taken away before the local list goes out of scope; a later call would otherwise write
    // through a dead pointer.
    SetScriptObjectTracker(nullptr);
    // One object and not two: the plain sound went to the tracker, while the speech sound was hung
    // under the root and is looked up there.
    ASSERT_EQ(tracked.size(), 1u);
    auto* pMade = dynamic_cast<C3DSound*>(tracked[0]);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetParent(), nullptr) << "neither attached nor started";
    EXPECT_EQ(pMade->GetSampleName(), StringA("d.wav"));
    auto* pSpeech = dynamic_cast<CSpeechSound*>(LastChildSound(root));
    ASSERT_NE(pSpeech, nullptr);
    EXPECT_EQ(pSpeech->GetFlags(), 0x10184u);
    EXPECT_EQ(pSpeech->GetName(), StringA("e.wav"));
    // Counts the speech sounds that exist, so the check after release shows that the object was
    // really destroyed and not just detached.
    EXPECT_EQ(CSpeechSound::LiveCount(), 1);
    Run("speech.release()\nassert not speech\nmade.release()\n");
    EXPECT_EQ(CSpeechSound::LiveCount(), 0);
    EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST_F(SoundModuleTest, VoicesSpeakAtTheSpeakersMouthWithinReach)
{
    CRootObject& root = MakeRoot();
    UnderWaterCamera camera;
    // The voice call asks the frame's camera where the listener is and whether it is under water.
    // TearDown puts the saved frame back, which also removes this pointer.
    CurrentFrame().pCamera = &camera;
    Object("near", float3{0.0f, 0.0f, 100.0f});
    Object("far", float3{0.0f, 0.0f, 300.0f});
    // With None as the position the voice is placed at the speaker. It stands 100 m away, well
    // within the reach of 1.1 x 240 = 264 m, while the far object at 300 m lies outside.
    Run("voice = _sound.play3DVoice('v.wav', None, near, 20.0)\nassert type(voice).__name__ == 'SoundObject'\n");
    C3DSound* pVoice = LastChildSound(root);
    ASSERT_NE(pVoice, nullptr);
    EXPECT_EQ(pVoice->GetFlags(), 0x1089u);
    EXPECT_EQ(pVoice->GetNearDistance(), 20.0f);
    EXPECT_EQ(pVoice->GetVolume(), 0);
    // Half a metre above the speaker's origin, and under the root instead of under the speaker.
    EXPECT_EQ(pVoice->GetLocalMatrix().Translation(), (float3{0.0f, 0.5f, 100.0f}));
    // Beyond 1.1 x (20 + 220) m, or with the camera under water: no voice.
    Run("assert _sound.play3DVoice('v.wav', None, far, 20.0) is None\n");
    camera.bUnderWater = true;
    // The same call succeeded above, so the camera's water flag alone explains this refusal.
    Run("assert _sound.play3DVoice('v.wav', None, near, 20.0) is None\n");
    // Still the one voice from the first call: the two refusals left nothing in the scene.
    EXPECT_EQ(root.GetChildCount(), 1u);
}

TEST_F(SoundModuleTest, AnOmittedListenerIsTheCurrentOne)
{
    // With no scene listener added there is no current one, so both forms fail with -1. The
    // smallest 32-bit int has the same meaning as leaving the argument out.
    Run("assert _sound.registerListener() == -1\nassert _sound.registerListener(-2 ** 31) == -1\n");
    ASSERT_EQ(m_engine.AddSceneListener(7), 7);
    // Ids run on from 2, and naming listener 7 gives the same series as naming none, while the
    // unknown 8 gives -1. Removing 99 does nothing. The last id is 4 again: the removed one is
    // handed out anew, and 3 is not, as it was named together with the unknown listener 8.
    Run("first = _sound.registerListener()\nsecond = _sound.registerListener(-2 ** 31)\n"
        "assert (first, second) == (2, 3), (first, second)\n"
        "assert _sound.registerListener(7) == 4\nassert _sound.registerListener(8) == -1\n"
        "_sound.removeListener(4)\n_sound.removeListener(99)\n_sound.removeListener(3, 8)\n"
        "assert _sound.registerListener() == 4\n");
}

TEST_F(SoundModuleTest, MusicAndInterfaceClicksGoThroughTheEngine)
{
    Run("_sound.playMusic('Music/Theme.ogm', True)\n");
    ASSERT_NE(m_engine.GetMusic(), nullptr);
    EXPECT_EQ(m_engine.GetMusic()->GetSampleName(), StringA("Music/Theme.ogm"));
    // No sound thread runs in this test, so its step is made by hand; the music has to take it
    // before isMusicPlaying is asked.
    for (ISceneSound* pSound : m_engine.GetFreeSounds())
        pSound->UpdateFree(); // the sound thread's step starts the fade in
    // An empty name asks whether any music plays, and a given name is compared without regard to
    // case. The lowest volume then marks the music as ducked, and zero takes the mark away.
    Run("assert _sound.isMusicPlaying('') and _sound.isMusicPlaying('MUSIC/theme.OGM')\n"
        "assert not _sound.isMusicPlaying('Music/Other.ogm')\n"
        "_sound.setMusicVolume(-10000)\n");
    EXPECT_TRUE(m_engine.IsMusicDucked());
    Run("_sound.setMusicVolume(0)\n");
    EXPECT_FALSE(m_engine.IsMusicDucked());
    // Taken before the stop, because afterwards the engine no longer has it as the current music
    // but as the previous one.
    ISceneSound* pTheme = m_engine.GetMusic();
    Run("_sound.stopMusic()\nassert not _sound.isMusicPlaying('')\n");
    EXPECT_EQ(m_engine.GetPreviousMusic(), pTheme);

    // The parameter takes the enum itself: a plain 0 is refused even though ClickDown has that
    // value. None has the value -1 and is accepted without making a sound.
    Run("assert int(SoundSample.ClickDown) == 0 and int(SoundSample.Sample01) == 12\n"
        "assert int(getattr(SoundSample, 'None')) == -1\n"
        "_sound.playMenuButtonSample(getattr(SoundSample, 'None'))\n"
        "assert raises(TypeError, lambda: _sound.playMenuButtonSample(None))\n"
        "assert raises(TypeError, lambda: _sound.playMenuButtonSample(0))\n");
    // The music may be among the free sounds already, so the clicks are looked for behind whatever
    // was there.
    const size_t nBefore = m_engine.FreeSoundCount();
    Run("_sound.playMenuButtonSample(SoundSample.ClickDown)\n_sound.playMenuButtonSample(SoundSample.Sample01)\n");
    ASSERT_EQ(m_engine.FreeSoundCount(), nBefore + 2);
    EXPECT_EQ(m_engine.GetFreeSounds()[nBefore]->GetSampleName(), StringA("Sounds\\Menu\\Button_Click_13.wav"));
    EXPECT_EQ(m_engine.GetFreeSounds()[nBefore + 1]->GetSampleName(), StringA("Sounds\\Menu\\Button_Click_01.wav"));
}

TEST_F(SoundModuleTest, EffectsFadeOnTheFramesRealTimeToTheProfilesShare)
{
    testsupport::TempDir dir;
    // Sends the user's data folder to a temporary place. The folders and the profile manager are
    // reset after this, so that the profile used below is made from there and the player's own is
    // not touched.
    testsupport::ScopedEnv user("XDG_DATA_HOME", dir.str() + "/user");
    ResetFixedFolders();
    CProfileManager::DestroyInstance();
    // The reference points into the current profile, so writing here changes what the fades read
    // next. It is good until the manager is destroyed at the end of the test.
    CGameOptions& options = CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions;
    options.fEffectsVolume = 0.8f;
    options.fVoiceVolume = 0.0f;
    m_engine.SetEffectsVolume(40);
    // Moves the frame's clock, lets the engine make one listener update, and returns the level
    // that update left behind.
    const auto at = [&](float fRealTime) {
        CurrentFrame().fRealTime = fRealTime;
        m_engine.UpdateListener(LISTENER_PARAMS{});
        return m_engine.GetEffectsVolume();
    };

    Run("_sound.decreaseEffectsVolume()\n");
    EXPECT_FALSE(m_engine.HasFadeEffect()) << "nothing is said aloud";
    Run("_sound.returnEffectsVolume()\n");
    EXPECT_TRUE(m_engine.HasFadeEffect());
    // The fade goes from 0.4 at second 100 to 0.8 one second later, so half a second in it stands
    // at 0.6. The tolerance is a little over one percent because the level moves in whole
    // percents.
    EXPECT_NEAR(at(100.5f), 0.6f, 0.011f) << "half way, in whole percents";
    EXPECT_FLOAT_EQ(at(101.7f), 0.8f) << "a late update still ends on the target";
    EXPECT_FALSE(m_engine.HasFadeEffect());

    options.fVoiceVolume = 0.5f;
    CurrentFrame().fRealTime = 200.0f;
    Run("_sound.decreaseEffectsVolume()\n");
    // The target is half of 0.8, so the level goes from 0.8 to 0.4 and passes 0.6 in the middle.
    // Being half way after one second, this fade takes two.
    EXPECT_NEAR(at(201.0f), 0.6f, 0.011f) << "half way to half the player's level";
    // A level the profile cannot hold installs nothing; the running fade goes on.
    options.fEffectsVolume = 1.5f;
    Run("_sound.returnEffectsVolume()\n");
    // The 0.4 is the target of the fade already running; had the refused call replaced it, the
    // level would have moved away from there.
    EXPECT_FLOAT_EQ(at(202.5f), 0.4f);
    // Drops the changed options and folders, so that the next test to ask for a profile starts
    // with its own.
    CProfileManager::DestroyInstance();
    ResetFixedFolders();
}

TEST_F(SoundModuleTest, FileNamesOutsideTheGameDataAreRefused)
{
    CRootObject& root = MakeRoot();
    scripttest::LevelLog log;
    // The names climb out of the folder with either kind of slash, once behind a leading space, or
    // hold a NUL, or are empty. All five go through six calls; the ones that return a sound must
    // give None, and the others must not raise.
    Run("for name in ['..\\\\x.wav', 'Sounds/../../x.wav', ' ..\\\\x.wav', 'a\\x00b.wav', '']:\n"
        "    assert _sound.play3DLoop(name, float3(0, 0, 0)) is None\n"
        "    _sound.play2DSound(name)\n"
        "    assert _sound.play3DVoice(name, None, None, 5.0) is None\n"
        "    _sound.playMusic(name)\n"
        "    _sound.preload(name)\n"
        "    _sound.loadMusic(name)\n");
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(m_engine.GetMusic(), nullptr);
    EXPECT_EQ(log.LevelOf("play3DLoop: the sound file '..\\x.wav' lies outside the game data"), 4);
    EXPECT_EQ(log.LevelOf("play2DSound: a sound file name holds a NUL character"), 4);
    EXPECT_EQ(log.LevelOf("play3DLoop: no sound file named"), 4);
    // A leading separator or a drive name stays inside the game data.
    Run("_sound.play3DSound('/abs/x.wav', float3(0, 0, 0))\n_sound.play2DSound('C:\\\\x.wav')\n");
    // Both calls made a sound, and the first keeps its name as it was given, leading slash
    // included.
    ASSERT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(dynamic_cast<C3DSound&>(*root.GetChild(0)).GetSampleName(), StringA("/abs/x.wav"));
}

TEST_F(SoundModuleTest, WithoutARootTheSoundsAreNotMadeAndTheCallsSaySo)
{
    scripttest::LevelLog log;
    // MakeRoot is not called here, so there is nothing to hang a sound under. The calls return
    // None or nothing and tell the reason in the log instead of raising.
    Run("assert _sound.play3DLoop('a.wav', float3(0, 0, 0)) is None\n_sound.play3DSound('a.wav', float3(0, 0, 0))\n"
        "_sound.play2DSound('a.wav')\nassert _sound.play2DLoop('a.wav') is None\n"
        "assert _sound.create2DSpeechSound('a.wav') is None\n");
    EXPECT_EQ(log.LevelOf("play3DSound: no scene root is bound"), 4);
    EXPECT_EQ(log.LevelOf("play2DLoop: no scene root is bound"), 4);
    EXPECT_EQ(log.LevelOf("create2DSpeechSound: no scene root is bound"), 4);
    // The refused call must not leave behind a speech sound that nobody owns.
    EXPECT_EQ(CSpeechSound::LiveCount(), 0);
    // Without a profile the fades have no level to go to.
    CProfileManager::DestroyInstance();
    // The manager was destroyed just before, so these calls find no profile to read a target level
    // from and must not install a fade.
    Run("_sound.returnEffectsVolume()\n_sound.decreaseMusicVolume()\n");
    EXPECT_EQ(log.LevelOf("returnEffectsVolume: no profile is current"), 4);
    EXPECT_FALSE(m_engine.HasFadeEffect());
}

} // namespace
