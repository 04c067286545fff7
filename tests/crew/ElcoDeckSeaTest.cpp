// A man walking the generated deck of the shipped torpedo boat while the
// boat sails at full speed with the rudder hard over: he keeps to the deck
// the walk graph lays out, rides along with the hull wherever it turns,
// and the boat's heel never counts as falling into the sea.
#include "../naval/SeaSceneFixture.h"
#include "GroundFixture.h"

#include "crew/PathMapMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class ElcoDeckSeaTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SeaSceneFixture::SetUp());
        UseSeaFloor();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "HUMANS",
                              m_data.GameData() / "HUMANS", std::filesystem::copy_options::recursive);
        m_pCrew = std::make_unique<crewtest::TestCrew>();
        m_pCrew->m_bMeshes = false;
    }
    void TearDown() override
    {
        for (CHumanObject* pMan : m_men)
            pMan->Release();
        m_men.clear();
        m_pCrew.reset();
        m_pMap.reset();
        for (int n = 0; n < 3; ++n)
            CHumanObject::SetControllerMaker(CHumanObject::ControllerKind(n), nullptr);
        SeaSceneFixture::TearDown();
    }

    // A man with the shipped ground controller standing on the deck at a
    // point of the boat's own frame.
    CHumanObject& Walker(const float3& vcOnDeck)
    {
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &CGroundController::Make);
        CHumanObject::SetControllerMaker(CHumanObject::kAirController, &crewtest::HandOverProbe::Make);
        CHumanObject::SetControllerMaker(CHumanObject::kDriftController, &crewtest::HandOverProbe::Make);
        m_dir.write("walker.xml", "<?xml version=\"1.0\"?>\n<root><ground_controller>GroundController"
                                  "</ground_controller><air_controller>air</air_controller>"
                                  "<drift_controller>drift</drift_controller></root>\n");
        m_men.push_back(new CHumanObject((m_dir.path() / "walker").string().c_str(), m_pCrew.get()));
        CHumanObject& man = *m_men.back();
        man.SetHidden(false);
        man.GetMover()->m_vcPos = vcOnDeck;
        return man;
    }
    // A frame of the sea, then the man's: his controllers, then his mover
    // placed on the hull as it lies now.
    void Frame(CHumanObject& man, const CNavalObject& boat)
    {
        Frames(1);
        for (CHumanAIController* p : {man.GetAirController(), man.GetDriftController(), man.GetGroundController()})
            if (p && p->IsActive())
                p->Update();
        float4x3 mxLocal = float4x3::Identity(), mxWorld = float4x3::Identity();
        man.GetMover()->UpdateMover(boat.GetWorldMatrixRelative(), mxLocal, mxWorld);
        man.SetLocalMatrix(mxLocal);
        man.SetWorldMatrixRelative(mxWorld);
    }
    // How far a point of the boat's frame lies from the deck walkways
    // between bow and stern.
    float OffTheWalk(const float3& p) const
    {
        static const char* const kWalks[][2] = {
            {"deck_stern", "deck_aft"},         {"deck_aft", "deck_port_aft"},     {"deck_aft", "deck_stbd_aft"},
            {"deck_port_aft", "deck_port_mid"}, {"deck_stbd_aft", "deck_stbd_mid"}, {"deck_port_mid", "deck_fore"},
            {"deck_stbd_mid", "deck_fore"},     {"deck_fore", "deck_bow"},          {"deck_fore", "fore_hatch_deck"},
            {"fore_hatch_deck", "deck_bow"},
        };
        float fBest = 1e9f;
        for (const auto& walk : kWalks) {
            const float3 a = m_pMap->GetNodePosition(m_pMap->FindNodeByName(walk[0]));
            const float3 b = m_pMap->GetNodePosition(m_pMap->FindNodeByName(walk[1]));
            const float3 ab = b - a;
            const float t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            fBest = std::min(fBest, Length(p - (a + ab * t)));
        }
        return fBest;
    }
    static CGroundController& Ground(CHumanObject& man)
    {
        return *static_cast<CGroundController*>(man.GetGroundController());
    }

    std::unique_ptr<crewtest::TestCrew> m_pCrew;
    std::unique_ptr<CPathMap> m_pMap;
    std::vector<CHumanObject*> m_men;
    testsupport::TempDir m_dir;
};

TEST_F(ElcoDeckSeaTest, AWalkerStaysOnTheDeckOfTheBoatUnderWayAndTurning)
{
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 0.0f});
    m_pMap = LoadPathMap("NAVALS/Elco/paths.vq");
    ASSERT_GT(m_pMap->GetNodeCount(), 0u);
    m_pCrew->m_pPathMap = m_pMap.get();
    m_pCrew->m_pVessel = pBoat;
    const float3 vcStern = m_pMap->GetNodePosition(m_pMap->FindNodeByName("deck_stern"));
    CHumanObject& man = Walker(vcStern);
    Frames(FramesFor(1.0f));

    pBoat->SetSpeedOrder(CNavalObject::FullForward);
    pBoat->SetRudder(1.0f);
    const float fStartHeading = Heading(*pBoat);
    float fTurned = 0.0f, fLastHeading = fStartHeading;
    int nWalks = 0;
    float fWorstOffDeck = 0.0f, fWorstRide = 0.0f, fLowest = 1e9f;
    const char* pszTo = "deck_bow";
    for (int i = 0; i < FramesFor(60.0f); ++i) {
        if (!Ground(man).IsOnRoute() && Ground(man).IsActive()) {
            ASSERT_EQ(man.ExecuteHumanCommand(StringA((std::string("mov_wpt ") + pszTo).c_str())), 1) << "frame " << i;
            pszTo = std::string(pszTo) == "deck_bow" ? "deck_stern" : "deck_bow";
            ++nWalks;
        }
        Frame(man, *pBoat);
        ASSERT_TRUE(Ground(man).IsActive()) << "still walking the deck at frame " << i;
        // On the deck's walkways, in the boat's own frame.
        const float3 p = man.GetMover()->m_vcPos;
        fWorstOffDeck = std::max(fWorstOffDeck, OffTheWalk(p));
        // Carried by the hull: where the deck point lies in the world now.
        const float3 vcOnHull = TransformPoint(p, pBoat->GetWorldMatrixRelative());
        fWorstRide = std::max(fWorstRide, Length(man.GetWorldMatrixRelative().Translation() - vcOnHull));
        fLowest = std::min(fLowest, man.GetWorldMatrix().Translation().y);
        float fStep = Heading(*pBoat) - fLastHeading;
        fStep -= 6.2831853f * std::round(fStep / 6.2831853f);
        fTurned += std::fabs(fStep);
        fLastHeading = Heading(*pBoat);
    }
    EXPECT_GT(HorizontalSpeed(*pBoat), 5.0f) << "the boat was under way";
    EXPECT_GT(fTurned, 1.5707964f) << "and turned through a quarter circle and more";
    EXPECT_GE(nWalks, 3) << "the man went fore and aft again and again";
    // Corners are rounded by a few tenths of a metre.
    EXPECT_LT(fWorstOffDeck, 0.3f) << "he kept to the deck's walk";
    EXPECT_LT(fWorstRide, 0.05f) << "he rode along with the hull";
    EXPECT_GT(fLowest, 0.0f) << "above the sea all along";
    for (CHumanAIController* p : {man.GetAirController(), man.GetDriftController()})
        if (p)
            EXPECT_EQ(static_cast<crewtest::HandOverProbe*>(p)->m_sGot, "") << "nothing was handed over";
}

} // namespace
