// The searchlight: which vessels its cone lights, switching and the switch
// sound, a dying vessel's flicker and burn-out, hits, the sweep that
// resumes after the player let go, peers' aim, and the torpedo boat's own
// light switched on by its vessel.
#include "../naval/SeaSceneFixture.h"

#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/NavalServices.h"
#include "naval/NavalSearchlights.h"
#include "platform/os/Random.h"
#include "soundscene/C3DSound.h"
#include "view/CSpotLight.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedoSight.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/HitSources.h"
#include "world/ItemFactoryTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A vessel as the registry sees it: a sea object of the vessels' kind,
// placed by hand, that tells whether a light marked it this frame.
class LitTarget : public CAbstractInteractiveObject {
public:
    // The world matrix is set by hand along with the local one, so the vessel stands at vcAt
    // before any scene update has run. The cone cases call LightVessels straight after attaching
    // it.
    LitTarget(const float3& vcAt, int32_t nSide)
    {
        m_pTypeId = WorldTypeIds::kNaval;
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        SetRelation(nSide);
        float4x3 m = float4x3::Identity();
        m.SetTranslation(vcAt);
        SetLocalMatrix(m);
        SetWorldMatrixRelative(m);
    }
    // Must mirror the registration in the constructor: the tests build these on the stack, and an
    // entry left behind would point at a dead object.
    ~LitTarget() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
    // Reading clears the mark, so each call answers only for the time since the one before. The
    // cone cases use this to ask the same vessel twice, lamp on and then off.
    bool TakeLit()
    {
        const bool b = m_bLighted;
        m_bLighted = false;
        return b;
    }
};

// A hit source with no owner and no speed. It ends the light all the same, so what counts in that
// test is that a source is there at all, not how fast it comes.
class Rammer : public IWeaponHit {
public:
    CAbstract3DObject* GetOwner() const override { return nullptr; }
    float GetMass() const override { return 100.0f; }
    float3 GetVelocity() const override { return {}; }
    void SetArmorFactor(float) override {}
    float GetArmorFactor() const override { return 1.0f; }
};

// The test writes the eye and the look straight into the fields; SetOrigin is ignored, so nothing
// moves the camera away from where the test put it.
class LookCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    float3 GetLookVector() const override { return vcLook; }
    float3 vcEye{};
    float3 vcLook{0.0f, 0.0f, 1.0f};
};

bool IsFinite(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class SearchlightTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        CSearchlightObject::RegisterKind();
        // The boat's tubes and sight load before its light.
        CNavalWeaponSocket::RegisterKind();
        CTorpedoSight::RegisterKind();
    }
    // The item tables are static and outlast a test, so the names are taken out here before the
    // base fixture goes down.
    void TearDown() override
    {
        CNavalSearchlightSocket::Items().Unregister("searchlight");
        CArmedObjectSearchlightSocket::Items().Unregister("searchlight");
        CNavalObject::RegisterItem("weapon_socket", nullptr);
        NavalCabinItems().Unregister("torpedo_sight");
        // The torpedo boat test points this at a camera on its own stack, which is already gone
        // when TearDown runs.
        CurrentFrame().pCamera = nullptr;
        SeaSceneFixture::TearDown();
    }

    // A light read from description text, in the scene at a point, looking
    // along +z (its light hangs on no mesh).
    CSearchlightObject* MakeLight(const std::string& sLight, const float3& vcAt = {0.0f, 10.0f, 0.0f})
    {
        auto* pLight = CSearchlightObject::Create();
        XmlDocument doc;
        // The text is wrapped in a root element, so a case passes only the light's own element.
        doc.ParseText(("<root>" + sLight + "</root>").c_str());
        pLight->LoadXml(doc);
        float4x3 m = float4x3::Identity();
        m.SetTranslation(vcAt);
        pLight->SetLocalMatrix(m);
        m_pRoot->AttachChild(pLight);
        // The qualified call skips virtual dispatch: the transform is brought up to date without
        // running any per-frame logic of the searchlight itself.
        pLight->CAbstract3DObject::Update(float4x3::Identity());
        return pLight;
    }
    static std::string SpotLight(float fRange, float fCone)
    {
        return "<light><clsid>spot_light</clsid><color><x val=\"1\"/><y val=\"0.9\"/><z val=\"0.6\"/><w val=\"1\"/>"
               "</color><end val=\"" +
               std::to_string(fRange) + "\"/><phi val=\"" + std::to_string(fCone) + "\"/></light>";
    }
    // The step stays 0.1 s whatever the jump in time, so callers that run several frames should
    // advance the clock by 0.1 as well.
    void At(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        CurrentFrame().fStep = 0.1f;
    }
};

TEST_F(SearchlightTest, ConeLightsVesselsBySideAndDistance)
{
    // 50 m reach, a 45 degree cone along +z from (0, 10, 0).
    struct Case {
        const char* pszWhat;
        int32_t nLightSide;
        int32_t nVesselSide;
        float3 vcOffset;
        bool bLit;
    };
    // Offsets count from the light. Of the side pairs listed, only an enemy light on an enemy
    // vessel stays dark. {30, 0, 40} is exactly 50 m away and still lit; {30, 0, 40.5} is about
    // 50.4 m away and is not. The first of these lies 36.9 degrees off the axis, so the 45 degrees
    // must count from the axis to the edge, not across the whole cone; {20, 0, 10} lies at 63.4
    // degrees and falls outside.
    const Case cases[] = {
        {"enemy light, enemy vessel", RELATION_ENEMY, RELATION_ENEMY, {0, 0, 20}, false},
        {"enemy light, friendly vessel", RELATION_ENEMY, RELATION_FRIEND, {0, 0, 20}, true},
        {"friendly light, friendly vessel", RELATION_FRIEND, RELATION_FRIEND, {0, 0, 20}, true},
        {"friendly light, enemy vessel", RELATION_FRIEND, RELATION_ENEMY, {0, 0, 20}, true},
        {"neutral light, enemy vessel", RELATION_NEUTRAL, RELATION_ENEMY, {0, 0, 20}, true},
        {"at the light itself", RELATION_FRIEND, RELATION_FRIEND, {0, 0.005f, 0}, false},
        {"exactly at the reach", RELATION_FRIEND, RELATION_FRIEND, {30, 0, 40}, true},
        {"beyond the reach", RELATION_FRIEND, RELATION_FRIEND, {30, 0, 40.5f}, false},
        {"outside the cone", RELATION_FRIEND, RELATION_FRIEND, {20, 0, 10}, false},
        {"behind the light", RELATION_FRIEND, RELATION_FRIEND, {0, 0, -20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The light has no side set on itself; the case's side reaches it through this owner. The
        // owner stands 5 m behind the lamp, out of its cone.
        LitTarget owner({0.0f, 10.0f, -5.0f}, c.nLightSide);
        m_pRoot->AttachChild(&owner);
        CSearchlightObject* pLight = MakeLight(SpotLight(50.0f, 45.0f));
        pLight->SetOwner(&owner);
        LitTarget vessel(float3{0.0f, 10.0f, 0.0f} + c.vcOffset, c.nVesselSide);
        m_pRoot->AttachChild(&vessel);
        pLight->SwitchOn();
        pLight->LightVessels();
        EXPECT_EQ(vessel.TakeLit(), c.bLit);
        // Switched off it lights nothing.
        pLight->SwitchOff();
        // The mark was cleared by the TakeLit above, so one found now could only come from this
        // second call.
        pLight->LightVessels();
        EXPECT_FALSE(vessel.TakeLit());
        // Vessel and owner live on the stack and must leave the scene before the iteration ends;
        // the light is on the heap and goes by Release.
        m_pRoot->DetachChild(&vessel);
        m_pRoot->DetachChild(&owner);
        pLight->Release();
    }
}

TEST_F(SearchlightTest, WithoutLightNothingIsLitAndItLooksAhead)
{
    // A light of another class than spot_light leaves GetLight null. The queries below must still
    // answer: zeros for range, angle, colour and scale, and +z for the direction.
    CSearchlightObject* pLight = MakeLight("<light><clsid>point_light</clsid></light>");
    EXPECT_EQ(pLight->GetLight(), nullptr);
    // Friendly and dead ahead at 0.1 m, so neither its side nor its angle can be what keeps it
    // dark.
    LitTarget vessel({0.0f, 10.0f, 0.1f}, RELATION_FRIEND);
    m_pRoot->AttachChild(&vessel);
    pLight->SwitchOn();
    pLight->LightVessels();
    EXPECT_FALSE(vessel.TakeLit());
    EXPECT_EQ(pLight->GetLightRange(), 0.0f);
    EXPECT_EQ(pLight->GetLightAngle(), 0.0f);
    const float3 d = pLight->GetLightDirection();
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 1.0f);
    const float4 c = pLight->GetBeamColor();
    EXPECT_EQ(c.x + c.y + c.z + c.w, 0.0f);
    EXPECT_EQ(pLight->GetBeamScale(), 0.0f);
    m_pRoot->DetachChild(&vessel);
    pLight->Release();
}

TEST_F(SearchlightTest, SwitchingPlaysItsSampleAndADeadLightStaysDark)
{
    CSearchlightObject* pLight = MakeLight(SpotLight(100.0f, 10.0f));
    ASSERT_NE(pLight->GetSwitchSound(), nullptr);
    pLight->Enable();
    EXPECT_TRUE(pLight->IsEnabled());
    EXPECT_TRUE(pLight->GetLight()->IsEnabled());
    EXPECT_EQ(pLight->GetSwitchSound()->GetName(), StringA(CSearchlightObject::kSwitchOnSound));
    pLight->Toggle();
    EXPECT_FALSE(pLight->IsEnabled());
    EXPECT_FALSE(pLight->GetLight()->IsEnabled());
    EXPECT_EQ(pLight->GetSwitchSound()->GetName(), StringA(CSearchlightObject::kSwitchOffSound));
    // Disable tells whether it changed anything: false here, as the toggle already switched the
    // lamp off, and true below after it was toggled on again.
    EXPECT_FALSE(pLight->Disable());
    pLight->Toggle();
    EXPECT_TRUE(pLight->Disable());

    // A blast leaves it working; anything running into it ends it.
    pLight->Enable();
    pLight->OnExplosion(nullptr, float3{});
    EXPECT_TRUE(pLight->IsEnabled());
    EXPECT_FALSE(pLight->IsDead());
    // A collision without a hit source does not count; the same call with the rammer kills the
    // light and darkens it at once.
    pLight->OnCollision(nullptr, float3{});
    EXPECT_FALSE(pLight->IsDead());
    Rammer rammer;
    pLight->OnCollision(&rammer, float3{});
    EXPECT_TRUE(pLight->IsDead());
    EXPECT_FALSE(pLight->IsEnabled());
    // Death is final: neither way of switching on may bring the lamp back.
    pLight->Enable();
    pLight->TurnOn();
    EXPECT_FALSE(pLight->IsEnabled());
    pLight->Release();
}

TEST_F(SearchlightTest, DyingLightFlickersThenGoesOutForGood)
{
    // The flicker and the burn-out time are drawn at random; fixed seeds make each run repeatable
    // while still trying three different courses.
    for (uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        os::Random::Seed(seed);
        CSearchlightObject* pLight = MakeLight(SpotLight(100.0f, 10.0f));
        At(0.0f);
        pLight->Enable();
        pLight->StartDying();
        EXPECT_GE(pLight->GetBurnOutTime(), 10.0f);
        EXPECT_LE(pLight->GetBurnOutTime(), 18.0f);
        float fFirstToggle = -1.0f;
        float fDeath = -1.0f;
        bool bOn = true;
        // 200 steps of 0.1 s reach 20 s, past the latest burn-out at 18 s, so a light that never
        // dies ends the loop with fDeath still at -1 and fails the check below.
        for (int i = 1; i <= 200 && fDeath < 0.0f; ++i) {
            const float t = 0.1f * float(i);
            At(t);
            pLight->Update(float4x3::Identity());
            // Only the first change of state is kept; bOn then follows the lamp so that each frame
            // is compared with the one before.
            if (pLight->IsEnabled() != bOn && fFirstToggle < 0.0f)
                fFirstToggle = t;
            bOn = pLight->IsEnabled();
            if (pLight->IsDead())
                fDeath = t;
        }
        EXPECT_GT(fFirstToggle, 0.0f);
        // The extra 0.1 here and in the 18.1 below is one frame: an event due between two frames
        // shows only at the next one.
        EXPECT_LE(fFirstToggle, 8.1f);
        EXPECT_GE(fDeath, 10.0f);
        EXPECT_LE(fDeath, 18.1f);
        EXPECT_FALSE(pLight->IsEnabled());
        pLight->Enable();
        EXPECT_FALSE(pLight->IsEnabled());
        pLight->Release();
    }
}

TEST_F(SearchlightTest, DyingLightBelowTheWaterGoesOutAtOnce)
{
    // At a height of 0.5 m the light is out on its first update, 0.1 s after StartDying, while the
    // one at 10 m in the test above lasts 10 s or more.
    CSearchlightObject* pLight = MakeLight(SpotLight(100.0f, 10.0f), {0.0f, 0.5f, 0.0f});
    At(0.0f);
    pLight->Enable();
    pLight->StartDying();
    At(0.1f);
    pLight->Update(float4x3::Identity());
    EXPECT_TRUE(pLight->IsDead());
    EXPECT_FALSE(pLight->IsEnabled());
    pLight->Release();
}

TEST_F(SearchlightTest, PeersAimThatIsNotAPlaceIsIgnored)
{
    CSearchlightObject* pLight = MakeLight(SpotLight(100.0f, 10.0f));
    // A valid aim comes first, so there is a known direction that the bad points must leave alone.
    pLight->ApplyReplicatedAim({0.0f, 0.0f, 100.0f});
    const float3 vcAim = pLight->GetTurret()->GetTargetDirection();
    const float fNaN = std::nanf("");
    // Not a number, infinite, finite but so large that its square overflows a float (1e30 squared
    // is 1e60), and finite with a harmless square but too far off. The last lies behind the light,
    // so accepting it would flip the sign of z.
    for (const float3& p : {float3{fNaN, 0, 0}, float3{0, INFINITY, 0}, float3{1e30f, 0, 0}, float3{0, 0, -2e6f}}) {
        pLight->ApplyReplicatedAim(p);
        pLight->SetTargetPosition(p);
        const float3 d = pLight->GetTurret()->GetTargetDirection();
        EXPECT_TRUE(IsFinite(d));
        // Compared exactly: a refused point must leave the direction untouched, not merely close.
        EXPECT_EQ(d.z, vcAim.z);
    }
    pLight->Release();
}

// The torpedo boat's own searchlight, on its socket: switched on through
// the vessel, marking a vessel ahead until it reads as lit; the light
// follows the player's view while it is looked through and sweeps on its
// own five seconds after the player let go.
TEST_F(SearchlightTest, TorpedoBoatLightsTheVesselAheadAndSweepsAfterManualAim)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    std::vector<CAbstractInteractiveObject*> lights;
    GetSearchlights(*pBoat, lights);
    ASSERT_EQ(lights.size(), 1u);
    auto* pLight = dynamic_cast<CSearchlightObject*>(lights[0]);
    ASSERT_NE(pLight, nullptr);
    ASSERT_NE(pLight->GetLight(), nullptr);
    EXPECT_EQ(pLight->GetOwner(), pBoat);
    EXPECT_FALSE(pLight->IsEnabled());
    CNavalObject* pTarget = Spawn("Elco", {0.0f, 0.0f, 120.0f});
    pTarget->SetRelation(RELATION_ENEMY);
    EnableSearchLights(*pBoat, true);
    EXPECT_TRUE(pLight->IsEnabled());
    // Aimed straight ahead: the light stays on the target while nothing re-aims.
    pBoat->TrackTarget(pTarget);
    // At the 30 frames a second used below this is 4 s, time for the marks to add up.
    Frames(120);
    EXPECT_TRUE(pTarget->IsSearchLighted(3.0f));
    EXPECT_TRUE(pBoat->IsSearchLighting());
    // With tracking dropped, the target no longer steers the light during the manual aim and the
    // sweep.
    pBoat->TrackTarget(nullptr);

    // The player looks through the light to starboard.
    LookCamera camera;
    camera.vcEye = pLight->GetMeshPosition();
    camera.vcLook = float3{1.0f, 0.0f, 0.0f};
    m_pRoot->SetCamera(&camera);
    CurrentFrame().pCamera = &camera;
    pBoat->SetFocus(true);
    // The focus goes to the light's parent, the socket it hangs on, not to the light itself.
    pBoat->SetSubfocusedObject(dynamic_cast<CAbstractInteractiveObject*>(pLight->GetParent()));
    Frames(3);
    const float3 vcByHand = pLight->GetTurret()->GetTargetDirection();
    EXPECT_GT(vcByHand.x, 0.9f);
    pBoat->SetSubfocusedObject(nullptr);
    // 4 s after letting go, still inside the five-second wait, so the aim must hold.
    Frames(4 * 30);
    const float3 vcHeld = pLight->GetTurret()->GetTargetDirection();
    EXPECT_NEAR(vcHeld.x, vcByHand.x, 1e-4f);
    EXPECT_NEAR(vcHeld.z, vcByHand.z, 1e-4f);
    // 6 s in all, one past the wait. The sweep may go either way, so only the size of the change
    // is checked.
    Frames(2 * 30);
    const float3 vcSwept = pLight->GetTurret()->GetTargetDirection();
    EXPECT_TRUE(IsFinite(vcSwept));
    EXPECT_GT(std::fabs(vcSwept.x - vcByHand.x) + std::fabs(vcSwept.z - vcByHand.z), 1e-5f);

    EnableSearchLights(*pBoat, false);
    EXPECT_FALSE(pLight->IsEnabled());
    // The camera is a local, so the root has to drop it before the test returns.
    m_pRoot->SetCamera(nullptr);
}

} // namespace
