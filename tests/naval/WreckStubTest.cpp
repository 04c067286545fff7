// Wreck stubs at sea: parked out of the way until thrown, then tumbling,
// smoking and splashing until they have sunk deep enough to go; a vessel
// parks the stubs of its description and throws them as it explodes.
#include "SeaSceneFixture.h"

#include "physics/PhysModel.h"
#include "world/CGameObject.h"
#include "world/CStubObject.h"
#include "world/ObjectPtr.h"
#include "world/WorldServices.h"

#include <fstream>
#include <map>

namespace navaltest {
namespace {

// Emitters as plain objects, with their state and density.
struct StubSmoke : WorldParticles {
    // Only "smoke" is known. The address of m_effect is just a non-null token: CreateEmitter
    // ignores the description, so nothing reads through it. For other names the null result stands
    // for an effect that does not exist.
    const ParticleEffectDesc* FindEffect(const StringA& sName) override
    {
        return sName == "smoke" ? reinterpret_cast<const ParticleEffectDesc*>(&m_effect) : nullptr;
    }
    // The parent argument is ignored, so the returned emitter hangs nowhere until the caller
    // attaches it.
    CAbstract3DObject* CreateEmitter(CAbstract3DObject*, const ParticleEffectDesc*, uint32_t) override
    {
        return new CAbstract3DObject();
    }
    void StartEmitterEndless(CAbstract3DObject* pEmitter, float) override { active[pEmitter] = true; }
    void StopEmitter(CAbstract3DObject* pEmitter) override { active[pEmitter] = false; }
    void SetEmitterDensity(CAbstract3DObject* pEmitter, float fDensity) override { density[pEmitter] = fDensity; }
    // Looks up without inserting, so an emitter that was never started, or a null one, reads as
    // not smoking.
    bool IsEmitterActive(const CAbstract3DObject* pEmitter) const override
    {
        const auto it = active.find(pEmitter);
        return it != active.end() && it->second;
    }

    int m_effect = 0;
    std::map<const CAbstract3DObject*, bool> active;
    std::map<const CAbstract3DObject*, float> density;
};

struct StubSplashes : WorldWater {
    // Names and points are appended together, so equal indexes belong to the same splash as long
    // as neither list is cleared alone.
    void PlayWaterEffect(const StringA& sName, const float3& vcAt) override
    {
        names.emplace_back(sName.c_str());
        points.push_back(vcAt);
    }
    std::vector<std::string> names;
    std::vector<float3> points;
};

class WreckStubTest : public SeaSceneFixture {
protected:
    void SetUp() override
    {
        // The scene is built first and the recording services are put in afterwards, before any
        // test body creates a stub.
        SeaSceneFixture::SetUp();
        WorldParticles::Set(&m_smoke);
        WorldWater::Set(&m_splashes);
    }
    void TearDown() override
    {
        // The scene goes first, so objects destroyed with it still find the services; the globals
        // are then cleared before the members they point at die.
        SeaSceneFixture::TearDown();
        WorldWater::Set(nullptr);
        WorldParticles::Set(nullptr);
    }
    StringA Shipped() const { return m_data.DataPath("NAVALS/Transport/stub.xml"); }
    // A description beside the shipped one, its body as heavy as given.
    StringA Write(const std::string& sName, const std::string& sFields, const std::string& sPhys = "stub_phys.pvq")
    {
        const std::string sPath = (m_data.GameData() / "NAVALS" / "Transport" / sName).string();
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete on disk before a caller has a stub read it.
        std::ofstream(sPath) << "<?xml version=\"1.0\"?>\n<root>\n<phys_model><file_name>" << sPhys
                             << "</file_name></phys_model>\n" << sFields << "</root>\n";
        return sPath.c_str();
    }
    CStubObject* Launched(const StringA& sFile, const float3& vcAt, float fSpeed)
    {
        // EXPECT is used because ASSERT cannot return from a function with a result. A failed
        // creation therefore comes back as null, and the caller has to assert on it.
        CStubObject* pStub = CStubObject::Create(sFile);
        EXPECT_NE(pStub, nullptr);
        if (pStub)
            pStub->Launch(MatrixFromAngles(0.0f, 0.0f, 0.0f, vcAt), fSpeed, float3{0.5f, 0.0f, -0.5f});
        return pStub;
    }
    bool Smoking(const CStubObject& stub) const { return m_smoke.IsEmitterActive(stub.GetEmitter()); }
    // Not const because the map's operator[] inserts an entry; an emitter whose density was never
    // set reads as 0.
    float Density(const CStubObject& stub) { return m_smoke.density[stub.GetEmitter()]; }

    StubSmoke m_smoke;
    StubSplashes m_splashes;
};

TEST_F(WreckStubTest, ParkedAsleepFarAwayWithoutCollisionsUntilThrown)
{
    CStubObject* pStub = CStubObject::Create(Shipped());
    ASSERT_NE(pStub, nullptr);
    EXPECT_EQ(pStub->GetName(), "Naval_stub");
    EXPECT_EQ(pStub->GetTypeId(), CStubObject::TYPEID);
    CPhysActor* pActor = pStub->GetActor();
    ASSERT_NE(pActor, nullptr);
    EXPECT_EQ(pActor->GetCollisionGroup(), CStubObject::kPhysGroup);
    EXPECT_TRUE(pActor->IsSleeping());
    EXPECT_FALSE(pActor->IsCollisionEnabled());
    // The parking place is checked only against limits, 10000 either way in x and z and 5 to 10000
    // in height, so the test does not depend on an exact spot.
    const float3 p = pActor->GetGlobalPosition();
    EXPECT_LE(std::fabs(p.x), 10000.0f);
    EXPECT_LE(std::fabs(p.z), 10000.0f);
    EXPECT_GE(p.y, 5.0f);
    EXPECT_LE(p.y, 10000.0f);
    // A parked stub has no parent, so no scene release would reach it; this test releases it
    // itself at the end.
    EXPECT_EQ(pStub->GetParent(), nullptr);
    ASSERT_NE(pStub->GetMeshObject(), nullptr);
    ASSERT_NE(pStub->GetEmitter(), nullptr);
    EXPECT_EQ(pStub->GetEmitter()->GetParent(), static_cast<CAbstract3DObject*>(pStub->GetMeshObject())) << "the smoke rides on the mesh's locator";
    EXPECT_FALSE(Smoking(*pStub));
    Frames(FramesFor(1.0f));
    EXPECT_TRUE(pActor->IsSleeping()) << "nothing moves a parked stub";
    pStub->Release();
}

TEST_F(WreckStubTest, ThrownAlongTheCentreOfMassItTumblesSmokesAndGoesBelowFifty)
{
    // The body's centre of mass lies 0.5 above its origin: a pose pitched
    // forward by 90 degrees throws it along the pose's forward axis.
    CStubObject* pStub = CStubObject::Create(Shipped());
    ASSERT_NE(pStub, nullptr);
    ObjectPtr stub(pStub);
    const float4x3 mxPose = MatrixFromAngles(0.0f, 1.5707964f, 0.0f, float3{0.0f, 10.0f, 0.0f});
    pStub->Launch(mxPose, 30.0f, float3{1.0f, -1.0f, 0.5f});
    CPhysActor* pActor = pStub->GetActor();
    EXPECT_TRUE(pActor->IsCollisionEnabled());
    EXPECT_FALSE(pActor->IsSleeping());
    EXPECT_EQ(pStub->GetParent(), m_pRoot);
    // The offset from the pose's origin to the centre of mass is read after the launch, so the
    // pose has already turned it once, and it is then turned by the pose again. Here the upward
    // offset is laid along the world's z by the pitch, and the second turn makes it the pose's
    // forward axis.
    const float3 vcAlong = TransformDirection(Normalize(pActor->GetCMassGlobalPosition() - mxPose.Translation()), mxPose);
    const float3 v = pActor->GetLinearVelocity();
    EXPECT_NEAR(v.x, vcAlong.x * 30.0f, 0.01f);
    EXPECT_NEAR(v.y, vcAlong.y * 30.0f, 0.01f);
    EXPECT_NEAR(v.z, vcAlong.z * 30.0f, 0.01f);
    EXPECT_NEAR(pActor->GetAngularVelocity().x, 1.0f, 0.01f);
    EXPECT_TRUE(Smoking(*pStub));
    EXPECT_FLOAT_EQ(Density(*pStub), pStub->emy_density);

    float fDeepest = 0.0f;
    // The ObjectPtr is tested before each use of the raw pointer, because the stub may be
    // destroyed during any frame.
    for (int i = 0; i < FramesFor(180.0f) && stub.Get(); ++i) {
        // The height is sampled before the frame runs, so the last sample is from just before the
        // stub went. That is why it must lie between -50 and -40 and not beyond.
        fDeepest = std::min(fDeepest, pStub->GetLocalMatrix().Translation().y);
        Frames(1);
    }
    EXPECT_EQ(stub.Get(), nullptr) << "the stub sank below 50 and left the root";
    EXPECT_GE(fDeepest, -50.0f);
    EXPECT_LT(fDeepest, -40.0f);
}

TEST_F(WreckStubTest, SmokeFullThenFadingAndStoppedAtHalfStrength)
{
    // A kinematic body stays where it is thrown: only the time ends the smoke.
    const std::string sPhys = "<mesh_file>gag.vq</mesh_file><emitter>smoke</emitter><emy_density val=\"2\"/>";
    // Full smoke lasts fTime and then fades over fFading; each sample gives an age and the density
    // expected there.
    struct Case {
        float fTime, fFading;
        std::vector<std::pair<float, float>> densities; // (age, density) while smoking
        float fStoppedBy;
    };
    // With density 2, full time 10 and fading 20, age 15 gives 2 * (1 - 5 / 20) = 1.5 and age 19.8
    // gives 2 * (1 - 9.8 / 20) = 1.02. Half strength comes at age 20, so by 20.2 the smoke is off.
    // With no fading time it stays at 2 until age 10 and is off by 10.2.
    const Case cases[] = {
        {10.0f, 20.0f, {{5.0f, 2.0f}, {15.0f, 1.5f}, {19.8f, 1.02f}}, 20.2f},
        {10.0f, 0.0f, {{5.0f, 2.0f}, {9.8f, 2.0f}}, 10.2f},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string sFields = sPhys + "<emy_time val=\"" + std::to_string(c.fTime) + "\"/><emy_fading_time val=\"" +
                                    std::to_string(c.fFading) + "\"/>";
        // The counter rises here, so the launch below already sees the new value: held0.xml is
        // thrown at x = 50 and held1.xml at x = 100, apart from each other.
        CStubObject* pStub = CStubObject::Create(Write("held" + std::to_string(n++) + ".xml", sFields));
        ASSERT_NE(pStub, nullptr);
        pStub->GetPhysModel()->MakeKinematic();
        pStub->Launch(MatrixFromAngles(0.0f, 0.0f, 0.0f, float3{50.0f * n, 20.0f, 0.0f}), 30.0f, float3{});
        EXPECT_EQ(LengthSq(pStub->GetActor()->GetLinearVelocity()), 0.0f) << "a kinematic body is not thrown";
        ObjectPtr stub(pStub);
        float fAge = 0.0f;
        for (const auto& [fAt, fDensity] : c.densities) {
            // Ages are absolute, so only the difference is run: 5, then 10, then 4.8 seconds in
            // the first case.
            Frames(FramesFor(fAt - fAge));
            fAge = fAt;
            ASSERT_TRUE(Smoking(*pStub)) << c.fFading << " at " << fAt;
            EXPECT_NEAR(Density(*pStub), fDensity, 0.02f) << c.fFading << " at " << fAt;
            EXPECT_NEAR(pStub->GetEmitterAge(), fAt, 0.1f) << "the age follows the game clock";
        }
        Frames(FramesFor(c.fStoppedBy - fAge));
        EXPECT_FALSE(Smoking(*pStub)) << c.fFading;
        EXPECT_NE(stub.Get(), nullptr) << "a held stub stays";
        // The body is held at height 20 and never sinks, so it has to be released by hand.
        pStub->Release();
    }
    // The case without fading time must not lead to a division by zero that ends up in the log.
    EXPECT_FALSE(m_log.Contains("NaN"));
}

TEST_F(WreckStubTest, FallingFasterThanFiveStopsTheSmokeAtOnce)
{
    // Thrown with speed 0, the stub simply drops. A gravity near 9.8 would give about 2.9 units a
    // second at 0.3 s and 6.9 at 0.7 s, on either side of the limit of 5.
    CStubObject* pStub = Launched(Shipped(), float3{0.0f, 200.0f, 0.0f}, 0.0f);
    ASSERT_NE(pStub, nullptr);
    ObjectPtr stub(pStub);
    Frames(FramesFor(0.3f));
    EXPECT_TRUE(Smoking(*pStub)) << "slow yet";
    Frames(FramesFor(0.4f));
    EXPECT_FALSE(Smoking(*pStub)) << "over 5 units a second down after 0.6 s";
    EXPECT_LT(pStub->GetEmitterAge(), 1.0f);
    pStub->Release();
}

TEST_F(WreckStubTest, SplashOnlyWhereTheVerticalMotionTurnsFastEnough)
{
    // Thrown up from high above the sea the stub turns once, at the top of
    // its arc, where it barely moves.
    struct Case {
        const char* pszEffect;
        float fThreshold;
        size_t nSplashes;
    };
    // With threshold 0 the slow turn at the top is enough for one splash; with 25 the same turn is
    // too slow for any.
    const Case cases[] = {{"splash", 0.0f, 1}, {"splash", 25.0f, 0}, {"", 0.0f, 0}};
    for (const Case& c : cases) {
        // Only the names are cleared. The points may stay, as the first case is the only one that
        // reads them.
        m_splashes.names.clear();
        CStubObject* pStub = CStubObject::Create(Shipped());
        ASSERT_NE(pStub, nullptr);
        pStub->water_effect = c.pszEffect;
        pStub->velocity_thresh = c.fThreshold;
        // The unturned pose throws the stub straight up, since its centre of mass lies above its
        // origin. Starting at 500, it stays far above the sea for the whole two seconds, so the
        // top of the arc is the only turn.
        pStub->Launch(MatrixFromAngles(0.0f, 0.0f, 0.0f, float3{0.0f, 500.0f, 0.0f}), 10.0f, float3{});
        Frames(FramesFor(2.0f));
        EXPECT_EQ(m_splashes.names.size(), c.nSplashes) << c.pszEffect << " " << c.fThreshold;
        if (c.nSplashes) {
            EXPECT_EQ(m_splashes.names[0], "splash");
            // The splash is placed where the stub turned, above the starting height, and not down
            // on the water.
            EXPECT_GT(m_splashes.points[0].y, 500.0f);
        }
        pStub->Release();
    }
}

TEST_F(WreckStubTest, BadDescriptionsAreLoggedAndGetDefaults)
{
    // A missing description gives null and a log entry rather than a half-built stub; an empty
    // file name also gives null.
    EXPECT_EQ(CStubObject::Create(m_data.DataPath("NAVALS/Transport/none.xml")), nullptr);
    EXPECT_TRUE(m_log.Contains("No wreck stub description"));
    EXPECT_EQ(CStubObject::Create(StringA()), nullptr);

    // The body is the one part a stub cannot do without: the named physics file does not exist, so
    // creation fails.
    EXPECT_EQ(CStubObject::Create(Write("nobody.xml", "<mesh_file>gag.vq</mesh_file>", "none.pvq")), nullptr);
    EXPECT_TRUE(m_log.Contains("has no physics body"));

    // No mesh, no emitter and no other key: a bare body that neither smokes nor splashes.
    CStubObject* pStub = CStubObject::Create(Write("bare.xml", "<mesh_file>missing.vq</mesh_file>"));
    // A missing mesh is only logged. The stub is still created, and its mesh and emitter stay
    // null.
    ASSERT_NE(pStub, nullptr);
    EXPECT_TRUE(m_log.Contains("Wreck stub mesh 'missing.vq' not found"));
    EXPECT_EQ(pStub->GetMeshObject(), nullptr);
    EXPECT_EQ(pStub->GetEmitter(), nullptr);
    // Keys absent from the description read as 0.
    EXPECT_EQ(pStub->emy_time, 0.0f);
    EXPECT_EQ(pStub->emy_fading_time, 0.0f);
    EXPECT_EQ(pStub->velocity_thresh, 0.0f);
    ObjectPtr stub(pStub);
    pStub->Launch(MatrixFromAngles(0.0f, 0.0f, 0.0f, float3{0.0f, 100.0f, 0.0f}), 10.0f, float3{});
    // Three seconds take the stub past the top of its arc, where a stub with a water effect could
    // splash.
    Frames(FramesFor(3.0f));
    EXPECT_TRUE(m_splashes.names.empty());
    EXPECT_NE(stub.Get(), nullptr);
    pStub->Release();

    // StubSmoke knows no "fog", so the lookup gives null and the stub has to live without an
    // emitter.
    CStubObject* pNoSmoke = CStubObject::Create(Write("nosmoke.xml", "<emitter>fog</emitter>"));
    ASSERT_NE(pNoSmoke, nullptr);
    EXPECT_EQ(pNoSmoke->GetEmitter(), nullptr);
    pNoSmoke->Release();
}

TEST_F(WreckStubTest, TheTransportParksItsStubsAndThrowsThemAsItExplodes)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    ASSERT_EQ(pTransport->GetStubs().GetSize(), 2u);
    std::vector<ObjectPtr> stubs;
    // The pointers are copied out first, because the vessel's list is empty once the stubs are
    // thrown.
    for (CStubObject* pStub : pTransport->GetStubs()) {
        EXPECT_EQ(pStub->GetParent(), nullptr);
        stubs.emplace_back(pStub);
    }
    pTransport->ExplodeNow();
    // No frame has run since ExplodeNow, so the stubs are thrown within the call itself.
    EXPECT_EQ(pTransport->GetStubs().GetSize(), 0u);
    for (ObjectPtr& stub : stubs) {
        auto* pStub = dynamic_cast<CStubObject*>(stub.Get());
        ASSERT_NE(pStub, nullptr);
        EXPECT_TRUE(pStub->IsLaunched());
        EXPECT_EQ(pStub->GetParent(), m_pRoot);
        const float fSpeed = std::sqrt(LengthSq(pStub->GetActor()->GetLinearVelocity()));
        // The throwing speed is expected between 20 and 40, with 0.1 allowed for rounding.
        EXPECT_GE(fSpeed, 19.9f);
        EXPECT_LE(fSpeed, 40.1f);
        EXPECT_TRUE(Smoking(*pStub));
    }
    Frames(2);
    // The thrown stubs now hang under the root, so releasing the vessel must not take them along.
    pTransport->Release();
    for (ObjectPtr& stub : stubs)
        EXPECT_NE(stub.Get(), nullptr) << "a thrown stub outlives its vessel";
}

TEST_F(WreckStubTest, ParkedStubsGoWithTheirVessel)
{
    CNavalObject* pTransport = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    std::vector<ObjectPtr> stubs;
    for (CStubObject* pStub : pTransport->GetStubs())
        stubs.emplace_back(pStub);
    // Without this count an empty list would let the loop below pass without checking anything.
    ASSERT_EQ(stubs.size(), 2u);
    // Parked stubs have no parent, so it falls to the vessel to free them; the pointers turning
    // null show that it did.
    pTransport->Release();
    for (ObjectPtr& stub : stubs)
        EXPECT_EQ(stub.Get(), nullptr);
}

} // namespace
} // namespace navaltest
