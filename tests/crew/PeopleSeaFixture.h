#pragma once
// People of the shipped types in the sea scene: the humans' data and the
// particle effects copied beside the vessels, a crew of the test's making,
// and a controller probe that records the hits it is offered and answers
// whether they kill.
#include "../naval/SeaSceneFixture.h"
#include "../weapons/ProjectileEffects.h"
#include "HumanCrewFixture.h"

#include "crew/CHumanAIController.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanCarrySet.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace crewtest {

class HitProbe : public CHumanAIController {
public:
    static CHumanAIController* Make() { return new HitProbe(); }
    int32_t OnHit(HUMAN_HIT* pHit) override
    {
        s_hits.push_back(*pHit);
        return s_bKills ? 1 : 0;
    }
    static inline std::vector<HUMAN_HIT> s_hits;
    static inline bool s_bKills = true;
};

// A crew that may be a boat's.
class PeopleCrew : public TestCrew {
public:
    bool IsBoatCrew() const override { return m_bBoat; }
    void OnMemberKilled(CHumanObject& human, const HUMAN_HIT* pHit) override
    {
        m_killed.push_back(&human);
        (void)pHit;
    }
    void RemoveHuman(CHumanObject& human) override { m_removed.push_back(&human); }
    bool m_bBoat = false;
    std::vector<CHumanObject*> m_killed;
    std::vector<CHumanObject*> m_removed;
};

class PeopleSeaFixture : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SeaSceneFixture::SetUp());
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        for (const char* pszFolder : {"HUMANS", "PARTICLES"})
            std::filesystem::copy(built / pszFolder, m_data.GameData() / pszFolder,
                                  std::filesystem::copy_options::recursive);
        HitProbe::s_hits.clear();
        HitProbe::s_bKills = true;
        m_pCrew = std::make_unique<PeopleCrew>();
        m_pParticles = std::make_unique<weaponstest::RecordedParticles>();
    }
    void TearDown() override
    {
        for (CHumanObject* pMan : m_men)
            if (pMan)
                pMan->Release();
        m_men.clear();
        m_pParticles.reset();
        m_pCrew.reset();
        for (CHumanObject::ControllerKind eKind :
             {CHumanObject::kGroundController, CHumanObject::kAirController, CHumanObject::kDriftController})
            CHumanObject::SetControllerMaker(eKind, nullptr);
        CarrySet::Destroy();
        SeaSceneFixture::TearDown();
    }
    // A shown man of the type whose ground controller is the probe, under the parent
    // (the root when none) at a place of the parent's frame.
    CHumanObject& Man(const float3& vcAt, CAbstract3DObject* pParent = nullptr, const char* pszType = "HUMANS/private")
    {
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &HitProbe::Make);
        auto* pMan = new CHumanObject(pszType, m_pCrew.get());
        m_men.push_back(pMan);
        pMan->SetHidden(false);
        pMan->GetMover()->m_vcPos = vcAt;
        (pParent ? pParent : m_pRoot)->AttachChild(pMan);
        return *pMan;
    }

    std::unique_ptr<PeopleCrew> m_pCrew;
    std::unique_ptr<weaponstest::RecordedParticles> m_pParticles;
    std::vector<CHumanObject*> m_men;
};

} // namespace crewtest
