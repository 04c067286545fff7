// The searchlight socket: what it holds, where it parks its light, what it
// saves, and a socket whose light could not be built.
#include "BridgeStandIns.h"
#include "NavalFixture.h"

#include "core/State.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/NavalSearchlights.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CTorpedoSight.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using navaltest::NavalFixture;
using navaltest::TestSearchlight;

namespace {

// Sockets are built directly for a bare vessel, not through a vessel definition, except in the
// last test, which loads a whole boat.
class NavalSearchlightSocketTest : public NavalFixture {
protected:
    // A socket read on its own for the vessel, with its light of a kind.
    CNavalSearchlightSocket* Socket(const std::string& sKeys, const char* pszKind = "searchlight")
    {
        // The caller owns the returned socket and ends each use with Release. It is not attached
        // to the vessel here; tests that need that call AttachToOwner themselves.
        auto* pSocket = new CNavalSearchlightSocket(&m_vessel);
        XmlDocument doc;
        // sKeys goes in as raw XML beside the name and the object, so an empty string leaves the
        // range and park angles at their defaults. pszKind becomes the clsid that selects what the
        // socket holds.
        const std::string sXml = std::string("<root><name>light_socket</name><object><clsid>") + pszKind +
                                 "</clsid></object>" + sKeys + "</root>";
        doc.ParseText(sXml.c_str());
        pSocket->LoadXml(doc);
        return pSocket;
    }

    navaltest::TeamLog m_team;
    navaltest::BridgeStandIns m_standIns{m_team};
    CNavalObject m_vessel;
};

} // namespace

TEST_F(NavalSearchlightSocketTest, ParksTheLightInItsRangeWhateverTheLightsOwnAngles)
{
    struct Case {
        const char* pszName;
        std::string sKeys;
        float fYaw, fPitch, fMin, fMax;
    };
    const auto keys = [](float fMin, float fMax, float fPark, float fPitch) {
        return "<min_yaw val=\"" + std::to_string(fMin) + "\"/><max_yaw val=\"" + std::to_string(fMax) +
               "\"/><park_yaw val=\"" + std::to_string(fPark) + "\"/><park_pitch val=\"" + std::to_string(fPitch) +
               "\"/>";
    };
    // The park yaw is clamped to the range: 120 in -90 to 90 becomes 90, and -135 becomes -90.
    // Limits beyond a full turn come back by 360, so 370 and 440 turn into 10 and 80, and 20 lies
    // inside them. Equal zero limits mean no range, so 200 stays as it is.
    const Case cases[] = {
        {"inside the range", keys(-90, 90, 30, 10), 30.0f, 10.0f, -90.0f, 90.0f},
        {"past the end", keys(-90, 90, 120, 5), 90.0f, 5.0f, -90.0f, 90.0f},
        {"before the start", keys(-90, 90, -135, 5), -90.0f, 5.0f, -90.0f, 90.0f},
        {"limits past a turn", keys(370, 440, 20, 0), 20.0f, 0.0f, 10.0f, 80.0f},
        {"no range at all", keys(0, 0, 200, -4), 200.0f, -4.0f, 0.0f, 0.0f},
        {"nothing given", "", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CNavalSearchlightSocket* pSocket = Socket(c.sKeys);
        auto* pLight = dynamic_cast<TestSearchlight*>(pSocket->GetSearchlight());
        ASSERT_NE(pLight, nullptr);
        EXPECT_EQ(pLight->GetParent(), pSocket);
        const CTurettObject& turret = pLight->m_turret;
        EXPECT_FLOAT_EQ(turret.GetYaw(), c.fYaw);
        EXPECT_FLOAT_EQ(turret.GetPitch(), c.fPitch);
        EXPECT_FLOAT_EQ(turret.GetMinYaw(), c.fMin);
        EXPECT_FLOAT_EQ(turret.GetMaxYaw(), c.fMax);
        // Compared with the socket's own field, not the table's yaw, so the light's reference must
        // follow whatever park angle the socket holds.
        EXPECT_FLOAT_EQ(pLight->fReferenceYaw, pSocket->m_fParkYaw);
        pSocket->Release();
    }
}

TEST_F(NavalSearchlightSocketTest, HoldsOnlyASearchlightWhateverTheCaseOfItsName)
{
    // Both spellings must find the same registered kind, so the lookup ignores case.
    for (const char* pszKind : {"searchlight", "SearchLight"}) {
        SCOPED_TRACE(pszKind);
        CNavalSearchlightSocket* pSocket = Socket("", pszKind);
        EXPECT_NE(dynamic_cast<TestSearchlight*>(pSocket->GetSearchlight()), nullptr);
        pSocket->Release();
    }
    // A refused kind still leaves a usable socket: the light is null, the log names the offending
    // kind, and the socket is released as usual.
    CNavalSearchlightSocket* pGun = Socket("<park_yaw val=\"10\"/>", "machine_gun");
    EXPECT_EQ(pGun->GetSearchlight(), nullptr);
    EXPECT_TRUE(m_log.Contains("it holds a searchlight, not 'machine_gun'"));
    pGun->Release();
}

// Before the weapons register their searchlight the socket reads, hangs and
// saves as an empty socket.
TEST_F(NavalSearchlightSocketTest, ASocketWhoseLightWasNotBuiltLoadsAttachesAndSavesEmpty)
{
    // Has to come before Socket(), because reading the XML is what looks the kind up and builds
    // the light.
    CNavalSearchlightSocket::Items().Unregister("searchlight");
    CNavalSearchlightSocket* pSocket = Socket("<min_yaw val=\"-45\"/><max_yaw val=\"45\"/>");
    EXPECT_EQ(pSocket->GetSearchlight(), nullptr);
    // Attaching, saving and asking for the camera object each run with a null light and must cope
    // with it; the save still reports success.
    pSocket->AttachToOwner();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    EXPECT_TRUE(pSocket->TransferState(&state));
    EXPECT_EQ(pSocket->GetCameraObject(), nullptr);
    pSocket->Release();
}

TEST_F(NavalSearchlightSocketTest, TheVesselBuildsItAndTheLightTakesItsName)
{
    // Made by its type name alone, with no XML read, so only the class and its type id can be
    // checked on this one.
    EdaxStruct* pMade = m_vessel.CreateItem("SEARCHLIGHT_SOCKET");
    auto* pSocket = dynamic_cast<CNavalSearchlightSocket*>(pMade);
    ASSERT_NE(pSocket, nullptr);
    EXPECT_EQ(pSocket->GetTypeId(), CNavalSearchlightSocket::TYPEID);
    pSocket->Release();
    CNavalSearchlightSocket* pLoaded = Socket("");
    pLoaded->AttachToOwner();
    // The name comes from the name element that Socket() writes, and is checked once the socket
    // has been attached.
    EXPECT_EQ(pLoaded->GetSearchlight()->GetName(), StringA("light_socket"));
    pLoaded->Release();
}

TEST_F(NavalSearchlightSocketTest, SavesItsRangeButNotItsRestAndRefusesBrokenNumbers)
{
    CNavalSearchlightSocket* pSocket = Socket("<min_yaw val=\"-60\"/><max_yaw val=\"70\"/><park_yaw val=\"5\"/>");
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pSocket->TransferState(&state));
    // The same state is turned round to read back what was just written, so the keys can be
    // checked one by one.
    state.SetDirection(SaveLoadSystem::State::Load);
    float f = 0.0f;
    EXPECT_TRUE(state.TransferFloat("min_yaw", &f));
    EXPECT_FLOAT_EQ(f, -60.0f);
    EXPECT_TRUE(state.TransferFloat("max_yaw", &f));
    EXPECT_FLOAT_EQ(f, 70.0f);
    // A failed transfer shows that the key was never written: the park yaw of 5 belongs to the
    // definition, not to the save.
    EXPECT_FALSE(state.TransferFloat("park_yaw", &f));

    state.SetDirection(SaveLoadSystem::State::Save);
    float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Overwrites only min_yaw; the 70 saved for max_yaw stays in the state, so the load below
    // meets one broken and one good number.
    state.TransferFloat("min_yaw", &fNaN);
    state.SetDirection(SaveLoadSystem::State::Load);
    CNavalSearchlightSocket* pCopy = Socket("");
    ASSERT_TRUE(pCopy->TransferState(&state));
    // The NaN is dropped without failing the load: the minimum reads 0, while the maximum still
    // arrives as 70. The park yaw stays 0 because the save doesn't carry it.
    EXPECT_EQ(pCopy->m_fMinYaw, 0.0f);
    EXPECT_FLOAT_EQ(pCopy->m_fMaxYaw, 70.0f);
    EXPECT_EQ(pCopy->m_fParkYaw, 0.0f);
    pSocket->Release();
    pCopy->Release();
}

TEST_F(NavalSearchlightSocketTest, TheVesselSwitchesItsLightsAndTheyDieWithIt)
{
    // The boat's light comes on from its maker; loading ends with it off.
    // Its tubes and sight come before the light in its list: they must load.
    CNavalWeaponSocket::RegisterKind();
    CTorpedoSight::RegisterKind();
    CNavalObject* pBoat = Load("NAVALS/Elco/def.xml");
    // Takes back the two kinds registered above once the boat is loaded; its parts are already
    // built and no longer need the entries.
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    NavalCabinItems().Unregister("torpedo_sight");
    std::vector<CAbstractInteractiveObject*> lights;
    GetSearchlights(*pBoat, lights);
    ASSERT_EQ(lights.size(), 1u);
    auto* pLight = dynamic_cast<TestSearchlight*>(lights[0]);
    ASSERT_NE(pLight, nullptr);
    // Checked before any switching, so it shows the state that loading left behind.
    EXPECT_FALSE(pLight->bOn);
    EXPECT_FALSE(IsAnySearchlightOn(*pBoat));
    EnableSearchLights(*pBoat, true);
    EXPECT_TRUE(pLight->bOn);
    EXPECT_TRUE(IsAnySearchlightOn(*pBoat));
    // Switching the light must not count as a death; this zero is the baseline for the single
    // notice expected after SetDead.
    EXPECT_EQ(pLight->nDying, 0);
    pBoat->SetDead(true);
    EXPECT_EQ(pLight->nDying, 1);
    // Told once: a second death changes nothing.
    pBoat->SetDead(true);
    EXPECT_EQ(pLight->nDying, 1);
    pBoat->Release();
}
