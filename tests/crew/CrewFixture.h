#pragma once
// Crew managers read from templates of the test's making, beside the
// people of HumanCrewFixture: the templates and the human types they name
// are written to the temporary folder, and a gun team of the test's posts
// can be handed to a crew.
#include "HumanCrewFixture.h"

#include "crew/CCrewManager.h"
#include "crew/CMachineGunTeam.h"
#include "crew/CrewDuty.h"

#include "core/XmlDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace crewtest {

class CrewFixture : public HumanCrewFixture {
protected:
    void TearDown() override
    {
        // The teams leave their crews before the crews go.
        m_teams.clear();
        for (CCrewManager* pCrew : m_crews)
            pCrew->Release();
        m_crews.clear();
        if (CCrewManager* pGlobal = CCrewManager::GetGlobalCrewIfAny())
            pGlobal->Release();
        CCrewManager::ReleaseSharedMeshes();
        HumanCrewFixture::TearDown();
    }

    // The types the templates name: an officer and a private.
    std::string Officer() { return WriteType("officer", "<officer val=\"1\"/>"); }
    std::string Private() { return WriteType("private", "<officer val=\"0\"/>"); }
    // The fields every test template shares: the built bodies and both kinds.
    std::string Kinds()
    {
        return "<body>HUMANS\\Meshes\\body.vq</body><lowpoly>HUMANS\\Meshes\\body_lowpoly.vq</lowpoly>"
               "<fp_mesh>HUMANS\\Meshes\\first_person.vq</fp_mesh>"
               "<officer_type>" + Officer() + "</officer_type><private_type>" + Private() + "</private_type>";
    }
    // The crew of a carrier whose crew element names the template of the
    // fields given (after Kinds) and holds the extra fields.
    CCrewManager& Crew(const std::string& sTemplate, const std::string& sElement = "")
    {
        const std::string sName = "crew" + std::to_string(m_crews.size());
        m_dir.write(sName + ".xml", "<?xml version=\"1.0\"?>\n<root>" + Kinds() + sTemplate + "</root>\n");
        auto* pCrew = new CCrewManager();
        XmlDocument doc;
        doc.ParseText(("<root><template>" + (m_dir.path() / sName).string() + "</template>" + sElement + "</root>").c_str());
        pCrew->LoadXml(doc);
        m_crews.push_back(pCrew);
        return *pCrew;
    }
    // A team of gun posts handed to the crew ("<team_slot>" elements without
    // their class, which is added).
    CMachineGunTeam& Team(CCrewManager& crew, const std::vector<std::string>& slots, const char* pszName = "gun")
    {
        std::string sBody;
        for (const std::string& s : slots)
            sBody += "<team_slot><clsid>mashine_gunner</clsid>" + s + "</team_slot>";
        auto pTeam = std::make_unique<CMachineGunTeam>(nullptr);
        XmlDocument doc;
        doc.ParseText(("<root>" + sBody + "</root>").c_str());
        pTeam->LoadXml(doc);
        pTeam->SetName(pszName);
        pTeam->SetOwner(&crew);
        pTeam->JoinOwnerCrew();
        m_teams.push_back(std::move(pTeam));
        return *m_teams.back();
    }
    static std::string Members(int nCount, const std::string& sType)
    {
        std::string s;
        for (int i = 0; i < nCount; ++i)
            s += "<human><type>" + sType + "</type></human>";
        return s;
    }
    static CrewDuty* DutyOf(const CTeamSlot& slot) { return static_cast<CrewDuty*>(slot.GetCrewMember()); }

    std::vector<CCrewManager*> m_crews;
    std::vector<std::unique_ptr<CMachineGunTeam>> m_teams;
};

} // namespace crewtest
