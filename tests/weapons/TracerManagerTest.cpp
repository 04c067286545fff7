// The tracer manager's bookkeeping without a device: records and their shell
// meshes, groups, slots and handles, placement and the frame's collection.
#include "GameDataFolder.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "view/ParticleEffectDesc.h"
#include "weapons/CTracerManager.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TRACER = CTracerManager::TRACER;

// A camera of the given passes without a render list.
class TracerPassCamera : public ICamera {
public:
    explicit TracerPassCamera(uint32_t dwPasses) : m_dwPasses(dwPasses) {}
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return m_dwPasses; }

private:
    uint32_t m_dwPasses;
};

// Builds the record in memory, without LoadXml: the shell mesh is a bare name and no vertices are
// read, which is enough here because groups are told apart by it. The default smoke length of 0
// gives no trail entry.
TRACER TracerRecord(float fLength, float fSmokeLength = 0.0f, const char* pszShell = "")
{
    TRACER record;
    record.shellMesh = pszShell;
    record.tracerSize = float2{fLength, 0.2f};
    record.tracerColor = float4{1.0f, 0.5f, 0.25f, 1.0f};
    record.tracerIntensity = float4{2.0f, 2.0f, 2.0f, 1.0f};
    record.smokeSize = float2{fSmokeLength, 0.4f};
    record.smokeColor = float4{0.5f, 0.5f, 0.5f, 0.5f};
    return record;
}

class TracerManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().Unbind();
        CurrentFrame().fGameTime = 10.0f;
        CurrentFrame().fStep = 0.1f;
        CurrentFrame().vcOrigin = float3{};
    }
    void TearDown() override { CurrentFrame().Unbind(); }

    // One frame: the update marks the lists stale, a pass collects them.
    void Frame(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        m_manager.Update(float4x3::Identity());
        m_manager.AddToRenderCycle(m_camera, 1, 0);
    }

    CTracerManager m_manager;
    TracerPassCamera m_camera{1};
};

TEST_F(TracerManagerTest, HandlesNameGroupAndSlot)
{
    // A shot without tracer of a record without shell has no tracer at all.
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f), false, 10.0f), -1);
    EXPECT_EQ(m_manager.GetGroupCount(), 0u);

    // A handle is group * 65536 + slot: the first two records land in group 0, slots 0 and 1, so
    // their handles are simply 0 and 1.
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f), true, 10.0f), 0);
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f), true, 10.0f), 1);
    // A shell mesh opens its own group; the same name and texture share it.
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f, 0.0f, "a.vq"), true, 10.0f), 65536);
    // Without a tracer this shot still gets a handle, 131072, because its record has a shell, and
    // "b.vq" opens group 2. The next "a.vq" goes back to group 1 and takes slot 1, giving 65536 +
    // 1.
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f, 0.0f, "b.vq"), false, 10.0f), 2 * 65536);
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f, 0.0f, "a.vq"), true, 10.0f), 65537);
    // Records without shell go to group 0 whatever it holds.
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f), true, 10.0f), 2);
    ASSERT_EQ(m_manager.GetGroupCount(), 3u);
    EXPECT_EQ(m_manager.GetGroup(1).name, "a.vq");

    // A shot without tracer keeps zero sizes but still carries its shell.
    const CTracerManager::TRACER_DATA* pShellOnly = m_manager.GetTracer(2 * 65536);
    ASSERT_NE(pShellOnly, nullptr);
    EXPECT_TRUE(pShellOnly->hasShell);
    EXPECT_EQ(pShellOnly->tracerSize.x, 0.0f);

    // Neither half of a handle may run past its array: 3 is slot 3 of group 0, which holds slots 0
    // to 2; 65536 + 2 is slot 2 of group 1, which holds two; 3 * 65536 names a fourth group;
    // 0x7FFF0000 names group 32767.
    for (int32_t nInvalid : {-1, 3, 65536 + 2, 3 * 65536, 0x7FFF0000})
        EXPECT_EQ(m_manager.GetTracer(nInvalid), nullptr) << nInvalid;
    // ReleaseTracer takes the handle by reference and sets it to -1 even when it names no tracer,
    // hence a variable and not a literal.
    int32_t nHandle = 3 * 65536;
    m_manager.ReleaseTracer(nHandle, 10.0f);
    EXPECT_EQ(nHandle, -1);
    m_manager.SetTracerPosition(7, float3{1, 2, 3});
}

TEST_F(TracerManagerTest, VelocityComesFromTheSecondPlacementOn)
{
    CTracerManager::TRACER_DATA& t = *m_manager.GetTracer(m_manager.AddTracer(TracerRecord(6.0f), true, 10.0f));
    // A new slot carries kUnplaced in position.x. It tells the first placement from later ones, so
    // that the jump from this marker to the real place is not taken for speed.
    EXPECT_EQ(t.position.x, CTracerManager::TRACER_DATA::kUnplaced);
    m_manager.SetTracerPosition(t, float3{1, 0, 0});
    EXPECT_EQ(t.position, (float3{1, 0, 0}));
    EXPECT_EQ(t.velocity, float3{}) << "the first placement sets no velocity";
    m_manager.SetTracerPosition(t, float3{1, 0, 5});
    EXPECT_FLOAT_EQ(t.velocity.z, 50.0f) << "5 units over a step of 0.1";
    // The same point changes nothing; a step too small keeps the velocity.
    m_manager.SetTracerPosition(t, float3{1, 0, 5});
    EXPECT_FLOAT_EQ(t.velocity.z, 50.0f);
    // With a step of 0 the division by the step has no usable result, so the old 50 stays while
    // the position still moves on to 9.
    CurrentFrame().fStep = 0.0f;
    m_manager.SetTracerPosition(t, float3{1, 0, 9});
    EXPECT_FLOAT_EQ(t.velocity.z, 50.0f);
    EXPECT_EQ(t.position.z, 9.0f);
}

// Each row runs the same life: placed twice, released at time 10, collected once at 10 + since. A
// released tracer that moves stays during its first second, and after that as long as v^2 * s is
// below L^2, L being the longer of tracer and smoke.
TEST_F(TracerManagerTest, ReleasedTracersFlyOnUntilTheyHaveFlownTheirLength)
{
    struct Case {
        const char* what;
        float speed;       // along z after the release
        float length;      // tracer length
        float smoke;       // smoke length
        float since;       // seconds after the release of the collection
        bool kept;
    };
    // With the numbers of the rows: 50^2 * 1 = 2500 is past 6^2 = 36, so the tracer goes; 2^2 * 1
    // = 4 is below, so it stays; 2^2 * 9 = 36 just reaches the bound and goes. In the last row 7^2
    // * 1.5 = 73.5 exceeds 36 but not 12^2 = 144, which shows that the smoke length decides there.
    const Case cases[] = {
        {"released at rest", 0.0f, 6.0f, 0.0f, 0.0f, false},
        {"within the first second", 50.0f, 6.0f, 0.0f, 0.99f, true},
        {"at one second, fast enough", 50.0f, 6.0f, 0.0f, 1.0f, false},
        {"at one second, slower than its length", 2.0f, 6.0f, 0.0f, 1.0f, true},
        {"slow, once v^2 s reaches L^2", 2.0f, 6.0f, 0.0f, 9.0f, false},
        {"the longer smoke counts", 7.0f, 6.0f, 12.0f, 1.5f, true},
    };
    for (const Case& c : cases) {
        CTracerManager manager;
        CurrentFrame().fGameTime = 10.0f;
        int32_t nHandle = manager.AddTracer(TracerRecord(c.length, c.smoke), true, 10.0f);
        CTracerManager::TRACER_DATA& t = *manager.GetTracer(nHandle);
        // With a step of 1 the velocity equals the distance between the two placements: none for
        // the first at the origin, then c.speed along z.
        CurrentFrame().fStep = 1.0f;
        manager.SetTracerPosition(t, float3{0, 0, 0});
        manager.SetTracerPosition(t, float3{0, 0, c.speed});
        manager.ReleaseTracer(nHandle, 10.0f);
        CurrentFrame().fGameTime = 10.0f + c.since;
        manager.Update(float4x3::Identity());
        manager.AddToRenderCycle(m_camera, 1, 0);
        EXPECT_EQ(manager.GetTracerList().size(), c.kept ? 1u : 0u) << c.what;
        EXPECT_EQ(manager.GetGroup(0).tracers.size(), c.kept ? 1u : 0u) << c.what;
        if (c.kept && !manager.GetTracerList().empty()) {
            const CTracerManager::TRACER_SHADER_DATA& e = manager.GetTracerList()[0];
            // At its release the tracer stands at z = speed, and it then covers speed * since: for
            // 50 and 0.99 that is 50 * 1.99 = 99.5.
            EXPECT_NEAR(e.position.z, c.speed * (1.0f + c.since), 1e-3f) << c.what << ": flies on";
            EXPECT_NEAR(e.sinceRelease, c.since, 1e-5f) << c.what;
        }
    }
}

TEST_F(TracerManagerTest, TheFrameListsFollowTheSlots)
{
    // The first record of an empty manager opens group 0 even though it has a shell, so all three
    // tracers here share group 0 as slots 0, 1 and 2. Created at 9.5, this one is 0.5 old in the
    // frame at 10.
    const int32_t nShell = m_manager.AddTracer(TracerRecord(6.0f, 12.0f, "shell.vq"), true, 9.5f);
    const int32_t nPlain = m_manager.AddTracer(TracerRecord(0.0f, 0.0f, "shell.vq"), true, 10.0f);
    int32_t nLast = m_manager.AddTracer(TracerRecord(6.0f, 0.0f, "shell.vq"), true, 10.0f);
    m_manager.SetTracerPosition(nShell, float3{1, 2, 3});
    m_manager.SetTracerPosition(nLast, float3{0, 0, 1});
    Frame(10.0f);
    // Every carried tracer shows its shell; only sized tracers and trails draw.
    EXPECT_EQ(m_manager.GetGroup(0).shells.size(), 3u);
    ASSERT_EQ(m_manager.GetTracerList().size(), 2u);
    ASSERT_EQ(m_manager.GetSmokeList().size(), 1u);
    const CTracerManager::TRACER_SHADER_DATA& e = m_manager.GetTracerList()[0];
    EXPECT_EQ(e.position, (float3{1, 2, 3}));
    EXPECT_EQ(e.colour, (float4{1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(e.intensity.x, 2.0f);
    EXPECT_FLOAT_EQ(e.age, 0.5f);
    EXPECT_EQ(e.sinceRelease, CTracerManager::kNotReleased);
    EXPECT_EQ(m_manager.GetSmokeList()[0].size.x, 12.0f);

    // Freed at rest, the last slot goes and the array is cut after the last
    // taken one; the next tracer takes the first free slot.
    m_manager.ReleaseTracer(nLast, 10.0f);
    (void)nPlain;
    int32_t nFirst = nShell;
    m_manager.ReleaseTracer(nFirst, 10.0f);
    // Both tracers were placed once and thus have no velocity, so the collection at 10.1 drops
    // them without waiting for their first second to pass.
    Frame(10.1f);
    // Slot 1 is still taken, so the array may not be cut below it; closing the gap at slot 0 would
    // change what handle 1 names.
    EXPECT_EQ(m_manager.GetGroup(0).tracers.size(), 2u) << "slot 0 freed, slot 2 cut";
    EXPECT_EQ(m_manager.GetGroup(0).shells.size(), 1u);
    EXPECT_EQ(m_manager.AddTracer(TracerRecord(6.0f, 0.0f, "shell.vq"), true, 10.1f), 0);
}

TEST_F(TracerManagerTest, ListsAreRebuiltOncePerUpdateNotPerPass)
{
    m_manager.SetTracerPosition(m_manager.AddTracer(TracerRecord(6.0f), true, 10.0f), float3{});
    Frame(10.0f);
    ASSERT_EQ(m_manager.GetTracerList().size(), 1u);
    // A second pass of the same frame keeps the lists as they were.
    m_manager.SetTracerPosition(m_manager.AddTracer(TracerRecord(6.0f), true, 10.0f), float3{});
    // The pass bits differ from the 1 of the fixture's camera, yet no Update lies between the two
    // passes, so the lists are not collected anew and the second tracer is still absent.
    TracerPassCamera reflection(0x10);
    m_manager.AddToRenderCycle(reflection, 1, 0);
    EXPECT_EQ(m_manager.GetTracerList().size(), 1u);
    Frame(10.1f);
    EXPECT_EQ(m_manager.GetTracerList().size(), 2u);
}

TEST_F(TracerManagerTest, GetInstanceBuildsOneManagerUntilItIsGone)
{
    ASSERT_EQ(CTracerManager::Existing(), nullptr);
    CTracerManager* pManager = CTracerManager::GetInstance();
    EXPECT_EQ(CTracerManager::GetInstance(), pManager);
    EXPECT_EQ(CTracerManager::Existing(), pManager);
    // Two GetInstance calls are balanced by a single Release, so asking again for the manager
    // takes no further reference.
    pManager->Release();
    EXPECT_EQ(CTracerManager::Existing(), nullptr);
}

// Emitters of the one effect "trail", made as plain objects under their parent.
struct TrailParticles : WorldParticles {
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        return sName == "trail" ? &effect : nullptr;
    }
    CAbstract3DObject* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc*, uint32_t) override
    {
        auto* pEmitter = new CAbstract3DObject();
        if (pParent)
            pParent->AttachChild(pEmitter);
        return pEmitter;
    }
    void StartEmitterEndless(CAbstract3DObject* pEmitter, float fStartTime) override
    {
        // The pointers are kept without a reference: once a trail is released, its entry may still
        // be counted but must not be followed.
        started.push_back({pEmitter, fStartTime});
    }
    ParticleEffectDesc effect;
    std::vector<std::pair<CAbstract3DObject*, float>> started;
};

TEST_F(TracerManagerTest, ATracerShotTrailsItsSmokeEffectUntilReleased)
{
    TrailParticles particles;
    WorldParticles::Set(&particles);
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    // The trails are created under the root bound to the frame, so it has to be bound before a
    // tracer with a known effect is added.
    CurrentFrame().Bind(*pRoot);
    CurrentFrame().fGameTime = 10.0f;
    const uint32_t nChildren = pRoot->GetChildCount();
    TRACER record = TracerRecord(6.0f);
    record.smokeEffect = "trail";
    TRACER unknown = TracerRecord(6.0f);
    unknown.smokeEffect = "nothing";
    {
        CTracerManager manager;
        EXPECT_EQ(manager.AddTracer(record, false, 10.0f), -1);
        manager.AddTracer(unknown, true, 10.0f);
        EXPECT_TRUE(particles.started.empty()) << "no tracer, or an effect nobody knows: no trail";
        int32_t nHandle = manager.AddTracer(record, true, 10.0f);
        ASSERT_EQ(particles.started.size(), 1u);
        CAbstract3DObject* pEmitter = particles.started[0].first;
        EXPECT_EQ(particles.started[0].second, 10.0f);
        EXPECT_EQ(pEmitter->GetParent(), pRoot);
        manager.SetTracerPosition(nHandle, float3{4, 5, 6});
        EXPECT_EQ(pEmitter->GetLocalMatrix().Translation(), (float3{4, 5, 6})) << "the trail follows";
        manager.ReleaseTracer(nHandle, 10.0f);
        EXPECT_EQ(pRoot->GetChildCount(), nChildren) << "released, the trail is gone";
        // A trail still carried goes with the manager.
        manager.AddTracer(record, true, 10.0f);
        EXPECT_EQ(pRoot->GetChildCount(), nChildren + 1);
    }
    EXPECT_EQ(pRoot->GetChildCount(), nChildren);
    pRoot->Release();
    CurrentFrame().bInLogic = false;
    WorldParticles::Set(nullptr);
}

// Records read from a file find their shell mesh from the file's folder.
class TracerRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" /
                                            "WEAPONS" / "_AMMO_TYPES" / "shell.vq";
        std::filesystem::create_directories(m_data.GameData() / "AMMO");
        std::filesystem::copy_file(built, m_data.GameData() / "AMMO" / "shell.vq");
        std::filesystem::copy_file(built, m_data.GameData() / "AMMO" / "upper.VQ");
        m_data.Write("AMMO/shell.txt", "not a mesh");
        // The length 8 is given because the bytes contain zeros: built from a plain C string, the
        // content would end after three bytes.
        m_data.Write("AMMO/broken.vq", std::string("vq\x03\x00\x01\x00\xff\xff", 8));
    }
    TRACER Load(const std::string& sShell)
    {
        m_data.Write("AMMO/tracer.xml", "<root><shell_mesh>" + sShell +
                                            "</shell_mesh><tracer_size><x val=\"6\"/><y val=\"0.2\"/>"
                                            "</tracer_size><creation_time_offset val=\"0.25\"/></root>");
        XmlDocument doc(m_data.DataPath("AMMO/tracer.xml"), false);
        TRACER record;
        record.LoadXml(doc);
        return record;
    }

    testsupport::GameDataFolder m_data;
};

TEST_F(TracerRecordTest, OnlyADotVqMeshGivesAShell)
{
    struct Case {
        const char* shell;
        bool loaded;
    };
    for (const Case& c : {Case{"shell.vq", true}, Case{"upper.VQ", true}, Case{"shell.txt", false},
                          Case{"missing.vq", false}, Case{"broken.vq", false}, Case{"", false}}) {
        const TRACER record = Load(c.shell);
        // A mesh that does not load costs the record neither its name nor its other fields;
        // vertices and indices are then empty together.
        EXPECT_EQ(record.shellMesh, c.shell);
        EXPECT_EQ(record.tracerSize.x, 6.0f) << c.shell;
        EXPECT_EQ(record.creationTimeOffset, 0.25f) << c.shell;
        EXPECT_EQ(!record.shellVertices.IsEmpty(), c.loaded) << c.shell;
        EXPECT_EQ(!record.shellIndices.IsEmpty(), c.loaded) << c.shell;
        // An index at or past the vertex count would point outside the mesh. A record without a
        // mesh gives this loop nothing to check.
        for (uint16_t index : record.shellIndices)
            ASSERT_LT(index, record.shellVertices.GetSize()) << c.shell;
    }
}

} // namespace
