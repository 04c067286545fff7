// The running game gives the torpedo boat a crew from its template: with a
// description that lets only its crew steer it, the boat answers that it is
// steered by its crew exactly when the template gives it people.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramFolder;
using programtest::StartIni;

// The shipped boat steered only by its crew, whose element names the template.
std::string BoatWithCrew(const std::string& sTemplate)
{
    std::string text = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata/NAVALS/Elco/def.xml");
    const std::string sFree = "<control_without_team val=\"1\"/>";
    const size_t at = text.find(sFree);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, sFree.size(), "<control_without_team val=\"0\"/>");
    // The test's crew replaces the shipped one.
    const size_t from = text.find("<crew>");
    EXPECT_NE(from, std::string::npos) << "the shipped boat carries its crew";
    if (from != std::string::npos)
        text.erase(from, text.find("</crew>", from) + std::strlen("</crew>") - from);
    text.insert(text.rfind("</root>"),
                "<crew><clsid>boat_crew</clsid><template>" + sTemplate + "</template></crew>\n");
    return text;
}

TEST(CrewProgramTest, TheBoatIsSteeredByItsCrewWhenItsTemplateGivesItPeople)
{
    struct Case {
        const char* pszTemplate;
        const char* pszAnswer;
    };
    const Case cases[] = {{"HUMANS\\BoatCrew", "crew: steered True"}, {"HUMANS\\NoCrew", "crew: steered False"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTemplate);
        const std::string script = "import _common\nimport _naval\n"
                                   "from _interactive import RelationType\n"
                                   "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
                                   "_common.getRoot().attach(boat)\n"
                                   "frames = 0\n\n\n"
                                   "def think():\n"
                                   "    global frames\n    frames += 1\n"
                                   "    if frames == 30:\n"
                                   "        print('crew: steered', boat.isControlledByTeam(), flush=True)\n";
        ProgramFolder folder(StartIni("crew"), {}, {{"crew.py", script}, {"crew.xml", "<root/>\n"}},
                             {{"NAVALS/Elco/def.xml", BoatWithCrew(c.pszTemplate)},
                              {"HUMANS/NoCrew.xml", "<?xml version=\"1.0\"?>\n<root><name>NoCrew</name>"
                                                    "<num_officers val=\"0\"/><num_privates val=\"0\"/></root>\n"}});
        Player player;
        player.UseDefaults();
        player.SetProgram(folder.Program().string());
        EXPECT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:40"), 0);
        const std::string log = player.Log();
        ExpectInOrder(log, {c.pszAnswer, "Client destroyed"});
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    }
}

} // namespace
