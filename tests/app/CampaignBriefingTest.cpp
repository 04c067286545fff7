// The campaign description, briefings and the manager's briefing cache.
#include "config/BriefingData.h"
#include "config/CampainsDesc.h"
#include "app/MissionManager.h"
#include "core/XmlDocument.h"

#include "MissionFixture.h"

#include <string>
#include <vector>

namespace {

class CampaignBriefingTest : public missiontest::MissionFixture {
protected:
    static std::string Xml(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>" + body + "</root>\n"; }
    // Copies the list into a vector so that one comparison covers its length, order and texts.
    static std::vector<std::string> Texts(const LIST<StringA>& lst) {
        std::vector<std::string> out;
        for (const StringA& s : lst)
            out.emplace_back(s.c_str());
        return out;
    }
};

TEST_F(CampaignBriefingTest, TheCampaignKeepsFileOrderAndGivesMissionKeys) {
    // The file order differs from the alphabetical one, m03 before m01, so sorting would be
    // noticed. The third mission names a file that is never written, and the blue side and the
    // south episode have no missions at all.
    WriteData("LOCALE/en/missions/episodes.xml",
              Xml("<episode><name>north</name><label_text>North</label_text><folder>ep1</folder>"
                  "<side><name>red</name><side_idx val=\"1\"/><label_text>Red fleet</label_text>"
                  "<mission><name>Dawn</name><file_name>m03</file_name></mission>"
                  "<mission><name>Dusk</name><file_name>m01</file_name></mission>"
                  "<mission><name>Lost</name><file_name>nofile</file_name></mission></side>"
                  "<side><name>blue</name><side_idx val=\"2\"/></side></episode>"
                  "<episode><name>south</name><folder>ep2</folder></episode>"));
    WriteData("LOCALE/en/missions/ep1/m03.xml", Xml("<name>Dawn raid</name>"));
    WriteData("LOCALE/en/missions/ep1/m01.xml", Xml("<name>Dusk patrol</name>"));

    CMissionManager& manager = CMissionManager::Instance();
    ASSERT_TRUE(manager.GetCampaign().LoadFromLocale());
    const LIST<CampainsDesc::Episod>& episodes = manager.GetEpisodes();
    ASSERT_EQ(episodes.GetSize(), 2u);
    EXPECT_STREQ(episodes.At(0).m_sName.c_str(), "north");
    EXPECT_STREQ(episodes.At(1).m_sName.c_str(), "south");
    const CampainsDesc::Episod& north = episodes.At(0);
    ASSERT_EQ(north.m_lstSide.GetSize(), 2u);
    EXPECT_EQ(north.m_lstSide.At(1).m_dwSideIdx, 2u);
    const CampainsDesc::Episod::Side& red = north.m_lstSide.At(0);
    EXPECT_STREQ(red.m_sLabelText.c_str(), "Red fleet");
    ASSERT_EQ(red.m_lstMission.GetSize(), 3u);
    EXPECT_STREQ(red.m_lstMission.At(0).m_sFileName.c_str(), "m03");
    EXPECT_STREQ(red.m_lstMission.At(1).m_sFileName.c_str(), "m01");

    manager.PrepareSideBriefings(north, red);
    ASSERT_EQ(manager.GetBriefings().GetSize(), 2u) << "a mission without briefing file is skipped";
    // The key is the episode folder, the side index in brackets, a comma and the file name. The
    // number is the side_idx value from the file, 1 for red, and not its position in the list,
    // which is 0.
    EXPECT_STREQ(manager.GetBriefings().At(0).m_sMissionKey.c_str(), "ep1(1),m03");
    EXPECT_STREQ(manager.GetBriefings().At(1).m_sMissionKey.c_str(), "ep1(1),m01");
    // LoadBriefing takes folder and file joined by a slash and finds the prepared entry. The side
    // index and label checked below prove that, as they come from the campaign and are not in
    // m03.xml.
    const BriefingData* pDawn = manager.LoadBriefing("ep1/m03");
    ASSERT_NE(pDawn, nullptr);
    EXPECT_STREQ(pDawn->m_sName.c_str(), "Dawn raid");
    EXPECT_EQ(pDawn->m_nSideIndex, 1);
    EXPECT_STREQ(pDawn->m_sSideLabel.c_str(), "Red fleet");

    // Preparing the side again adds nothing: the first entries stay.
    WriteData("LOCALE/en/missions/ep1/m03.xml", Xml("<name>Changed</name>"));
    manager.PrepareSideBriefings(north, red);
    EXPECT_EQ(manager.GetBriefings().GetSize(), 2u);
    // The file now says "Changed", so the old name shows that the entry in the cache was used and
    // the file not read into it again.
    EXPECT_STREQ(manager.LoadBriefing("ep1/m03")->m_sName.c_str(), "Dawn raid");

    // A missing file leaves the description as it was.
    std::filesystem::remove(DataPath("LOCALE/en/missions/episodes.xml"));
    EXPECT_FALSE(manager.GetCampaign().LoadFromLocale());
    EXPECT_EQ(manager.GetEpisodes().GetSize(), 2u);
}

TEST_F(CampaignBriefingTest, BriefingTextsLoseCarriageReturnsAndCommentsFillTheirSlots) {
    XmlDocument doc;
    // The carriage returns are written as character references because an XML parser turns a
    // literal one into a line feed, and nothing would be left to strip.
    ASSERT_TRUE(doc.ParseText(Xml("<photograph>pic&#13;.dds</photograph><name>A&#13;\nB</name>"
                                  "<description>one&#13;\ntwo</description><description>three</description>"
                                  "<objective>sink&#13;</objective><mission_result_comment_3>third&#13;</mission_result_comment_3>"
                                  "<date>1942</date>")
                                  .c_str()));
    BriefingData briefing;
    // An entry from before the load must not survive: the comments are set back to their fixed
    // number of slots, and slot 0 is expected to be empty.
    briefing.m_aResultComments.Add(StringA("stale"));
    briefing.LoadXml(doc);
    // The photograph keeps its carriage return, unlike the name, description, objective and
    // comment texts.
    EXPECT_STREQ(briefing.m_sPhotograph.c_str(), "pic\r.dds");
    EXPECT_STREQ(briefing.m_sName.c_str(), "A\nB");
    EXPECT_EQ(Texts(briefing.m_lstDescription), (std::vector<std::string>{"one\ntwo", "three"}));
    EXPECT_EQ(Texts(briefing.m_lstObjective), std::vector<std::string>{"sink"});
    ASSERT_EQ(briefing.m_aResultComments.GetSize(), BriefingData::kCommentSlots);
    // The number in the element's name is the slot index, counted from zero:
    // mission_result_comment_3 fills slot 3 and the others stay empty.
    for (uint32_t i = 0; i < BriefingData::kCommentSlots; ++i)
        EXPECT_STREQ(briefing.m_aResultComments[i].c_str(), i == 3 ? "third" : "") << i;
    EXPECT_STREQ(briefing.m_sDate.c_str(), "1942");
    // Reading a record alone sets no mission key.
    EXPECT_TRUE(briefing.m_sMissionKey.IsEmpty());
}

TEST_F(CampaignBriefingTest, EachPlainMissionGetsItsOwnBriefing) {
    WriteData("MISSIONS/alpha.xml", Xml("<name>Alpha</name>"));
    WriteData("MISSIONS/beta.xml", Xml("<name>Beta</name>"));
    // The closing tags do not match. Such a file still yields a briefing, with an empty name,
    // whereas a missing file yields null.
    WriteData("MISSIONS/broken.xml", "<root><name>unclosed</root>");
    CMissionManager& manager = CMissionManager::Instance();
    struct Case {
        const char* mission;
        const char* name;   // null: no briefing
    };
    // Alpha and beta are asked for again after other missions, so an answer that merely repeated
    // the last briefing would fail.
    for (const Case& c : std::vector<Case>{{"alpha", "Alpha"},
                                          {"beta", "Beta"},
                                          {"alpha", "Alpha"},
                                          {"missing", nullptr},
                                          {"broken", ""},
                                          {"beta", "Beta"}}) {
        const BriefingData* pBriefing = manager.LoadBriefing(c.mission);
        if (!c.name) {
            EXPECT_EQ(pBriefing, nullptr) << c.mission;
            continue;
        }
        ASSERT_NE(pBriefing, nullptr) << c.mission;
        EXPECT_STREQ(pBriefing->m_sName.c_str(), c.name) << c.mission;
    }
    // Six requests leave three entries: alpha, beta and broken. The repeats add nothing, and
    // neither does the missing file.
    EXPECT_EQ(manager.GetBriefings().GetSize(), 3u) << "each file is read and cached once";

    WriteMission("beta", "");
    RefPtr<CMission> pMission = CMission::Create("beta");
    ASSERT_TRUE(pMission);
    EXPECT_STREQ(pMission->GetBriefing().m_sName.c_str(), "Beta");
}

TEST_F(CampaignBriefingTest, TheShippedTestCampaignReads) {
    // The program folder points at the repository while this object lives, so it has to stand
    // before the campaign is loaded.
    scripttest::ScopedProgramFolder repository(scripttest::RepositoryRoot());
    CampainsDesc campaign;
    ASSERT_TRUE(campaign.LoadFromLocale());
    ASSERT_GE(campaign.m_lstEpisode.GetSize(), 1u);
    const CampainsDesc::Episod& episode = campaign.m_lstEpisode.At(0);
    ASSERT_GE(episode.m_lstSide.GetSize(), 1u);
    CMissionManager& manager = CMissionManager::Instance();
    // The episode and side come from a local campaign and not from the manager's own, which shows
    // that the manager works from what it is passed.
    manager.PrepareSideBriefings(episode, episode.m_lstSide.At(0));
    ASSERT_GE(manager.GetBriefings().GetSize(), 1u);
    const BriefingData& first = manager.GetBriefings().At(0);
    EXPECT_FALSE(first.m_sName.IsEmpty());
    // Addresses are compared here, not contents: the lookup must return the cached entry itself
    // and not a second copy.
    EXPECT_EQ(manager.LoadBriefing(first.m_sEpisodeFolder + "/" + first.m_sMissionFileName), &first);
}

} // namespace
