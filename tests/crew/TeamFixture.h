#pragma once
// A team read from a description beside the people of HumanCrewFixture, and
// the body poses the team tests compare.
#include "HumanCrewFixture.h"

#include "core/XmlDocument.h"
#include "scene/CSceneObject.h"

#include <memory>
#include <string>

namespace crewtest {

template <class TTeam>
class TeamFixture : public HumanCrewFixture {
protected:
    void TearDown() override
    {
        m_pTeam.reset();
        HumanCrewFixture::TearDown();
    }
    // The team read from "<root>" + sBody + "</root>".
    TTeam& Team(const std::string& sBody)
    {
        m_pTeam = std::make_unique<TTeam>(nullptr);
        XmlDocument doc;
        doc.ParseText(("<root>" + sBody + "</root>").c_str());
        m_pTeam->LoadXml(doc);
        return *m_pTeam;
    }
    // A man of the type, drawn whatever the camera sees.
    CHumanObject& VisibleMan(const std::string& sType, const std::string& sExtra = "")
    {
        CHumanObject& man = Build(WriteType(sType, "<parts>HumanParts</parts>" + sExtra));
        man.SetForceVisible(true);
        return man;
    }
    // The local pose of a body node after the mesh's animation at the time.
    static float4x3 PoseOf(const CHumanMesh& mesh, const char* pszAnimation, float fTime, const char* pszNode)
    {
        ARRAY<float4x3> pose;
        const CSceneObject& scene = *mesh.GetMesh();
        scene.SampleAnimation(scene.FindAnimation(pszAnimation), pose, fTime, nullptr);
        return pose[uint32_t(scene.FindNode(pszNode))];
    }
    static float4x3 NodeOf(const CHumanMesh& mesh, const char* pszNode)
    {
        return mesh.GetNodeLocals()[uint32_t(mesh.GetMesh()->FindNode(pszNode))];
    }

    std::unique_ptr<TTeam> m_pTeam;
};

} // namespace crewtest
