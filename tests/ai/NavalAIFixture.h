#pragma once
// Vessels placed by hand, each owning the naval AI the program gives it,
// with the steps the later parts of the AI plug in recorded instead.
#include "AvoidFixture.h"
#include "WeaponFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"

#include <string>
#include <vector>

namespace aitest {

// A naval AI whose plug-in steps note their calls.
class RecordingAI : public NAI::CNavalAI {
public:
    explicit RecordingAI(CNavalObject* pOwner) : CNavalAI(pOwner)
    {
        using Step = NAI::CNavalAI::Step;
        m_stepInitAttackTables = static_cast<Step>(&RecordingAI::InitTables);
        m_stepSurroundings = static_cast<Step>(&RecordingAI::Surroundings);
        m_stepTorpedoWatch = static_cast<Step>(&RecordingAI::TorpedoWatch);
        m_stepBattle = static_cast<Step>(&RecordingAI::Battle);
        m_stepRetreatWhenCrippled = static_cast<Step>(&RecordingAI::Retreat);
        for (auto& handler : m_behaviorHandlers)
            handler = static_cast<Step>(&RecordingAI::Handler);
    }
    int Count(const std::string& sStep) const
    {
        int n = 0;
        for (const std::string& s : steps)
            n += s == sStep;
        return n;
    }
    std::vector<std::string> steps;

private:
    void InitTables(float) { steps.push_back("tables"); }
    void Surroundings(float) { steps.push_back("surroundings"); }
    void TorpedoWatch(float) { steps.push_back("torpedoes"); }
    void Battle(float) { steps.push_back("battle"); }
    void Retreat(float) { steps.push_back("retreat"); }
    void Handler(float) { steps.push_back("handler " + std::to_string(GetBehaviour())); }
};

struct NavalAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new RecordingAI(&vessel); }
};

class NavalAIFixture : public AvoidFixture {
protected:
    void SetUp() override
    {
        AvoidFixture::SetUp();
        NavalServices::Register(&m_services);
        NAI::CNavalAI::ResetNoEnemiesWatch();
        CurrentFrame().fGameTime = 0.0f;
    }
    void TearDown() override
    {
        m_vessels.clear();
        for (CWeaponObject* p : m_weapons)
            p->Release();
        m_weapons.clear();
        AvoidFixture::TearDown();
    }
    static RecordingAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<RecordingAI*>(pVessel->GetAI()); }
    PlacedVessel* Ship(const char* pszType = "Destroyer", const float3& vAt = {0.0f, 0.0f, 0.0f},
                       float fHeading = 0.0f, float fSpeed = 0.0f)
    {
        VesselSpec spec;
        spec.pszType = pszType;
        return AddShip(spec, vAt, fHeading, fSpeed);
    }
    // Arms a ship with one weapon of a row holding some ammunition.
    void Arm(CNavalObject* pVessel, NAI::AttackType eRow, int32_t nAmmo)
    {
        CAbstract3DObject::TypeId pKind = eRow == NAI::AttackTorpedo ? WorldTypeIds::kHeavyGun : WorldTypeIds::kLightGun;
        StateWeapon* pWeapon = MakeStateWeapon(pKind, nAmmo);
        m_weapons.push_back(pWeapon);
        AIOf(pVessel).GetAttackControl()->AddWeapon(pWeapon, eRow);
    }
    // One think of the AI in a frame of its own.
    void Think(CNavalObject* pVessel, float fStep = 0.3f)
    {
        CurrentFrame().fGameTime += fStep;
        AIOf(pVessel).Update(fStep);
    }

    NavalAIServices m_services;
    std::vector<CWeaponObject*> m_weapons;
};

} // namespace aitest
