// A weapon in a saved game: its heat, overheat and hit points come back in a
// weapon built again, its target and aim do not, a key the state lacks
// leaves its member, and values out of range are refused.
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponObject.h"

#include "../support/LogCapture.h"

#include "config/FrameValues.h"
#include "core/State.h"
#include "core/XmlDocument.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using SaveLoadSystem::State;

namespace {

// Opens the protected state of the weapon to the tests: worn values go straight into the members,
// and the overheat flag and effective distance can be read back as stored.
class SavedWeapon : public CWeaponObject {
public:
    SavedWeapon() : CWeaponObject(CWeaponObject::TYPEID_HEAVY_GUN) {}
    // Writes the three members with no range check, and sets the flag apart from the heat, so a
    // test can build any mixture of them.
    void Wear(int32_t nHitPoints, float fHeat, bool bOverheat)
    {
        m_iHitPoints = nHitPoints;
        m_fHeat = fHeat;
        m_bOverheat = bOverheat;
    }
    // Reads the stored flag itself, so a test can tell that it was left alone even where the
    // restored heat lies below the seal.
    bool Overheat() const { return m_bOverheat; }
    float EffectiveDistance() const { return m_fEffectiveDistance; }
};

class WeaponSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame values are shared by the whole process, so TearDown has to undo what is set
        // here.
        CurrentFrame().bInLogic = true;
        CurrentFrame().fStep = 0.1f;
        m_pRoot = new CRootObject();
    }
    void TearDown() override
    {
        // The tests release no weapon themselves; each one hangs under the root and is left to it.
        m_pRoot->Release();
        // The ammunition table holds shell meshes: it lets them go before the registry is emptied.
        CAmmoTypeManager::Unload();
        ClearSceneObjectRegistry();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
    }
    // A heavy gun under the root, read from its description.
    SavedWeapon* Make()
    {
        auto* pWeapon = new SavedWeapon();
        m_pRoot->AttachChild(pWeapon);
        XmlDocument doc;
        // The tests rely on these numbers: 80 is the maximum a rebuilt weapon shows, 2500 is the
        // distance found in the saved state, and a heat of 0.75 lies above the seal of 0.5.
        doc.ParseText("<root><max_hit_points val=\"80\"/><effective_distance val=\"2500\"/>"
                      "<heat_seal val=\"0.5\"/></root>");
        pWeapon->LoadXml(doc);
        return pWeapon;
    }

    testsupport::LogCapture m_log;
    CRootObject* m_pRoot = nullptr;
};

} // namespace

TEST_F(WeaponSaveTest, HeatOverheatAndHitPointsComeBackButNotTheTarget)
{
    SavedWeapon* pWeapon = Make();
    SavedWeapon* pEnemy = Make();
    pWeapon->SetTarget(pEnemy, float3{0.0f, 0.0f, 0.0f});
    pWeapon->EnableAutoAttack();
    pWeapon->Wear(35, 0.75f, true);
    State state(State::Save);
    ASSERT_TRUE(pWeapon->TransferState(&state));
    // The keys are checked in the state itself because a rebuilt weapon gets its maximum of 80
    // from the description anyway, so the later comparison alone would not prove that it was
    // saved.
    for (const char* pszKey : {"m_iHitPoints", "m_iMaxHitPoints"}) {
        int32_t n = 0;
        EXPECT_TRUE(state.GetInt(pszKey, n)) << pszKey;
    }
    float fHeat = 0.0f;
    EXPECT_TRUE(state.GetFloat("m_fHeat", fHeat));
    float3 vDirection{};
    EXPECT_TRUE(state.GetFloat3("m_vFireDirection", vDirection));
    // The effective distance is stored under a key that differs from the member's name; renaming
    // the key would break this lookup.
    float fDistance = 0.0f;
    EXPECT_TRUE(state.GetFloat("m_fMaximumFireDistance", fDistance));
    EXPECT_EQ(fDistance, 2500.0f);

    // The same state is turned round, so the new weapon reads exactly the keys written above.
    state.SetDirection(State::Load);
    SavedWeapon* pRebuilt = Make();
    EXPECT_TRUE(pRebuilt->TransferState(&state));
    EXPECT_EQ(pRebuilt->GetHitPoints(), 35);
    EXPECT_EQ(pRebuilt->GetMaxHitPoints(), 80);
    EXPECT_FLOAT_EQ(pRebuilt->GetHeat(), 0.75f);
    EXPECT_TRUE(pRebuilt->IsOverheated()) << "the heat is above the seal, so the gun is still overheated";
    // The enemy still exists under the root at this point, so the null target comes from the load
    // and not from a dead object.
    EXPECT_EQ(pRebuilt->GetTarget(), nullptr);
    EXPECT_FALSE(pRebuilt->IsFixedAim());
}

TEST_F(WeaponSaveTest, AKeyTheStateLacksLeavesItsMember)
{
    SavedWeapon* pWeapon = Make();
    pWeapon->Wear(60, 0.9f, true);
    State state(State::Load);
    // Heat is the only key present. It must replace 0.9, while the flag and the 60 hit points set
    // by Wear stay.
    state.SetFloat("m_fHeat", 0.2f);
    EXPECT_TRUE(pWeapon->TransferState(&state));
    EXPECT_TRUE(pWeapon->Overheat()) << "no m_bOverheat in the state";
    EXPECT_EQ(pWeapon->GetHitPoints(), 60);
    EXPECT_FLOAT_EQ(pWeapon->GetHeat(), 0.2f);
}

TEST_F(WeaponSaveTest, ValuesOutOfRangeAreRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Each row breaks one rule and keeps its other values in range, so a failure points at a
    // single check.
    const struct {
        const char* pszWhat;
        int32_t nMaxHitPoints;
        int32_t nHitPoints;
        float fHeat;
        float fDistance;
    } cases[] = {
        {"negative hit points", 80, -5, 0.5f, 100.0f},
        {"hit points above the maximum", 80, 81, 0.5f, 100.0f},
        {"no maximum", 0, 10, 0.5f, 100.0f},
        {"heat not a number", 80, 10, fNaN, 100.0f},
        {"distance infinite", 80, 10, 0.5f, std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        SavedWeapon* pWeapon = Make();
        // Starts from values that are in range, so a refused value has something valid to fall
        // back on.
        pWeapon->Wear(20, 0.1f, false);
        State state(State::Load);
        state.SetInt("m_iMaxHitPoints", c.nMaxHitPoints);
        state.SetInt("m_iHitPoints", c.nHitPoints);
        state.SetFloat("m_fHeat", c.fHeat);
        state.SetFloat("m_fMaximumFireDistance", c.fDistance);
        // The result is not checked: the test fixes only the state the weapon ends in, not whether
        // the call reports a refusal.
        pWeapon->TransferState(&state);
        EXPECT_GT(pWeapon->GetMaxHitPoints(), 0) << c.pszWhat;
        EXPECT_GE(pWeapon->GetHitPoints(), 0) << c.pszWhat;
        // Bounds are tested instead of exact values, so either keeping the old number or clamping
        // the new one passes.
        EXPECT_LE(pWeapon->GetHitPoints(), pWeapon->GetMaxHitPoints()) << c.pszWhat;
        EXPECT_TRUE(std::isfinite(pWeapon->GetHeat())) << c.pszWhat;
        EXPECT_TRUE(std::isfinite(pWeapon->EffectiveDistance())) << c.pszWhat;
    }
}
