/*
 * Drives the sound engine on the test's own thread: calls put commands into its queue, DrainQueue
 * carries them out, and Tick does a whole step of the sound thread. The first group needs no
 * device and looks at returned handles, queue sizes and stored levels. The second creates a device
 * on a null output and looks at voices, idle sources and applied listener values. Sample files are
 * written to a folder of each test's own before the engine asks for them, and fake scene sounds
 * act as owners whose counters show what the engine did.
 */
#include "FakeSceneSound.h"
#include "AllocationCounter.h"
#include "SoundFixture.h"

#include "sound/CSoundSource.h"
#include "sound/SoundEngine.h"

#include <cmath>
#include <functional>

namespace {

TEST(SoundEngineLevels, LevelsAndVolumesBecomeMillibelsAsTheTablesSay)
{
    // Level 100 is full volume, 0 millibels, and level 0 is the floor of -10000. The step from 1
    // to 0 is a jump, from -4813 straight to the floor.
    const struct {
        int level;
        int32_t millibels;
    } levels[] = {{100, 0}, {90, -205}, {50, -1298}, {20, -2764}, {10, -3606}, {1, -4813}, {0, -10000}};
    for (const auto& l : levels)
        EXPECT_EQ(SoundEngine::LevelToMillibels(l.level), l.millibels) << l.level;
    // A factor of 0.5 on full volume gives -1298, the same as level 50 above. A volume is
    // converted even at factor 1: -1000 comes out as -1031, not unchanged. -5001 already lands on
    // the floor of -10000.
    const struct {
        int32_t millibels;
        float factor;
        int32_t result;
    } volumes[] = {{0, 1.0f, 0}, {0, 0.7f, -683}, {0, 0.5f, -1298}, {-1000, 1.0f, -1031}, {-5001, 1.0f, -10000},
                   {-10000, 1.0f, -10000}};
    for (const auto& v : volumes)
        EXPECT_EQ(SoundEngine::VolumeToMillibels(v.millibels, v.factor), v.result) << v.millibels << " x " << v.factor;
}

class SoundEngineTest : public SoundFilesTest {
protected:
    // The listener of a scene with two slots: the current one facing +x,
    // the other facing +z, both where the first stands.
    int64_t TwoSlots(SoundEngine& engine)
    {
        const int64_t scene = engine.AddSceneListener(42);
        EXPECT_EQ(scene, 42);
        // The scene came with slot 1 of its own, so the first slot registered by hand is number 2.
        const int64_t other = engine.RegisterListenerSlot(scene);
        EXPECT_EQ(other, 2);
        engine.SetDeviceReadyForTest(true);
        // Each slot gets its front through a message of its own, since the two must differ. The
        // messages are not deleted here after Post.
        for (const auto& [slot, front] : {std::pair<int64_t, float3>{1, {1, 0, 0}}, {2, {0, 0, 1}}}) {
            auto* pMessage = new MESSAGE_LISTENER();
            pMessage->listener = scene;
            pMessage->slot = slot;
            pMessage->params.nMask = 7;
            pMessage->params.vcFront = front;
            engine.Post(pMessage);
        }
        // The fronts take effect only when the queue is drained; ReExpress called earlier would
        // not see them.
        engine.DrainQueue();
        return scene;
    }
};

TEST_F(SoundEngineTest, AnotherSlotSeesThePointTurnedByTheAngleBetweenTheFronts)
{
    SoundEngine engine;
    const int64_t scene = TwoSlots(engine);
    // Slot 1 faces +x and slot 2 faces +z. The quarter turn that brings +z onto +x brings +x onto
    // -z, so (1, 0, 0) becomes (0, 0, -1): the point keeps its side relative to the listener's
    // front.
    const float3 p = engine.ReExpress(scene, 2, float3{1, 0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
    // The same slot: unchanged.
    const float3 q = engine.ReExpress(scene, 1, float3{3, 4, 5});
    EXPECT_NEAR(q.x, 3.0f, 1e-5f);
    EXPECT_NEAR(q.z, 5.0f, 1e-5f);
    EXPECT_EQ(engine.AddSceneListener(scene), 0); // one listener per scene
    // No scene 7 was added, and a slot cannot be registered without its scene.
    EXPECT_EQ(engine.RegisterListenerSlot(7), -1);
}

TEST_F(SoundEngineTest, SamplesAreSharedByTrimmedLowerCaseNamesAndMissingOnesTriedAgain)
{
    WriteWav("a.wav", Tone(100, 1));
    WriteWav("Default.wav", Tone(50, 1));
    SoundEngine engine;
    // Spaces and the tab are trimmed and the case is folded before the lookup, so both spellings
    // lead to one source object, compared here by pointer.
    CSoundSource* a = engine.GetSample(" A.WAV \t");
    EXPECT_EQ(engine.GetSample("a.wav"), a);
    // 100 mono frames of 16 bits are 200 bytes.
    EXPECT_EQ(a->GetSize(), 200u);
    // A file that is not there yields the default sound's own source. That answer must not be
    // remembered under the missing name, or the file written below would never be found.
    CSoundSource* missing = engine.GetSample("later.wav");
    EXPECT_EQ(missing, engine.GetSample("/Default.wav"));
    WriteWav("later.wav", Tone(300, 1));
    CSoundSource* later = engine.GetSample("later.wav");
    EXPECT_NE(later, missing);
    // 300 frames of 2 bytes, so this is the new file and not the 100 bytes of the default.
    EXPECT_EQ(later->GetSize(), 600u);
    EXPECT_NEAR(engine.GetSampleDuration("a.wav"), 100.0 / 22050.0, 1e-9);
}

TEST_F(SoundEngineTest, WithoutEvenTheDefaultSoundASampleIsSilence)
{
    SoundEngine engine;
    // GetSample does not return null even here, so callers need no check. The silence has a size
    // above zero and is shared under the default sound's name.
    CSoundSource* sample = engine.GetSample("nothing.wav");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample, engine.GetSample("/Default.wav"));
    EXPECT_GT(sample->GetSize(), 0u);
}

TEST_F(SoundEngineTest, PastTheCapOnlyStopsGetIntoTheQueue)
{
    SoundEngine engine;
    engine.SetDeviceReadyForTest(true);
    SoundPlayParams params;
    // The limit is tested before a command is added: with 1000 waiting the 1001st still gets in,
    // and from then on updates and starts are turned away.
    for (int i = 0; i < 1001; ++i)
        engine.UpdateVoice(i, params, true);
    EXPECT_EQ(engine.QueueSize(), 1001u);
    engine.UpdateVoice(5000, params, true);
    engine.StartVoice("x.wav", 0.0f, false, params, true, nullptr);
    EXPECT_EQ(engine.QueueSize(), 1001u);
    int32_t handle = 7;
    // A lost stop would leave a voice playing with nobody holding its handle, so stops pass the
    // limit. The caller's handle is set to -1 at once, before the queue is drained.
    engine.StopVoice(handle, true);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(engine.QueueSize(), 1002u);
    engine.DrainQueue();
    EXPECT_EQ(engine.QueueSize(), 0u);
}

// A sound destroyed before the thread took its commands: a looped start goes
// with it, a one-shot start stays and plays disowned with the sound's flags.
TEST_F(SoundEngineTest, CommandsOfAnOwnerGoWithItButAOneShotStartPlaysDisowned)
{
    SoundEngine engine;
    engine.SetDeviceReadyForTest(true);
    // Declared after the engine, so they are destroyed before it and their destructors still find
    // it alive.
    FakeSceneSound one, two;
    one.m_dwFlags = ISceneSound::kVoiceCategory;
    SoundPlayParams params;
    engine.StartVoice("a.wav", 0.0f, true, params, true, &one);
    engine.StartVoice("b.wav", 0.0f, true, params, true, &two);
    engine.StartVoice("c.wav", 0.0f, false, params, true, &one);
    // Of the three starts, the looped one of the first sound goes. The other sound's start and the
    // one-shot stay, in the order they were queued.
    engine.DropOwnerCommands(&one);
    struct Left {
        std::string name;
        const ISceneSound* pOwner;
        bool bOwnerGone;
        uint32_t dwFlags;
    };
    std::vector<Left> left;
    engine.VisitQueue([&](const MESSAGE& message) {
        // The cast holds because only starts were queued in this test. The fields are copied out,
        // so that nothing refers to a message after the visit.
        const auto& start = static_cast<const MESSAGE_3DSOUND&>(message);
        left.push_back({start.name.c_str(), start.owner, start.ownerGone, start.ownerFlags});
    });
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].name, "b.wav");
    EXPECT_EQ(left[0].pOwner, &two);
    EXPECT_FALSE(left[0].bOwnerGone);
    EXPECT_EQ(left[1].name, "c.wav");
    EXPECT_EQ(left[1].pOwner, nullptr);
    EXPECT_TRUE(left[1].bOwnerGone);
    // The flags were copied into the command, because the owner can no longer be asked once its
    // pointer is cleared.
    EXPECT_EQ(left[1].dwFlags, ISceneSound::kVoiceCategory);
}

TEST_F(SoundEngineTest, WhileTheDeviceIsNotReadyOnlyStopsArePosted)
{
    SoundEngine engine;
    SoundPlayParams params;
    // Handles are given out from 1 even though nothing is queued, so a caller cannot tell from the
    // handle that the start was dropped.
    EXPECT_EQ(engine.StartVoice("a.wav", 0.0f, false, params, true, nullptr), 1);
    EXPECT_EQ(engine.StartVoice("a.wav", 0.0f, false, params, true, nullptr), 2);
    engine.UpdateVoice(1, params, true);
    engine.SetMasterMillibels(-100);
    engine.SetDopplerFactor(2.0f);
    engine.UpdateListener(LISTENER_PARAMS());
    EXPECT_EQ(engine.QueueSize(), 0u);
    int32_t handle = 1;
    // The stop is queued although no voice with this handle was ever started; the engine does not
    // check that on posting.
    engine.StopVoice(handle, true);
    EXPECT_EQ(engine.QueueSize(), 1u);
}

TEST_F(SoundEngineTest, LevelSettersIgnoreLevelsOutsideTheRange)
{
    SoundEngine engine;
    engine.SetEffectsVolume(40);
    // 101 and -1 are dropped, not clamped: clamping would leave 1.0 or 0.0 in place of the 0.4 set
    // before.
    engine.SetEffectsVolume(101);
    engine.SetEffectsVolume(-1);
    EXPECT_FLOAT_EQ(engine.GetEffectsVolume(), 0.4f);
    engine.SetMasterVolume(70);
    EXPECT_FLOAT_EQ(engine.GetMasterVolume(), 0.7f);
    engine.Silence();
    EXPECT_FLOAT_EQ(engine.GetMasterVolume(), 0.0f);
}

// --- with the null output, stepped on this thread -------------------------------------

class SoundEngineDeviceTest : public SoundEngineTest {
protected:
    // The base goes first, so the game-data folder is in place before the engine exists. If the
    // device is not ready, the fatal check keeps the test body from running.
    void SetUp() override
    {
        SoundEngineTest::SetUp();
        m_pEngine = std::make_unique<SoundEngine>();
        m_pEngine->CreateDeviceForTest();
        ASSERT_TRUE(m_pEngine->IsDeviceReady());
    }
    // The reverse of SetUp: device, engine, then folder. Fake sounds local to a test body are
    // already destroyed by now, so their destructors met a living engine.
    void TearDown() override
    {
        m_pEngine->ReleaseDeviceForTest();
        m_pEngine.reset();
        SoundEngineTest::TearDown();
    }

    std::unique_ptr<SoundEngine> m_pEngine;
};

TEST_F(SoundEngineDeviceTest, AnOffsetPastAOneShotsEndStartsNothing)
{
    // 22050 frames at 22050 Hz make one second, so an offset of 2 seconds lies past the end and
    // 0.5 lies inside.
    WriteWav("short.wav", Tone(22050, 1));
    SoundPlayParams params;
    // The start is accepted into the queue; it is refused when the queue is drained and the offset
    // is held against the sample's length.
    m_pEngine->StartVoice("short.wav", 2.0f, false, params, true, nullptr);
    m_pEngine->DrainQueue();
    EXPECT_EQ(m_pEngine->VoiceCount(), 0u);
    const int32_t handle = m_pEngine->StartVoice("short.wav", 0.5f, false, params, true, nullptr);
    m_pEngine->DrainQueue();
    EXPECT_EQ(m_pEngine->VoiceCount(), 1u);
    EXPECT_GE(m_pEngine->GetVoicePosition(handle, true), 0.0);
    // A handle without a voice reports -1, which no playing voice can report, since positions
    // start at 0.
    EXPECT_EQ(m_pEngine->GetVoicePosition(handle + 1, true), -1.0);
    EXPECT_EQ(m_pEngine->GetVoicePosition(-1, true), -1.0);
}

TEST_F(SoundEngineDeviceTest, ALoopAtTwoAndAHalfLengthsStartsHalfWay)
{
    // A minute long, so that the time the test takes cannot reach the end.
    WriteWav("long.wav", std::vector<int16_t>(8000 * 60, 100), 1, 8000);
    SoundPlayParams params;
    // 150 seconds are two whole lengths of 60 and 30 more, so the loop begins at second 30. The
    // upper bound shows that the offset was wrapped and not kept at 150.
    const int32_t handle = m_pEngine->StartVoice("long.wav", 150.0f, true, params, true, nullptr);
    m_pEngine->DrainQueue();
    // Seconds of the sample's own rate and channels.
    const double seconds = m_pEngine->GetVoicePosition(handle, true);
    EXPECT_GE(seconds, 30.0);
    EXPECT_LT(seconds, 60.0);
}

TEST_F(SoundEngineDeviceTest, ALoopedVoiceOfAnEmptySampleIsRefused)
{
    // The file exists but has no frames. Leaving it out would test something else, as a missing
    // file is replaced by a sound that has data.
    WriteWav("empty.wav", {});
    SoundPlayParams params;
    m_pEngine->StartVoice("empty.wav", 0.0f, true, params, true, nullptr);
    m_pEngine->DrainQueue();
    EXPECT_EQ(m_pEngine->VoiceCount(), 0u);
}

TEST_F(SoundEngineDeviceTest, APurgeKeepsVoicesOfPersistentOrDestroyedOwnersAndAppliesWaitingStops)
{
    WriteWav("loop.wav", Tone(22050, 1));
    SoundPlayParams params;
    FakeSceneSound persistent(true), scene(false);
    auto gone = std::make_unique<FakeSceneSound>(false);
    // Five voices for the five cases. The persistent owner's voice and the destroyed owner's stay;
    // those of the scene sound and of no owner go with the purge, and the fifth goes by its stop.
    // That leaves two.
    const int32_t kept = m_pEngine->StartVoice("loop.wav", 0.0f, true, params, true, &persistent);
    m_pEngine->StartVoice("loop.wav", 0.0f, true, params, true, &scene);
    m_pEngine->StartVoice("loop.wav", 0.0f, true, params, true, gone.get());
    // Its owner is persistent, so the purge alone would spare it. Only the waiting stop can end
    // it, and a purge that threw the stop away would leave three voices.
    int32_t stopped = m_pEngine->StartVoice("loop.wav", 0.0f, true, params, true, &persistent);
    m_pEngine->StartVoice("loop.wav", 0.0f, true, params, true, nullptr);
    m_pEngine->DrainQueue();
    ASSERT_EQ(m_pEngine->VoiceCount(), 5u);
    gone.reset(); // its voice plays out, never read again
    m_pEngine->StopVoice(stopped, true);

    FakeSceneSound freePersistent(true), freeScene(false);
    m_pEngine->AddFreeSound(&freePersistent);
    m_pEngine->AddFreeSound(&freeScene);
    // The engine moves a sound it takes over as free from the game clock to the program clock.
    EXPECT_TRUE(freeScene.m_bProgramClock);

    m_pEngine->SetDeviceReadyForTest(false); // nobody answers: the requester purges
    EXPECT_EQ(m_pEngine->RequestPurge(), 1);
    // Free sounds are purged within the call and follow the same rule: the persistent one is kept,
    // the other released exactly once.
    EXPECT_EQ(freeScene.m_nReleases, 1);
    EXPECT_EQ(freePersistent.m_nReleases, 0);
    m_pEngine->SetDeviceReadyForTest(true);
    m_pEngine->Tick(); // the voices go on the sound thread's next step
    EXPECT_EQ(m_pEngine->VoiceCount(), 2u);
    // The count alone would not tell which voices are left; a position shows that the persistent
    // owner's is among them.
    EXPECT_GE(m_pEngine->GetVoicePosition(kept, true), 0.0);
}

// What the main thread waits on before a one-shot goes: a start queued for a
// sound counts until the thread has refused or dropped it, or the voice it
// became has ended, whichever way that comes about.
TEST_F(SoundEngineDeviceTest, AnOwnersStartsCountUntilTheirVoicesAreDone)
{
    WriteWav("short.wav", Tone(2205, 1)); // a tenth of a second
    WriteWav("loop.wav", Tone(22050, 1));
    SoundPlayParams params;
    FakeSceneSound owner(false);
    // The owner is the same for every case, so a count left over from one case would show in the
    // next.
    auto start = [&](const char* pszName, float fStart, bool bLooped, bool bPost = true) {
        return m_pEngine->StartVoice(pszName, fStart, bLooped, params, bPost, &owner);
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"played to its end",
         [&] {
             start("short.wav", 0.0f, false);
             m_pEngine->DrainQueue();
             ASSERT_EQ(m_pEngine->VoiceCount(), 1u);
             EXPECT_EQ(owner.VoicesInFlight(), 1) << "its voice plays";
             // Repeated steps are needed because a voice that has run out is noticed in Tick; the
             // output plays in real time meanwhile.
             WaitUntil([&] {
                 m_pEngine->Tick();
                 return m_pEngine->VoiceCount() == 0;
             });
         }},
        {"stopped",
         [&] {
             int32_t handle = start("loop.wav", 0.0f, true);
             m_pEngine->DrainQueue();
             EXPECT_EQ(owner.VoicesInFlight(), 1);
             m_pEngine->StopVoice(handle, true);
             m_pEngine->DrainQueue();
         }},
        {"refused by the thread (an offset past its end)",
         [&] {
             start("short.wav", 2.0f, false);
             // Counted from the moment of posting, before the thread has decided anything. The
             // refusal in DrainQueue has to take the count back.
             EXPECT_EQ(owner.VoicesInFlight(), 1);
             m_pEngine->DrainQueue();
         }},
        {"dropped by a purge before the thread took it",
         [&] {
             // Posted while the device is still ready, since a start made afterwards would not
             // enter the queue at all. The owner is not persistent, so the purge drops the command
             // and must also give back its count.
             start("short.wav", 0.0f, false);
             m_pEngine->SetDeviceReadyForTest(false); // the requester purges
             m_pEngine->RequestPurge();
             m_pEngine->SetDeviceReadyForTest(true);
         }},
        {"refused by a full queue",
         [&] {
             // 1001 updates put the queue past its limit. The start is refused inside StartVoice,
             // so the count is back at 0 before the queue is drained.
             for (int i = 0; i < 1001; ++i)
                 m_pEngine->UpdateVoice(i, params, true);
             start("short.wav", 0.0f, false);
             EXPECT_EQ(owner.VoicesInFlight(), 0);
             m_pEngine->DrainQueue();
         }},
        {"for every listener slot, of which there is none", [&] { start("short.wav", 0.0f, false, false); }},
        {"ended with the device",
         [&] {
             start("loop.wav", 0.0f, true);
             m_pEngine->DrainQueue();
             EXPECT_EQ(owner.VoicesInFlight(), 1);
             // Releasing the device ends its voices without any stop being posted. It is created
             // again so that a case added after this one would find a device.
             m_pEngine->ReleaseDeviceForTest();
             m_pEngine->CreateDeviceForTest();
         }},
    };
    // A fatal check inside a case leaves only that case's function; the loop goes on, and the
    // trace names the case that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_EQ(owner.VoicesInFlight(), 0);
        EXPECT_EQ(m_pEngine->VoiceCount(), 0u);
    }
}

TEST_F(SoundEngineDeviceTest, ListenerValuesReachTheDeviceWithTheUpVectorFlipped)
{
    LISTENER_PARAMS params;
    // The mask names the groups of fields that count; fields outside it are not applied.
    params.nMask = LISTENER_PARAMS::Orientation | LISTENER_PARAMS::Position;
    params.vcPosition = float3{1, 2, 3};
    params.vcFront = float3{0, 0, -1};
    params.vcUp = float3{0, 1, 0};
    m_pEngine->UpdateListener(params);
    m_pEngine->DrainQueue();
    EXPECT_EQ(m_pEngine->GetAppliedListener().vcPosition.y, 2.0f);
    EXPECT_EQ(m_pEngine->GetAppliedListener().vcFront.z, -1.0f);
    // An environment beyond the preset table mutes the reverb; one inside selects it.
    EAXREVERBPROPERTIES preset;
    preset.flEnvironmentSize = 7.5f;
    preset.flDecayTime = 1.49f;
    // The returned number is the preset's index, used below as the environment to select.
    EXPECT_EQ(m_pEngine->AddEnvironmentPreset(preset), 0);
    // One bit covers both the environment number and the room level set with it. The position and
    // front still in the struct are not sent again.
    params.nMask = LISTENER_PARAMS::Environment;
    params.nEnvironment = 0;
    params.lRoom = -500;
    m_pEngine->UpdateListener(params);
    m_pEngine->DrainQueue();
    EXPECT_EQ(m_pEngine->GetAppliedListener().nEnvironment, 0);
    EXPECT_EQ(m_pEngine->GetAppliedListener().lRoom, -500);
}

// Frames post the listener faster than the thread steps: the updates wait as
// one command, made without allocating, that leaves the device as applying
// each in turn would.
TEST_F(SoundEngineDeviceTest, ListenerUpdatesBetweenStepsWaitAsOneCommand)
{
    LISTENER_PARAMS params;
    // Opened before the first update, so making the waiting command is held to zero allocations
    // too, not just merging into it.
    testsupport::AllocationWindow window;
    for (int frame = 0; frame < 300; ++frame) {
        params.nMask = LISTENER_PARAMS::Position | LISTENER_PARAMS::Velocity;
        params.vcPosition = float3{float(frame), 2, 3};
        params.vcVelocity = float3{1, 0, 0};
        m_pEngine->UpdateListener(params);
    }
    // Everything but the orientation is back at its defaults. That the position of 299 survives
    // below shows that a merge takes only the fields in the mask and does not replace the whole
    // command.
    params = LISTENER_PARAMS();
    params.nMask = LISTENER_PARAMS::Orientation;
    params.vcFront = float3{0, 0, -1};
    params.vcUp = float3{0, 1, 0};
    m_pEngine->UpdateListener(params);
    // A setter of a single value joins the same waiting command, so the queue still holds one
    // entry.
    m_pEngine->SetListenerRolloff(2.5f);
    // Stopped before the checks, so that nothing they allocate is counted.
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    EXPECT_EQ(m_pEngine->QueueSize(), 1u);
    m_pEngine->DrainQueue();
    const LISTENER_PARAMS& applied = m_pEngine->GetAppliedListener();
    // The last of the 300 frames, numbered 0 to 299, wins.
    EXPECT_EQ(applied.vcPosition.x, 299.0f);
    EXPECT_EQ(applied.vcVelocity.x, 1.0f);
    EXPECT_EQ(applied.vcFront.z, -1.0f);
    EXPECT_EQ(applied.fRolloffFactor, 2.5f);
    m_pEngine->UpdateListener(params);
    EXPECT_EQ(m_pEngine->QueueSize(), 1u) << "a drained command takes no more fields";
}

TEST_F(SoundEngineDeviceTest, FreeSoundsLiveWhileTheClientDoesAndTheirVolumesAreResent)
{
    // The first sound survives two updates and reports its end on the third; the keeper has lives
    // enough for the whole test.
    FakeSceneSound mortal(false, 3), keeper(true);
    m_pEngine->AddFreeSound(&mortal);
    m_pEngine->AddFreeSound(&keeper);
    m_pEngine->SetClientAlive(true);
    // A change of volume makes the next step mark the parameters of free sounds as changed and
    // send them.
    m_pEngine->SetEffectsVolume(50);
    m_pEngine->Tick();
    EXPECT_EQ(keeper.m_nMarks, 1);
    EXPECT_EQ(keeper.m_nSends, 1);
    m_pEngine->Tick();
    m_pEngine->Tick(); // its third update says it is dead
    // A dead sound is stopped and then released, once each, and leaves the list; the keeper stays.
    EXPECT_EQ(mortal.m_nStops, 1);
    EXPECT_EQ(mortal.m_nReleases, 1);
    EXPECT_EQ(m_pEngine->FreeSoundCount(), 1u);
    m_pEngine->SetClientAlive(false); // the client goes: every free sound is dropped
    // The keeper is persistent and still alive by its own account, yet it is released: without a
    // client no free sound remains.
    m_pEngine->Tick();
    EXPECT_EQ(keeper.m_nReleases, 1);
    EXPECT_EQ(m_pEngine->FreeSoundCount(), 0u);
}

TEST_F(SoundEngineDeviceTest, ANewSlotHearsTheCurrentSlotsOwnedVoices)
{
    WriteWav("loop.wav", Tone(22050, 1));
    const int64_t scene = m_pEngine->AddSceneListener(77);
    SoundPlayParams params;
    FakeSceneSound owner(true);
    owner.m_sName = "loop.wav";
    // The clock is 2 seconds past the start, two whole lengths of the one-second loop.
    owner.m_fNow = 3.0f;
    owner.m_fStart = 1.0f;
    m_pEngine->StartVoice("loop.wav", 0.0f, true, params, false, &owner);
    // A voice without an owner, so there is nobody to ask for its sample and start time when a
    // slot is added.
    m_pEngine->StartVoice("loop.wav", 0.0f, true, params, false, nullptr);
    m_pEngine->DrainQueue();
    ASSERT_EQ(m_pEngine->VoiceCount(), 2u);
    // Registering queues the start of the new slot's copy; the voice appears when the queue is
    // drained.
    EXPECT_EQ(m_pEngine->RegisterListenerSlot(scene), 2);
    m_pEngine->DrainQueue();
    EXPECT_EQ(m_pEngine->VoiceCount(), 3u); // the owned voice only
    // Takes the slot's voices away within the call, without waiting for a drain. The first slot's
    // two voices play on.
    m_pEngine->RemoveListenerSlot(scene, 2);
    EXPECT_EQ(m_pEngine->VoiceCount(), 2u);
    m_pEngine->Tick();
}

TEST_F(SoundEngineDeviceTest, EnablingReSendsTheMasterLevelAndDisablingStopsTheSteps)
{
    m_pEngine->SetMasterMillibels(-300);
    // Empties the queue, so that later sizes count only what enabling and disabling post.
    m_pEngine->DrainQueue();
    m_pEngine->EnableSound(false);
    EXPECT_FALSE(m_pEngine->IsDeviceReady());
    m_pEngine->SetMasterMillibels(-400); // stored, not posted
    EXPECT_EQ(m_pEngine->QueueSize(), 0u);
    // The device last heard -300. The level stored while sound was off has to be sent now, or the
    // device would stay at the old one.
    m_pEngine->EnableSound(true);
    EXPECT_TRUE(m_pEngine->IsDeviceReady());
    EXPECT_EQ(m_pEngine->QueueSize(), 1u);
}

// An ended voice leaves its source and table entry to the next voice of its
// sample's format: once a sample has played, its voices start and end
// without allocating, also a one-shot started part way through. A sample
// longer than any kept buffer gets a source of its own.
TEST_F(SoundEngineDeviceTest, VoicesOfAPlayedSampleStartAndEndWithoutAllocating)
{
    WriteWav("effects/a-long-sample-name-past-short-strings.wav", Tone(2205, 1));
    WriteWav("longer.wav", Tone(4410, 1));
    // Long enough that copying it would allocate, and with a leading space and capitals, so that
    // the clean-up of names falls under the allocation check too. The string is built before the
    // window opens.
    const StringA sName(" Effects/A-Long-Sample-Name-Past-Short-Strings.WAV");
    struct Play {
        bool bLooped;
        float fStart, fPitch;
    };
    // Plays one voice from start to stop with a drain after each, and returns the position it had
    // between them: -1 if the voice never came to be.
    auto playAndStop = [this](const StringA& sSample, const Play& play) {
        SoundPlayParams params;
        params.fPitch = play.fPitch;
        int32_t handle = m_pEngine->StartVoice(sSample, play.fStart, play.bLooped, params, true, nullptr);
        m_pEngine->DrainQueue();
        const double position = m_pEngine->GetVoicePosition(handle, true);
        m_pEngine->StopVoice(handle, true);
        m_pEngine->DrainQueue();
        return position;
    };
    EXPECT_GE(playAndStop(sName, {false, 0.0f, 2.0f}), 0.0); // loads the sample, makes the source
    EXPECT_EQ(m_pEngine->IdleSourceCount(), 1u);
    testsupport::AllocationWindow window;
    // 0.05 seconds is half way through this sample of 2205 frames, a tenth of a second. The four
    // plays differ in loop, offset and pitch, and each must find the one kept source fit for
    // reuse.
    for (const Play& play : {Play{false, 0.0f, 1.0f}, Play{true, 0.05f, 1.0f}, Play{false, 0.05f, 0.5f},
                             Play{false, 0.0f, 1.0f}})
        EXPECT_GE(playAndStop(sName, play), 0.0) << "the kept source plays the next voice";
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    EXPECT_EQ(m_pEngine->VoiceCount(), 0u);
    EXPECT_EQ(m_pEngine->IdleSourceCount(), 1u);
    EXPECT_GE(playAndStop("longer.wav", {false, 0.0f, 1.0f}), 0.0);
    // Twice the frames do not fit the kept buffer, so a second source was made, and it too is kept
    // once its voice has ended.
    EXPECT_EQ(m_pEngine->IdleSourceCount(), 2u);
}

// A warmed pool gives a new peak of voices kept buffers: several voices of
// different sample formats, flat and 3D, at once, start without allocating
// once their samples are loaded; each plays at its own rate.
TEST_F(SoundEngineDeviceTest, AWarmedPoolTakesANewPeakOfVoicesOfAnyFormatWithoutAllocating)
{
    WriteWav("mono.wav", Tone(4410, 1));
    WriteWav("stereo.wav", Tone(8820, 2), 2, 44100);
    WriteWav("slow.wav", std::vector<int16_t>(8000, 100), 1, 8000);
    const StringA asNames[] = {"mono.wav", "stereo.wav", "slow.wav"};
    // Loading reads files and allocates, so it has to happen before the window opens.
    for (const StringA& sName : asNames)
        m_pEngine->GetSample(sName); // loading a sample is not play
    // Only asks for the sources; they are made when the queue is drained.
    m_pEngine->RequestWarmSources();
    m_pEngine->DrainQueue();
    const size_t nWarm = m_pEngine->IdleSourceCount();
    EXPECT_GE(nWarm, 30u);
    std::vector<int32_t> handles;
    // Room for the 12 handles ahead of time, so that the vector does not grow inside the window.
    handles.reserve(16);
    testsupport::AllocationWindow window;
    for (int i = 0; i < 12; ++i) {
        SoundPlayParams params;
        // The flat voices are numbers 3, 7 and 11, which fall on the mono, stereo and slow sample
        // in turn. With that each format plays both flat and in 3D.
        if (i % 4 == 3)
            params.nMask |= SoundPlayParams::Flat;
        handles.push_back(m_pEngine->StartVoice(asNames[i % 3], 0.0f, false, params, true, nullptr));
    }
    m_pEngine->DrainQueue();
    const int nAllocations = window.Stop();
    if (nAllocations)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    EXPECT_EQ(m_pEngine->VoiceCount(), 12u);
    // Each voice took one source from the pool and none was made beside it.
    EXPECT_EQ(m_pEngine->IdleSourceCount(), nWarm - 12);
    // The first three handles cover the three samples once each.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(m_pEngine->GetVoicePosition(handles[size_t(i)], true), 0.0) << asNames[i].c_str();
    for (int32_t handle : handles)
        m_pEngine->StopVoice(handle, true);
    m_pEngine->DrainQueue();
    // Stopping returns the sources to the pool, so the next peak finds it as full as this one did.
    EXPECT_EQ(m_pEngine->IdleSourceCount(), nWarm);
}

} // namespace
