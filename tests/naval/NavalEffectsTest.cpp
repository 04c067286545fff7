/*
 * Loads vessel definitions into a live CNavalObject and checks what the loader hangs on the hull
 * meshes, then how sounds, foam, rudder, detail levels, hit picking and camera policies answer.
 * Time moves on two separate tracks: a test steps a machine or steering section by hand through
 * OnPhysicsStep, then runs vessel frames so that sounds and emitters pick up the new state. Frame
 * values, item factories, level kinds and the particle services are shared beyond one test. They
 * are therefore set before the vessel is loaded or updated, and pointers to locals are withdrawn
 * before those locals die.
 */
#include "BridgeStandIns.h"
#include "NavalFixture.h"

#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/Logger.h"
#include "naval/CNavalInteractiveComponent.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalRudder.h"
#include "naval/CNavalScrew.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/NavalKinds.h"
#include "naval/NavalPolicySeam.h"
#include "weapons/CNavalSmokeTender.h"
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "soundscene/CNavalSoundsPresetManager.h"
#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"
#include "world/CGameObject.h"
#include "world/ItemFactoryTable.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using navaltest::NavalFixture;

namespace {

class NavalEffectsTest : public NavalFixture {
protected:
    // Gives null both when the vessel has no component of that kind at index 0 and when the one
    // found is not a T, because dynamic_cast passes null through. A wrong code paired with T thus
    // looks the same as a missing part.
    template <class T>
    static T* First(const CNavalObject& vessel, uintptr_t code)
    {
        return dynamic_cast<T*>(vessel.GetComponent(NavalKind::FromCode(code), 0));
    }
    // Advances the game time before the update, so the vessel sees the new time within the same
    // frame. The step length is whatever CurrentFrame() already holds, and the result of Update is
    // dropped; tests that care about it call Update themselves.
    static void Frames(CNavalObject& vessel, int nFrames)
    {
        for (int i = 0; i < nFrames; ++i) {
            CurrentFrame().fGameTime += CurrentFrame().fStep;
            vessel.Update(float4x3::Identity());
        }
    }
};

// The boat's weapon sockets come from a library above; a plain hung
// component stands in for them, so the boat loads without a complaint.
class SocketStandIn : public CNavalInteractiveComponent {
public:
    using CNavalInteractiveComponent::CNavalInteractiveComponent;
    static EdaxStruct* Create(CNavalObject& owner) { return new SocketStandIn(&owner); }
};

// A camera whose screen measure is a fixed multiple of an object's size,
// with everything in view.
class MeasureCamera : public ICamera {
public:
    // The position given to GetProjectedSize is ignored, so the scale alone plays the part of
    // distance: an object of size 10 measures 10 at scale 1 and 1000 at scale 100.
    explicit MeasureCamera(float fScale) : m_fScale(fScale) {}
    int32_t GetType() const override { return 1; }
    void SetOrigin(const float3&) override {}
    // Bit 0 is among the bits 0x0F that the level test registers for "MAIN", so the levels chosen
    // there apply to this camera's pass.
    uint32_t GetPassFlags() const override { return 1; }
    float GetProjectedSize(const float3&, float fSize) const override { return fSize * m_fScale; }

private:
    float m_fScale;
};

// Differs from a plain vessel in its reported type alone. Loaded from the same definition as the
// boat, it shows that a different answer from Update is due to the type.
class SubmarineStandIn : public CNavalObject {
public:
    NavalType GetNavalType() const override { return NAVAL_TYPE_SUBMARINE; }
};

// A flat bottom at -100, so a vessel put at -90 is 10 above it and one at -10 is 90 above it.
class SeaBottom : public IEnvironment {
public:
    float GetBottomLevel() const override { return -100.0f; }
};

} // namespace

// The factories have to be registered before Load, since the parts are created while the
// definition is read. The closing check on the log then fails if a kind was left unknown.
TEST_F(NavalEffectsTest, LoadingHangsHullPartsGearFoamAndSoundsOnTheMeshes)
{
    CNavalObject::RegisterItem("weapon_socket", &SocketStandIn::Create);
    NavalCabinItems().Register("torpedo_sight", [](EdaxStruct&) -> EdaxStruct* { return new SocketStandIn(nullptr); });
    CNavalSearchlightSocket::Items().Register("searchlight",
                                              [](EdaxStruct&) -> EdaxStruct* { return new SocketStandIn(nullptr); });
    // The cabin_team lambda keeps a reference to this local. The factory is unregistered right
    // after the load, and the vessel holding the team is released before the function ends, so
    // neither outlives the log.
    navaltest::TeamLog helm;
    NavalCabinItems().Register("cabin_team",
                               [&helm](EdaxStruct&) -> EdaxStruct* { return new navaltest::TestCabinTeam(helm); });
    // The shipped vessels name their crews, whose kinds the program registers.
    for (const char* pszCrew : {"boat_crew", "naval_crew"})
        CNavalObject::RegisterItem(pszCrew, [](CNavalObject&) -> EdaxStruct* { return new CAbstract3DObject(); });
    // Both vessels lay smoke, known as the program knows it.
    CNavalSmokeTender::RegisterKind();
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    NavalCabinItems().Unregister("torpedo_sight");
    NavalCabinItems().Unregister("cabin_team");
    CNavalSearchlightSocket::Items().Unregister("searchlight");
    // The wheelhouse names its helm team, and the boat's crew keeps it.
    EXPECT_EQ(helm.nTeams, 1);
    EXPECT_EQ(helm.nDestroyed, 0);
    auto* pHull = dynamic_cast<CGameObject*>(pVessel->GetHullPartObject(0));
    ASSERT_NE(pHull, nullptr);
    ASSERT_NE(pHull->GetMesh(), nullptr);
    EXPECT_EQ(pHull->GetParent(), pVessel);
    EXPECT_TRUE(pVessel->GetHullBox().IsValid());
    // The hull reaches from about -12 to 12 along z, so a minimum below -10 shows that the box was
    // grown from the mesh and not left at a small default.
    EXPECT_LT(pVessel->GetHullBox().m_vcMin.z, -10.0f);

    auto* pScrew = First<CNavalScrew>(*pVessel, NavalKind::kScrew);
    ASSERT_NE(pScrew, nullptr);
    ASSERT_NE(pScrew->GetMeshObject(), nullptr);
    EXPECT_EQ(pScrew->GetMeshObject()->GetParent(), pScrew);
    EXPECT_EQ(pScrew->GetScrewSound().GetParent(), pScrew);
    // Compared whole, so the screw's sound may carry no other flag. The engine sounds further down
    // are masked first and may have more bits set.
    EXPECT_EQ(pScrew->GetScrewSound().GetFlags(), static_cast<uint32_t>(C3DSound::NotAboveWater));
    EXPECT_FLOAT_EQ(pScrew->GetScrewSound().m_fMaxPitch, 1.2f);
    // Node and animation indices count as found from zero upwards, here and in the checks on the
    // rudder and the bow locator.
    EXPECT_GE(pScrew->GetBubbleEmitter().m_nNode, 0);
    auto* pRudder = First<CNavalRudder>(*pVessel, NavalKind::kRudder);
    ASSERT_NE(pRudder, nullptr);
    ASSERT_NE(pRudder->GetMeshObject(), nullptr);
    EXPECT_GE(pRudder->GetAnimationIndex(), 0);

    ASSERT_EQ(pVessel->foam_locator.GetSize(), 1u);
    const CNavalObject::FoamLocator& bow = pVessel->foam_locator.GetHead()->value;
    // The locator is bound to the hull part's object, not to the vessel, because its animation and
    // node belong to that part's mesh.
    EXPECT_EQ(bow.m_pObject, pHull);
    EXPECT_GE(bow.m_nAnimation, 0);
    EXPECT_GE(bow.m_nNode, 0);
    EXPECT_FALSE(bow.m_bLongSearch);
    ASSERT_EQ(pVessel->foam_sound.GetSize(), 1u);
    EXPECT_EQ(pVessel->foam_sound.GetHead()->value.Sound().GetParent(), pHull);
    EXPECT_EQ(pVessel->foam_sound.GetHead()->value.m_lFileVolume, -1500);
    ASSERT_EQ(pVessel->exhaust_emitter.GetSize(), 1u);
    // The exhaust refers to the very section the vessel holds, so the two share one engine state.
    EXPECT_EQ(pVessel->exhaust_emitter.GetHead()->value.m_pMachineSection,
              First<CNavalMachineSection>(*pVessel, NavalKind::kMachineSection));
    EXPECT_FLOAT_EQ(pVessel->exhaust_emitter.GetHead()->value.neutral_density, 0.4f);

    EXPECT_EQ(pVessel->sound_engine.GetParent(), pVessel);
    EXPECT_EQ(pVessel->sound_engine.GetFlags() & C3DSound::NotUnderWater, static_cast<uint32_t>(C3DSound::NotUnderWater));
    EXPECT_EQ(pVessel->sound_engine_underwater.GetFlags() & C3DSound::NotAboveWater,
              static_cast<uint32_t>(C3DSound::NotAboveWater));
    EXPECT_EQ(pVessel->sound_engine.GetNominalVolume(), -1000);
    EXPECT_EQ(pVessel->sound_engine.m_sIdleName, "SOUNDS/Navals/Engine_Idle.wav");
    ASSERT_NE(pVessel->GetOtherSoundsPreset(), nullptr);
    EXPECT_EQ(pVessel->GetOtherSoundsPreset()->preset_name, "DEFAULT");

    // The transport's two parts carry its compartments' locators.
    CNavalObject* pTransport = Load("NAVALS/Transport/def.xml");
    // A null factory takes the registration back. These two kinds stay registered until the second
    // vessel is loaded, unlike the cabin and searchlight items, which are dropped after the first.
    CNavalObject::RegisterItem("smoke_tender", nullptr);
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    float3 vcEngine{};
    // The first argument selects the hull part. The engine locator is found on part 1 and not on
    // part 0, which shows that the search stays within the part asked for.
    EXPECT_TRUE(pTransport->GetLocatorPosition(1, "lb_engine", vcEngine));
    EXPECT_FALSE(pTransport->GetLocatorPosition(0, "lb_engine", vcEngine));
    EXPECT_NE(pTransport->GetHullPartObject(1), nullptr);
    // On a vessel of several parts the screw hangs on a hull part, here the second, and so moves
    // with that part.
    EXPECT_EQ(First<CNavalScrew>(*pTransport, NavalKind::kScrew)->GetParent(), pTransport->GetHullPartObject(1));
    pTransport->Release();
    pVessel->Release();
    for (const char* pszCrew : {"boat_crew", "naval_crew"})
        CNavalObject::RegisterItem(pszCrew, nullptr);
    // Read after both vessels are released, so complaints made while tearing down count too. The
    // streamed front() is evaluated just when the check fails, which means the list has a line by
    // then.
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

TEST_F(NavalEffectsTest, FoamSoundWithoutItsLocatorLogsOnceAndEmptyPresetIsDefault)
{
    Logger::Instance().SetThreshold(Logger::Info);
    // Both foam locators are called "one" but name different mesh locators, so their order decides
    // which one the emitter gets. The sound names a locator that is not declared, and no sounds
    // preset is given. The mesh path is relative to the vessel's own folder, hence the "../Elco".
    m_data.Write("NAVALS/Stray/def.xml", R"(<?xml version="1.0"?>
<root>
	<name>Stray</name>
	<hull_part><mesh>../Elco/hull.vq</mesh></hull_part>
	<foam_locator><name>one</name><mesh_locator>foam</mesh_locator></foam_locator>
	<foam_locator><name>one</name><mesh_locator>camera</mesh_locator></foam_locator>
	<foam_emitter><foam_locator>one</foam_locator></foam_emitter>
	<foam_sound><name>x.wav</name><locator>nowhere</locator></foam_sound>
</root>)");
    CNavalObject* pVessel = Load("NAVALS/Stray/def.xml");
    // Counts the lines that contain the message, each match adding one, so a prefix added by the
    // logger does not matter while a repeated message does.
    int nLines = 0;
    for (const std::string& line : m_log.Lines())
        nLines += line.find("Locator 'nowhere' for foam sound not found in 'Stray' naval") != std::string::npos;
    EXPECT_EQ(nLines, 1);
    // The sound's record stays in the list although its locator is missing; it is just not
    // attached to anything.
    EXPECT_EQ(pVessel->foam_sound.GetHead()->value.Sound().GetParent(), nullptr);
    // Of two locators of one name the first binds.
    EXPECT_EQ(pVessel->foam_emitter.GetHead()->value.m_pLocator, &pVessel->foam_locator.GetHead()->value);
    ASSERT_NE(pVessel->GetOtherSoundsPreset(), nullptr);
    EXPECT_EQ(pVessel->other_sounds_preset, "DEFAULT");
    pVessel->Release();
}

// A kind the program does not know, or an element without one, is logged
// and skipped; the parts after it are still read.
TEST_F(NavalEffectsTest, AnUnknownComponentKindIsLoggedAndSkipped)
{
    // The two bad elements stand between good ones: a loader that stopped at the first would lose
    // the machine section and the steering section, and one that stopped at the second would still
    // lose the last.
    m_data.Write("NAVALS/Stray/def.xml", R"(<?xml version="1.0"?>
<root>
	<name>Stray</name>
	<hull_part><mesh>../Elco/hull.vq</mesh></hull_part>
	<component><clsid>fuel_tank</clsid><ref>../Elco/fuel_tank.xml</ref></component>
	<component><clsid>periscope_of_mars</clsid><name>odd</name></component>
	<component><clsid>machine_section</clsid><ref>../Elco/machine_section.xml</ref></component>
	<component><name>nameless</name></component>
	<component><clsid>rool_section</clsid><ref>../Elco/rool_section.xml</ref></component>
</root>)");
    CNavalObject* pVessel = Load("NAVALS/Stray/def.xml");
    std::vector<CNavalObject::TypeId> kinds;
    // A null entry in the component list is kept as a null kind, so a skipped element that left a
    // hole would break the comparison instead of crashing the loop.
    for (const CNavalComponent* pComponent : pVessel->GetComponentList())
        kinds.push_back(pComponent ? pComponent->GetTypeId() : nullptr);
    // Five elements go in and three kinds come out, in the order of the definition.
    const std::vector<CNavalObject::TypeId> expected{NavalKind::FromCode(NavalKind::kFuelTank),
                                                     NavalKind::FromCode(NavalKind::kMachineSection),
                                                     NavalKind::FromCode(NavalKind::kRoolSection)};
    EXPECT_EQ(kinds, expected);
    // The nameless element has no kind to search for, so it is counted through the word "skipped":
    // one line for the unknown kind and one for the missing kind make 2.
    int nMars = 0, nSkipped = 0;
    for (const std::string& line : m_log.Lines()) {
        nMars += line.find("component 'periscope_of_mars'") != std::string::npos;
        nSkipped += line.find("skipped") != std::string::npos;
    }
    EXPECT_EQ(nMars, 1);
    EXPECT_EQ(nSkipped, 2);
    pVessel->Release();
}

TEST_F(NavalEffectsTest, TurnRateBottomAndEngineSounds)
{
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    CurrentFrame().fGameTime = 10.0f;
    Frames(*pVessel, 30);
    EXPECT_EQ(pVessel->GetTurnRate(), 0.0f);

    // Engines ordered ahead: the pitch climbs from its minimum with the load.
    auto* pSection = First<CNavalMachineSection>(*pVessel, NavalKind::kMachineSection);
    // Sets the order; the engine itself moves in the physics steps. A hundred steps of 0.1 give it
    // ten seconds, with a frame after each so the sounds follow the engine while it runs up.
    pVessel->SetSpeed(1.0f);
    for (int i = 0; i < 100; ++i) {
        pSection->OnPhysicsStep(0.1f);
        Frames(*pVessel, 1);
    }
    EXPECT_GT(pSection->GetEngineSetting(), 0.0f);
    EXPECT_FALSE(pVessel->sound_engine.IsIdle());
    EXPECT_TRUE(pVessel->sound_engine.IsPlaying());
    EXPECT_TRUE(pVessel->sound_engine_underwater.IsPlaying());
    auto* pScrew = First<CNavalScrew>(*pVessel, NavalKind::kScrew);
    EXPECT_GT(pScrew->ComputeSoundPitch(), 0.5f);
    EXPECT_TRUE(std::isfinite(pScrew->ComputeSoundPitch()));

    // The sea bottom takes a sunken surface vessel; a dead one stops its engines.
    SeaBottom bottom;
    // The frame holds a plain pointer to this local, so it is set back to null before the test
    // ends.
    CurrentFrame().pEnvironment = &bottom;
    pVessel->SetPosition(float3{0.0f, -90.0f, 0.0f});
    // A false result reports the vessel as lost, yet the same object passes again at -10. The
    // answer comes from the position at the time of the call and is not remembered.
    EXPECT_FALSE(pVessel->Update(float4x3::Identity()));
    pVessel->SetPosition(float3{0.0f, -10.0f, 0.0f});
    EXPECT_TRUE(pVessel->Update(float4x3::Identity()));
    // A living submarine dives there.
    auto* pSubmarine = new SubmarineStandIn();
    XmlDocument doc(m_data.DataPath("NAVALS/Elco/def.xml"), false);
    pSubmarine->LoadXml(doc);
    pSubmarine->SetPosition(float3{0.0f, -90.0f, 0.0f});
    EXPECT_TRUE(pSubmarine->Update(float4x3::Identity()));
    pSubmarine->Release();
    CurrentFrame().pEnvironment = nullptr;
    // The vessel is dead from here on, and the two frames that follow let its update notice this
    // and stop both engine sounds, which were playing before.
    pVessel->Divide(false, false);
    Frames(*pVessel, 2);
    EXPECT_FALSE(pVessel->sound_engine.IsPlaying());
    EXPECT_FALSE(pVessel->sound_engine_underwater.IsPlaying());
    pVessel->Release();
}

// The blade is driven by its section: the section turns in physics steps, and the blade's matrix
// changes when UpdateRudderTransform is called. That is why the update is repeated before the
// second reading.
TEST_F(NavalEffectsTest, RudderBladeFollowsItsSectionAndTheScrewSoundItsMode)
{
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    auto* pRudder = First<CNavalRudder>(*pVessel, NavalKind::kRudder);
    auto* pSection = First<CNavalRoolSection>(*pVessel, NavalKind::kRoolSection);
    pRudder->UpdateRudderTransform(float4x3::Identity());
    const float3 vcAhead = pRudder->GetRudderTransform().Row(2);
    pSection->SetTargetAngle(pSection->GetMaxAngle());
    // Forty steps of 0.1 give the section four seconds to reach its largest angle. The blade
    // position is a fraction of that angle, so it must then read 1.
    for (int i = 0; i < 40; ++i)
        pSection->OnPhysicsStep(0.1f);
    EXPECT_FLOAT_EQ(pRudder->GetBladePosition(), 1.0f);
    pRudder->UpdateRudderTransform(float4x3::Identity());
    const float3 vcTurned = pRudder->GetRudderTransform().Row(2);
    // Hard over the blade stands 35 degrees off its line.
    EXPECT_NEAR(vcAhead.x * vcTurned.x + vcAhead.y * vcTurned.y + vcAhead.z * vcTurned.z, std::cos(35.0f * 0.0174533f),
                1e-3f);

    auto* pScrew = First<CNavalScrew>(*pVessel, NavalKind::kScrew);
    auto* pEngine = First<CNavalMachineSection>(*pVessel, NavalKind::kMachineSection);
    struct Case {
        int nMode;
        bool bPlaying;
    };
    // Both running modes are entered from silence and followed by a stop, so a sound left over
    // from the previous case cannot pass for a new one. No physics step is needed, as
    // SetOrderImmediate takes effect by the next frame.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, true}, Case{0, false}}) {
        pEngine->SetOrderImmediate(c.nMode, 0.0f);
        Frames(*pVessel, 1);
        EXPECT_EQ(pScrew->GetScrewSound().IsPlaying(), c.bPlaying) << c.nMode;
    }
    pVessel->Release();
}

// Seen from afar (beyond its finest level) the boat's hull parts take their
// coarsest meshes; near again, their own choice by size.
TEST_F(NavalEffectsTest, BeyondItsFinestLevelTheHullPartsShowTheirCoarsestMeshes)
{
    // The meshes' levels are chosen for the main passes, as in the program.
    ClearLevelKinds();
    // Level kinds are shared by the whole program, so the list is emptied before this entry and
    // again at the end to keep it from other tests.
    RegisterLevelKind("MAIN", 0x0F);
    std::ifstream in(m_data.GameData() / "NAVALS/Elco/def.xml");
    std::string sDef((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching from the end finds the closing root tag, which keeps the new element inside the
    // root. If the tag were absent, insert would throw on the position npos. The result is written
    // beside the shipped definition so that its relative paths still resolve.
    sDef.insert(sDef.rfind("</root>"), "<lod_treshold val=\"50\"/>");
    m_data.Write("NAVALS/Elco/lod.xml", sDef);
    CNavalObject* pVessel = Load("NAVALS/Elco/lod.xml");
    auto* pHull = dynamic_cast<CGameObject*>(pVessel->GetHullPartObject(0));
    ASSERT_NE(pHull, nullptr);
    struct Step {
        const char* name;
        float fScale;
        bool bDetail;
    };
    // Going far, near and far again shows that the detail flag is cleared as well as set. The last
    // scale is 2 and not 1, so it does not merely repeat the first measure.
    for (const Step& step : {Step{"far", 1.0f, false}, Step{"near", 100.0f, true}, Step{"far again", 2.0f, false}}) {
        MeasureCamera camera(step.fScale);
        pVessel->UpdateLod(camera);
        EXPECT_EQ(pHull->GetDetailFlag(), step.bDetail) << step.name;
        EXPECT_GE(pHull->SelectLod(camera), 0) << step.name << ": the hull never vanishes";
    }
    pVessel->Release();
    ClearLevelKinds();
}

TEST_F(NavalEffectsTest, PickHitFindsTheCompartmentOnTheShotsLine)
{
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    pVessel->Update(float4x3::Identity());
    float3 vcEngine{};
    ASSERT_TRUE(pVessel->GetLocatorPosition(0, "lb_engine", vcEngine));
    float3 vcHit{};
    // The shot starts 5 to the side of the engine locator and flies back towards it along x. The
    // hit is expected 1.5 short of the locator, 3.5 along the line, so the point lies on the
    // compartment's near face and not at its centre.
    CAbstractInteractiveObject* pHit =
        pVessel->PickHitComponent(vcEngine + float3{5.0f, 0.0f, 0.0f}, float3{-1.0f, 0.0f, 0.0f}, &vcHit);
    EXPECT_EQ(pHit, pVessel->GetComponent(NavalKind::FromCode(NavalKind::kMachineSection), 0));
    EXPECT_NEAR(vcHit.x, vcEngine.x + 1.5f, 1e-3f);
    // Fifty above the engine and flying level, this line passes over the boat. The hit point
    // argument may be left out.
    EXPECT_EQ(pVessel->PickHitComponent(vcEngine + float3{0.0f, 50.0f, 0.0f}, float3{1.0f, 0.0f, 0.0f}), nullptr);
    // Comparisons with NaN are false, so a careless range test could let such an origin through as
    // a hit; it has to end as a miss.
    EXPECT_EQ(pVessel->PickHitComponent(float3{NAN, 0.0f, 0.0f}, float3{1.0f, 0.0f, 0.0f}), nullptr);

    pVessel->setSkin("_winter");
    EXPECT_TRUE(pVessel->IsSkinApplied());
    pVessel->Release();
}

TEST_F(NavalEffectsTest, CameraPoliciesAskVesselsThroughTheirSeam)
{
    // The seam has to be registered before the free function GetPolicyNavalType is asked, and is
    // taken out again at the end because the registration is not tied to this fixture.
    PolicyVesselSeam::Register(&NavalPolicySeam::Instance());
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    EXPECT_EQ(GetPolicyNavalType(pVessel), PolicyVesselSeam::kNavalTypeCutter);
    // No component has the focus until one is set, and null is the answer for that.
    EXPECT_EQ(NavalPolicySeam::Instance().GetFocusComponent(*pVessel), nullptr);
    auto* pScrew = First<CNavalScrew>(*pVessel, NavalKind::kScrew);
    pVessel->SetSubfocusedObject(pScrew);
    EXPECT_EQ(NavalPolicySeam::Instance().GetFocusComponent(*pVessel), pScrew);
    // An interactive object that is no vessel gets -1, a value apart from the vessel types.
    CAbstractInteractiveObject plain;
    EXPECT_EQ(NavalPolicySeam::Instance().GetNavalType(plain), -1);
    PolicyVesselSeam::Unregister(&NavalPolicySeam::Instance());
    pVessel->Release();
}

// The boat with the shipped particle effects, so its foam has emitters.
class NavalFoamSceneTest : public NavalEffectsTest {
protected:
    void SetUp() override
    {
        // The base comes first because it prepares the data folder that the particle files are
        // copied into. The effects are loaded and published here, before a test body loads a
        // vessel whose foam looks for them.
        NavalEffectsTest::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "PARTICLES",
                              m_data.GameData() / "PARTICLES", std::filesystem::copy_options::recursive);
        m_particles.Load();
        ParticleServices::Set(&m_particles);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, with the frame still pointing at a camera
        // that has gone out of scope, so the pointer is cleared before anything else runs. The
        // base is then torn down while the particle system is still published, and the system is
        // released last.
        CurrentFrame().pCamera = nullptr;
        NavalEffectsTest::TearDown();
        ParticleServices::Set(nullptr);
        m_particles.ReleaseAll();
    }
    ParticleSystem m_particles;
};

TEST_F(NavalFoamSceneTest, FoamFollowsTheHullsSpeedAndTheCamera)
{
    CNavalObject* pVessel = Load("NAVALS/Elco/def.xml");
    ASSERT_FALSE(pVessel->foam_sound.IsEmpty());
    ASSERT_FALSE(pVessel->foam_emitter.IsEmpty());
    // A script stopped the speed limit: the water sounds keep their files'
    // volumes instead of dividing by it.
    pVessel->SetMaxPhysicalSpeed(0.0f);
    // Moves the boat by hand, speed times step per frame, so the foam has to take its speed from
    // the change of position and not from the engine order.
    const auto sail = [&](float fSpeed, int nFrames) {
        for (int i = 0; i < nFrames; ++i) {
            pVessel->SetPosition(pVessel->GetPosition() + float3{0.0f, 0.0f, fSpeed * CurrentFrame().fStep});
            Frames(*pVessel, 1);
        }
    };
    sail(10.0f, 20);
    // With the speed limit at zero there is nothing to scale the volume by, so a sound must play
    // at exactly the volume given in its file.
    for (const CFoamSound& record : pVessel->foam_sound) {
        EXPECT_TRUE(record.Sound().IsPlaying());
        EXPECT_EQ(record.Sound().GetVolume(), record.m_lFileVolume);
    }

    // The water line is found on every locator of the floating boat.
    for (const CNavalObject::FoamLocator& loc : pVessel->foam_locator) {
        EXPECT_TRUE(loc.m_bValid);
        // The water surface lies at height 0, and the point found on the hull has to be within 0.1
        // of it.
        EXPECT_NEAR(loc.m_vcPoint.y, 0.0f, 0.1f);
    }

    // At 0.1 m/s or less every water sound stops.
    sail(0.05f, 20);
    for (const CFoamSound& record : pVessel->foam_sound)
        EXPECT_FALSE(record.Sound().IsPlaying());
    pVessel->Release();
}

// The bow foam, a scaled foam emitter on the same locator and the screw's
// bubbles run only while a real camera has them in view; out of view an
// emitter is stopped and the foam owes nothing.
TEST_F(NavalFoamSceneTest, FoamAndScrewBubblesShowOnlyInTheCamerasView)
{
    std::ifstream in(m_data.GameData() / "NAVALS/Elco/def.xml");
    std::string sDef((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The added emitter shares the bow locator with the ordinary foam. The 10 m/s sailed below
    // lies between its thresholds of 1 and 15, and the farthest eye is about 137 from the origin,
    // well inside the 300 where fading begins, so a stopped emitter points to the view.
    sDef.insert(sDef.rfind("</root>"), R"(	<scaled_foam_emitter>
		<particle_emitter>water_splash</particle_emitter>
		<foam_locator>bow</foam_locator>
		<bottom_threshold val="1"/>
		<upper_threshold val="15"/>
		<bottom_number_coefficient val="0.2"/>
		<upper_number_coefficient val="1"/>
		<begin_fade_dist val="300"/>
		<end_fade_dist val="900"/>
		<observe_radius val="3"/>
	</scaled_foam_emitter>
)");
    m_data.Write("NAVALS/Elco/scaled.xml", sDef);
    struct Case {
        const char* name;
        float3 vcEye;
        float3 vcLook; // the view's direction
        bool bSeen;
    };
    // The first two cases share one eye and differ in direction, which rules out distance as the
    // reason. The third looks along (80, -15, -99), about 128 long, from its eye to (0, 0, 11),
    // close to the bow; divided by that length it gives the direction listed.
    const Case cases[] = {
        {"abeam, looking at the boat", {60.0f, 8.0f, 10.0f}, {-1.0f, -0.1f, 0.0f}, true},
        {"abeam, looking away", {60.0f, 8.0f, 10.0f}, {1.0f, -0.1f, 0.0f}, false},
        {"ahead on her port bow, looking back at her", {-80.0f, 15.0f, 110.0f}, {0.625f, -0.117f, -0.773f}, true},
        {"overhead, looking at the sky", {0.0f, 40.0f, 10.0f}, {0.0f, 1.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        // A fresh vessel for each case keeps emitters and accumulators from carrying over from the
        // case before.
        CNavalObject* pVessel = Load("NAVALS/Elco/scaled.xml");
        ASSERT_EQ(pVessel->scaled_foam_emitter.GetSize(), 1u) << c.name;
        ASSERT_EQ(pVessel->scaled_foam_emitter[0].m_emitters.GetSize(), 1u) << c.name;
        // A quarter ahead: the screw turns within its bubbles' window.
        auto* pEngine = First<CNavalMachineSection>(*pVessel, NavalKind::kMachineSection);
        pVessel->SetSpeed(0.25f);
        for (int i = 0; i < 60; ++i)
            pEngine->OnPhysicsStep(0.1f);
        // An engine setting between 12 and 600 passes these two limits. They are asserted first,
        // so that bubbles missing later cannot be blamed on the engine.
        const float fRevs = std::fabs(pEngine->GetEngineSetting() / 60.0f);
        ASSERT_GT(fRevs, 0.2f) << c.name;
        ASSERT_LT(fRevs, 10.0f) << c.name;
        CCamera camera(1);
        camera.SetProjection(1.0f, 1.3f, 0.5f, 5000.0f);
        camera.SetLookAt(c.vcEye, c.vcEye + c.vcLook, float3{0.0f, 1.0f, 0.0f});
        camera.SetOrigin(CurrentFrame().vcOrigin);
        CurrentFrame().pCamera = &camera;
        // Ten frames under way let the locator find its water line, which the assertion below
        // requires before the foam is judged.
        for (int i = 0; i < 10; ++i) {
            pVessel->SetPosition(pVessel->GetPosition() + float3{0.0f, 0.0f, 10.0f * CurrentFrame().fStep});
            Frames(*pVessel, 1);
        }
        CNavalObject::FoamEmitter& bow = pVessel->foam_emitter.GetHead()->value;
        ASSERT_TRUE(pVessel->foam_locator.GetHead()->value.m_bValid) << c.name;
        // Seeded by hand so that the next frame starts with foam owed. A value of zero afterwards
        // then means that the frame cleared the debt, not that none had built up.
        bow.m_fAccumulator = 0.75f;
        pVessel->SetPosition(pVessel->GetPosition() + float3{0.0f, 0.0f, 10.0f * CurrentFrame().fStep});
        Frames(*pVessel, 1);
        // Compares two truth values: in view something must still be owed, out of view nothing may
        // be.
        EXPECT_EQ(bow.m_fAccumulator > 0.0f, c.bSeen) << c.name;
        EXPECT_EQ(pVessel->scaled_foam_emitter[0].m_emitters[0]->IsActive(), c.bSeen) << c.name;
        const CParticleEmitter* pBubbles = First<CNavalScrew>(*pVessel, NavalKind::kScrew)->GetBubbleEmitter().m_pEmitter;
        ASSERT_NE(pBubbles, nullptr) << c.name;
        EXPECT_EQ(pBubbles->IsActive(), c.bSeen) << c.name;
        // Cleared before the vessel is released and before the camera, a local of this loop, is
        // destroyed.
        CurrentFrame().pCamera = nullptr;
        pVessel->Release();
    }
}
