#pragma once
// Recording stand-ins for the seams of the game client: each records its
// calls, in order, into one shared log, so tests can compare call orders.
#include "app/Client.h"
#include "app/GameClient.h"
#include "app/RootSceneGraph.h"
#include "app/seams/ClientSeams.h"
#include "config/ICamera.h"
#include "config/ISceneRoot.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clienttest {

// Thread-safe: the multicore scheduler records from worker threads.
class CallLog {
public:
    void Add(const std::string& sCall) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(sCall);
    }
    // Hands over the entries and leaves the log empty in one locked step, so a call recorded by
    // another thread lands either in this result or in the next one, never in both or neither.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_calls, {});
    }
    // A snapshot that leaves the log as it was, for looking at the calls while more may still be
    // recorded.
    std::vector<std::string> Copy() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Matches a whole entry, not a prefix: "script.run:" does not find "script.run:menu". The
    // search runs on a copy, and Copy() takes the lock itself; holding m_mutex here as well would
    // lock a non-recursive mutex twice.
    bool Has(const std::string& sCall) {
        const auto calls = Copy();
        return std::find(calls.begin(), calls.end(), sCall) != calls.end();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Only Update and Render are logged. The setters just store their value, so tests check origin and
// current state through the fields.
class TestCamera : public ICamera {
public:
    TestCamera(CallLog& log, int32_t nType, ISceneRoot* pRoot = nullptr) : m_log(log), m_nType(nType), m_pRoot(pRoot) {}
    int32_t GetType() const override { return m_nType; }
    float GetUpdateOrder() const override { return m_fUpdateOrder; }
    float GetRenderOrder() const override { return m_fRenderOrder; }
    void SetOrigin(const float3& vcOrigin) override { m_vcOrigin = vcOrigin; }
    ISceneRoot* GetSceneRoot() const override { return m_pRoot; }
    void SetCurrent(bool bCurrent) override { m_bCurrent = bCurrent; }
    // The result is whatever the test put in m_bSkipFrames, false by default; no camera work is
    // done.
    bool Update() override {
        m_log.Add("camera.update");
        return m_bSkipFrames;
    }
    void Render() override { m_log.Add("camera.render"); }

    CallLog& m_log;
    int32_t m_nType;
    ISceneRoot* m_pRoot;
    float m_fUpdateOrder = 0;
    float m_fRenderOrder = 0;
    float3 m_vcOrigin;
    bool m_bCurrent = false;
    bool m_bSkipFrames = false;
};

// A real scene root that records the client's calls into it.
class TestRoot : public CRootObject {
public:
    // The name is moved into m_sName first, so SetName has to read the member: the parameter no
    // longer holds the text by then.
    TestRoot(CallLog& log, std::string sName) : m_log(log), m_sName(std::move(sName)) {
        SetName(m_sName.c_str());
        // All 32 bits set, so the root shares a bit with any non-zero layer mask.
        SetLayerMask(0xFFFFFFFFu);
    }
    // Counted and not logged, so clock advances don't appear among the entries whose order tests
    // compare.
    void AdvanceClock() override {
        CRootObject::AdvanceClock();
        ++m_nAdvances;
    }
    // As in the other recording overrides here, the entry is added before the base class runs, so
    // anything the base call records in turn follows it in the log.
    void PlayClickSound() override {
        m_log.Add("root.click");
        CRootObject::PlayClickSound();
    }
    void ApplyLights() override {
        m_log.Add("root.lights");
        CRootObject::ApplyLights();
    }
    // Declaring this override hides the base's other overloads of the same name; the
    // using-declaration after it makes them callable on a TestRoot again.
    void AddToRenderCycle(ICamera& camera) override {
        m_log.Add("root.collect");
        CRootObject::AddToRenderCycle(camera);
    }
    using CRootObject::AddToRenderCycle;
    void BeginRender(ICamera& camera) override {
        m_log.Add("root.beginrender");
        CRootObject::BeginRender(camera);
    }
    void EndRender() override {
        m_log.Add("root.endrender");
        CRootObject::EndRender();
    }
    void UpdateScene() override {
        m_log.Add("root.update:" + m_sName);
        CRootObject::UpdateScene();
    }

    CallLog& m_log;
    std::string m_sName;
    int m_nAdvances = 0;
};

// Roots end through their release, which ends their children too.
struct ReleaseObject {
    // Serves as the deleter of the host's unique_ptr, which calls it only for a non-null pointer.
    // A plain delete would bypass Release.
    void operator()(CAbstract3DObject* pObject) const { pObject->Release(); }
};

class TestMission : public IMission {
public:
    TestMission(CallLog& log, const StringA& sName) : m_log(log), m_sName(sName) {}
    const StringA& GetName() const override { return m_sName; }
    int32_t GetKind() const override { return m_nKind; }
    void SetKind(int32_t nKind) override { m_nKind = nKind; }
    ISceneRoot* GetRoot() const override { return m_pRoot; }
    bool HasThinkHook() const override { return true; }
    // The count and the entry come before the hook, so a hook that reads m_nThinks already sees
    // the current think: 1 during the first.
    bool Think() override {
        ++m_nThinks;
        m_log.Add(std::string("think:") + m_sName.c_str());
        // Calling an empty std::function throws, hence the test; a mission without a hook only
        // records.
        if (m_onThink)
            m_onThink();
        return true;
    }
    void ProcessScriptInput() override {
        m_log.Add("mission.input");
        if (m_onInput)
            m_onInput();
    }
    void RunScript() override { m_log.Add(std::string("script.run:") + m_sName.c_str()); }

    CallLog& m_log;
    StringA m_sName;
    // Stays -1 until SetKind is called, so a test can tell that no kind was assigned.
    int32_t m_nKind = -1;
    // Borrowed from the host, which owns the root and fills this in from SetMission; null before
    // that.
    ISceneRoot* m_pRoot = nullptr;
    int m_nThinks = 0;
    std::function<void()> m_onThink;
    std::function<void()> m_onInput;
};

// A mission manager over test roots: each release makes a fresh root, as the
// real manager does when the ended mission took its root with it.
class TestMissionHost : public IMissionHost {
public:
    explicit TestMissionHost(CallLog& log) : m_log(log) {}

    void Create() override {
        m_log.Add("host.create");
        MakeRoot();
    }
    // The request is logged even when it is refused. Refusal wins over the m_makeMission factory,
    // and the factory wins over the default. Only default missions are added to m_created, so
    // factory-made ones don't shift the indices Mission() takes.
    RefPtr<IMission> CreateMission(const StringA& sName) override {
        m_log.Add(std::string("host.mission:") + sName.c_str());
        if (m_bRefuse)
            return {};
        if (m_makeMission)
            return m_makeMission(sName);
        RefPtr<IMission> pMission(new TestMission(m_log, sName));
        m_created.push_back(pMission);
        return pMission;
    }
    // The root is replaced only if a mission was current: with root1 and a mission set, the
    // release ends root1 and makes root2. With no current mission an existing root is kept, and
    // one is made only if there is none.
    void ReleaseCurrentMission() override {
        m_log.Add("host.release");
        if (m_pCurrent) {
            m_pCurrent.Reset();
            DestroyRoot();
        }
        if (!m_pRoot)
            MakeRoot();
    }
    // The mission may come from m_makeMission and be of another class, so the cast is checked and
    // only a TestMission is given the root.
    void SetMission(const RefPtr<IMission>& pMission) override {
        m_log.Add("host.set");
        m_pCurrent = pMission;
        if (auto* pTest = dynamic_cast<TestMission*>(pMission.Get()))
            pTest->m_pRoot = m_pRoot.get();
    }
    ISceneRoot* GetSceneRoot() const override { return m_pRoot.get(); }
    void FlagRootCamera() override { m_log.Add("host.flagcamera"); }
    void DetachInputBlocks() override { m_log.Add("host.detachinput"); }
    void AttachInputBlocks() override { m_log.Add("host.attachinput"); }
    // Unlike ReleaseCurrentMission, this makes no new root. Missions in m_created stay referenced,
    // so tests can still inspect them afterwards.
    void Destroy() override {
        m_log.Add("host.destroy");
        m_pCurrent.Reset();
        DestroyRoot();
    }

    // Throws std::out_of_range when fewer missions were created. The unchecked cast relies on
    // CreateMission storing nothing but TestMission objects in m_created.
    TestMission* Mission(size_t i) { return static_cast<TestMission*>(m_created.at(i).Get()); }
    TestRoot* Root() { return m_pRoot.get(); }

    CallLog& m_log;
    std::unique_ptr<TestRoot, ReleaseObject> m_pRoot;
    RefPtr<IMission> m_pCurrent;
    std::vector<RefPtr<IMission>> m_created;
    // Never reset, so each root gets its own name: root1, then root2 after a replacement. Entries
    // such as "root.update:root2" show which one ran.
    int m_nRoots = 0;
    // Makes CreateMission return an empty pointer, to play a mission that can't be created.
    bool m_bRefuse = false;
    // Read when a root is made, so a change takes effect from the next root on.
    bool m_bWithCamera = true;
    // Makes the missions in place of test missions when set.
    std::function<RefPtr<IMission>(const StringA&)> m_makeMission;

private:
    // The root has to exist first because the camera is built with a pointer to it. The camera is
    // then registered with the client and set on the root, and only after that is the root added
    // and made current, so it already has its camera when the client receives it.
    void MakeRoot() {
        m_pRoot.reset(new TestRoot(m_log, "root" + std::to_string(++m_nRoots)));
        CClient* pClient = CClient::Current();
        if (m_bWithCamera) {
            auto* pCamera = new TestCamera(m_log, 0x1, m_pRoot.get());
            m_pRoot->SetCamera(pClient->AddCamera(pCamera));
        }
        pClient->AddSceneRoot(m_pRoot.get());
        pClient->MakeCurrent(m_pRoot.get(), true);
    }
    // Undoes MakeRoot from the outside in: the client lets go of the current root, drops it from
    // its scene roots and destroys its cameras, which point to it. The release comes last because
    // each earlier step still uses the root's address. Without a root it does nothing, so repeated
    // calls are harmless.
    void DestroyRoot() {
        if (!m_pRoot)
            return;
        CClient* pClient = CClient::Current();
        pClient->ResetCurrent();
        pClient->RemoveSceneRoot(m_pRoot.get());
        pClient->DestroyCamerasOfRoot(m_pRoot.get());
        m_pRoot.reset();
    }
};

struct RecordingGraphics : GraphicsSeam {
    explicit RecordingGraphics(CallLog& log) : m_log(log) {}
    void BeginFrame() override { m_log.Add("graphics.begin"); }
    void Present() override { m_log.Add("graphics.present"); }
    // Writes no image: the path goes into m_saved, not into the log, and success is reported.
    bool SaveBackBuffer(const StringA& sPath) override {
        m_saved.emplace_back(sPath.c_str());
        return true;
    }
    void RestoreDefaultTargets(bool) override { m_log.Add("graphics.targets"); }
    void ReleaseUnusedTextures() override { m_log.Add("graphics.textures"); }
    CallLog& m_log;
    std::vector<std::string> m_saved;
};

struct RecordingPhysics : PhysicsSeam {
    explicit RecordingPhysics(CallLog& log) : m_log(log) {}
    void Create(const GameSettings&) override { m_log.Add("physics.create"); }
    void Step() override {
        m_log.Add("physics.step");
        RecordThread();
    }
    void Reset() override { m_log.Add("physics.reset"); }
    void SetUp(ISceneRoot*) override { m_log.Add("physics.setup"); }
    void Shutdown() override { m_log.Add("physics.shutdown"); }
    // Counts calls made on a thread other than the one that constructed this object. One step on a
    // worker raises m_nOffMain from 0 to 1; a step on the constructing thread leaves it.
    void RecordThread() {
        if (std::this_thread::get_id() != m_mainThread)
            ++m_nOffMain;
    }
    CallLog& m_log;
    std::thread::id m_mainThread = std::this_thread::get_id();
    // Atomic because the increments can come from worker threads while the test's thread reads it.
    std::atomic<int> m_nOffMain{0};
};

struct RecordingParticles : ParticleSeam {
    explicit RecordingParticles(CallLog& log) : m_log(log) {}
    bool IsEnabled() const override { return true; }
    void Load() override { m_log.Add("particles.load"); }
    void PreStep() override { m_log.Add("particles.prestep"); }
    void Update() override { m_log.Add("particles.update"); }
    void PrepareCameras(const CameraList&) override { m_log.Add("particles.prepare"); }
    void PostStep(const CameraList&) override { m_log.Add("particles.post"); }
    void DropState() override { m_log.Add("particles.drop"); }
    void ReleaseEmitters() override { m_log.Add("particles.emitters"); }
    void ReleaseDescriptions() override { m_log.Add("particles.descriptions"); }
    CallLog& m_log;
};

struct RecordingGui : GuiSeam {
    explicit RecordingGui(CallLog& log) : m_log(log) {}
    bool IsReady() const override { return m_bReady; }
    // From here on IsReady() answers true; before the first call it is false unless a test sets
    // the flag.
    void Initialize(const StringA& sName) override {
        m_log.Add(std::string("gui.init:") + sName.c_str());
        m_bReady = true;
    }
    void ShowNoScreen() override { m_log.Add("gui.noscreen"); }
    void HideCursor() override { m_log.Add("gui.hidecursor"); }
    void CloseLoadingScreen(bool) override { m_log.Add("gui.closeloading"); }
    void ShowScreenForKind(int32_t nKind) override { m_log.Add("gui.screen:" + std::to_string(nKind)); }
    void ShowIngameScreen() override { m_log.Add("gui.ingame"); }
    void RunFrame() override { m_log.Add("gui.frame"); }
    // Key events are kept as raw values in their own vectors, in order of arrival, and leave no
    // log entry. Mouse buttons do go into the log, as in "gui.mouse:0:down".
    void KeyPress(uint32_t dwKey) override { m_pressed.push_back(dwKey); }
    bool KeyRelease(uint32_t dwKey) override { m_released.push_back(dwKey); return true; }
    bool KeyCode(uint32_t dwCode) override { m_codes.push_back(dwCode); return true; }
    void MouseButton(int32_t nButton, bool bPressed) override {
        m_log.Add("gui.mouse:" + std::to_string(nButton) + (bPressed ? ":down" : ":up"));
    }
    void ResetMinimap() override { m_log.Add("gui.minimap"); }
    void DeleteWaypointCache() override { m_log.Add("gui.waypoints"); }
    void Destroy() override { m_log.Add("gui.destroy"); }
    CallLog& m_log;
    bool m_bReady = false;
    std::vector<uint32_t> m_pressed;
    std::vector<uint32_t> m_released;
    std::vector<uint32_t> m_codes;
};

struct RecordingSound : SoundSeam {
    explicit RecordingSound(CallLog& log) : m_log(log) {}
    void ResumeThread() override { m_log.Add("sound.resume"); }
    void SetGameSoundScale(float fScale) override { m_fScale = fScale; }
    void FadeOutMusicForSwitch() override { m_log.Add("sound.fadeswitch"); }
    void FadeOutMusic() override { m_log.Add("sound.fade"); }
    void ReleaseSecondSound() override { m_log.Add("sound.second"); }
    void ResetForMission() override { m_log.Add("sound.reset"); }
    void DestroyVideoTable() override { m_log.Add("sound.videos"); }
    void Stop() override { m_log.Add("sound.stop"); }
    CallLog& m_log;
    // Negative until SetGameSoundScale stores a value, which shows whether the scale was set at
    // all.
    float m_fScale = -1.0f;
};

struct RecordingNetwork : NetworkSeam {
    explicit RecordingNetwork(CallLog& log) : m_log(log) {}
    int32_t GetConnectionState() const override { return m_nState; }
    bool IsInGame() const override { return m_bInGame; }
    bool HasPeer() const override { return m_bPeer; }
    void Update() override { m_log.Add("network.update"); }
    void GameModeStep() override { m_log.Add("network.modestep"); }
    void Disconnect(int32_t) override { m_log.Add("network.disconnect"); }
    void ClearSwitchFlag() override { m_log.Add("network.clearswitch"); }
    void SetSwitchFlag() override { m_log.Add("network.setswitch"); }
    void CompleteJoinLoad() override { m_log.Add("network.completejoin"); }
    CallLog& m_log;
    // This and the two flags below are what the client is told about the connection. Tests set
    // them; the recorded calls, Disconnect included, don't change them.
    int32_t m_nState = 0;
    bool m_bInGame = false;
    bool m_bPeer = false;
};

struct RecordingServices : GameServicesSeam {
    explicit RecordingServices(CallLog& log) : m_log(log) {}
    // The mask is written in decimal: 0x10 under the name "sea" gives "services.layer:sea:16".
    void RegisterLayerMask(const char* pszName, uint32_t dwMask) override {
        m_log.Add(std::string("services.layer:") + pszName + ":" + std::to_string(dwMask));
    }
    void EnsureCrewAndTracers() override { m_log.Add("services.crew"); }
    void AttachBulletManager(ISceneRoot&) override { m_log.Add("services.bullets"); }
    void ReleaseIdleSceneObjects() override { m_log.Add("services.idle"); }
    void ReleaseAllSceneObjects() override { m_log.Add("services.allobjects"); }
    void DestroyProfileManager() override { m_log.Add("services.profiles"); }
    CallLog& m_log;
};

struct RecordingCameras : CameraSeam {
    explicit RecordingCameras(CallLog& log) : m_log(log) {}
    ICamera* CreateMainCamera() override { return new TestCamera(m_log, 0x1); }
    // Keeps only the type; the target set and the other camera are ignored.
    ICamera* CreateReflectCamera(int32_t nType, const RenderTargetSet*, ICamera*) override {
        return new TestCamera(m_log, nType);
    }
    void OnDestroyed(ICamera&) override { ++m_nDestroyed; }
    CallLog& m_log;
    int m_nDestroyed = 0;
};

// A timer that stands still unless told to move.
class FakeTime : public RealTimeSource {
public:
    // Returns the time before advancing it. With m_fPerRead at 0.016 the reads give 1.0, 1.016,
    // 1.032; with the default 0 they all give 1.0.
    double Now() override {
        ++m_nReads;
        const double fNow = m_fNow;
        m_fNow += m_fPerRead;
        return fNow;
    }
    // Doesn't really sleep but moves the clock on by m_fPerSleep, so a loop that sleeps until a
    // given time still ends, and at once.
    void SleepOneMillisecond() override {
        ++m_nSleeps;
        m_fNow += m_fPerSleep;
    }
    double m_fNow = 1.0;
    double m_fPerRead = 0.0;
    double m_fPerSleep = 0.001;
    int m_nReads = 0;
    int m_nSleeps = 0;
};

// Every seam registered with a recording stand-in for the life of the object.
struct RecordingSeams {
    // The members are already constructed when this body runs, so every address registered belongs
    // to a finished object.
    RecordingSeams() {
        ClientSeams::SetGraphics(&graphics);
        ClientSeams::SetPhysics(&physics);
        ClientSeams::SetParticles(&particles);
        ClientSeams::SetGui(&gui);
        ClientSeams::SetSound(&sound);
        ClientSeams::SetNetwork(&network);
        ClientSeams::SetServices(&services);
        ClientSeams::SetCameras(&cameras);
        ClientSeams::SetMissions(&host);
        WorldServices::Set(&world);
    }
    ~RecordingSeams() {
        WorldServices::Set(nullptr);
        ClientSeams::ResetAll();
    }

    CallLog log;
    RecordingGraphics graphics{log};
    RecordingPhysics physics{log};
    RecordingParticles particles{log};
    RecordingGui gui{log};
    RecordingSound sound{log};
    RecordingNetwork network{log};
    RecordingServices services{log};
    RecordingCameras cameras{log};
    TestMissionHost host{log};
    ClientWorldServices world;
};

// Sets just the two mission names; other parameters keep what INITIAL_PARAMS gives them.
inline INITIAL_PARAMS TestParams() {
    INITIAL_PARAMS params;
    params.menu_mission_holder = "menu";
    params.empty_mission_holder = "empty";
    return params;
}

} // namespace clienttest
