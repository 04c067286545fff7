#pragma once
// Vessels of the shipped data with their weapon sockets: the naval fixture
// with the weapons folder beside the vessels and the socket kind registered.
#include "../naval/NavalFixture.h"

#include "core/XmlDocument.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponObject.h"

#include <filesystem>
#include <string>

namespace weaponstest {

class NavalSocketFixture : public navaltest::NavalFixture {
protected:
    void SetUp() override
    {
        NavalFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                              m_data.GameData() / "WEAPONS",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        CNavalWeaponSocket::RegisterKind();
    }
    void TearDown() override
    {
        // The ammunition types keep their meshes, which the scene's end
        // frees: the next test loads them anew.
        NavalFixture::TearDown();
        CAmmoTypeManager::Unload();
        CNavalObject::RegisterItem("weapon_socket", nullptr);
    }

    // A socket of the vessel read from its description text (no vessel
    // list, no scene: the caller releases it).
    static CNavalWeaponSocket* MakeSocket(CNavalObject& vessel, const std::string& sFields)
    {
        auto* pSocket = new CNavalWeaponSocket(&vessel);
        XmlDocument doc;
        doc.ParseText(("<root>" + sFields + "</root>").c_str());
        pSocket->LoadXml(doc);
        return pSocket;
    }
    static std::string Launcher(const char* pszKind, const std::string& sWeapon = "")
    {
        return std::string("<object><clsid>") + pszKind + "</clsid>" + sWeapon + "</object>";
    }
};

} // namespace weaponstest
