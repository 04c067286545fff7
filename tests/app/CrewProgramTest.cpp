// The running game gives the torpedo boat a crew from its template: with a
// description that lets only its crew steer it, the boat answers that it is
// steered by its crew exactly when the template gives it people. A man of
// that crew ordered to play a scene says its line: his voice is heard in the
// sound the program plays.
#include "ProgramFixture.h"
#include "SoundToneSupport.h"
#include "WaveCapture.h"

#include "crew/CSentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;
using programtest::ExpectInOrder;
using programtest::Player;
using programtest::ProgramCopy;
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

// The voice of the line: a tone that nothing else in the game plays.
constexpr double kVoiceHertz = 1300.0;
constexpr const char* kVoiceFile = "HUMANS\\crew_test_line.wav";

// A sentence file of one line spoken in the voice above.
std::string SentenceFile(const testsupport::TempDir& dir)
{
    CSentence line;
    line.m_sText = "All hands";
    line.m_soundInfo.m_sFile = kVoiceFile;
    line.m_fDuration = 1.5f;
    const std::string path = (dir.path() / "line.stc").string();
    EXPECT_TRUE(SaveSentenceFile(path.c_str(), line));
    return path;
}

// The shipped boat crew with an order, first of all, for one of its hands to
// play a scene that says the line.
std::string TalkingBoatCrew(const std::string& sSentencePath)
{
    std::string text = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata/HUMANS/BoatCrew.xml");
    text.insert(text.rfind("</root>"),
                "<order><priority val=\"100\"/><command>script crew_test_talk</command><loop val=\"0\"/>"
                "<state val=\"1\"/><officer val=\"0\"/></order>\n"
                "<script><clsid>simple_script</clsid><name>crew_test_talk</name>"
                "<sentence><name>" + sSentencePath + "</name><duration val=\"1.5\"/>"
                "<speech_power val=\"1\"/></sentence></script>\n");
    return text;
}

// The loudest the voice's tone is in any twentieth of a second of the
// capture, in either channel (the voice stands where the man stands).
double PeakVoiceLevel(const testsupport::WaveCapture& capture)
{
    const size_t nWindow = capture.rate() / 20;
    const size_t nFrames = capture.channels() ? capture.samples().size() / capture.channels() : 0;
    double fPeak = 0.0;
    for (unsigned channel = 0; channel < capture.channels(); ++channel)
        for (size_t first = 0; first + nWindow <= nFrames; first += nWindow / 2)
            fPeak = std::max(fPeak, capture.toneLevel(channel, first, nWindow, kVoiceHertz));
    return fPeak;
}

TEST(CrewProgramTest, TheBoatIsSteeredByItsCrewWhenItsTemplateGivesItPeople)
{
    struct Case {
        const char* pszTemplate;
        const char* pszAnswer;
        bool bVoiceHeard;
    };
    const Case cases[] = {{"HUMANS\\BoatCrew", "crew: steered True", true},
                          {"HUMANS\\NoCrew", "crew: steered False", false}};
    const testsupport::TempDir lines;
    const std::string sSentencePath = SentenceFile(lines);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTemplate);
        // The program's sound goes to a file; made before the program starts.
        testsupport::WaveCapture capture;
        const std::string script = "import _common\nimport _naval\n"
                                   "from _interactive import RelationType\n"
                                   "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
                                   "_common.getRoot().attach(boat)\n"
                                   "frames = 0\n\n\n"
                                   "def think():\n"
                                   "    global frames\n    frames += 1\n"
                                   "    if frames == 30:\n"
                                   "        print('crew: steered', boat.isControlledByTeam(), flush=True)\n"
                                   "        cabin = [c for c in boat.getComponents() if isinstance(c, _naval.Cabin)][0]\n"
                                   "        print('crew: cabin team', type(cabin.getTeam()).__name__, flush=True)\n";
        ProgramCopy folder(StartIni("crew"), {}, {{"crew.py", script}, {"crew.xml", "<root/>\n"}},
                             {{"NAVALS/Elco/def.xml", BoatWithCrew(c.pszTemplate)},
                              {"HUMANS/BoatCrew.xml", TalkingBoatCrew(sSentencePath)},
                              {"HUMANS/crew_test_line.wav", soundtone::ToneWave(kVoiceHertz, 1.5)},
                              {"HUMANS/NoCrew.xml", "<?xml version=\"1.0\"?>\n<root><name>NoCrew</name>"
                                                    "<num_officers val=\"0\"/><num_privates val=\"0\"/></root>\n"}});
        Player player;
        player.UseDefaults();
        // A display of its own: on the shared one another test's pointer can
        // rest on this window's edge and scroll the commander's view, and the
        // listener with it, away from the man.
        player.UseOwnDisplay();
        player.SetProgram(folder.Program().string());
        // Four seconds of game time: under a loaded machine the sound thread
        // may start the line a good while after the man is ordered to say it.
        EXPECT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:80"), 0);
        const std::string log = player.Log();
        ExpectInOrder(log, {c.pszAnswer, "crew: cabin team ", "Client destroyed"});
        // The wheelhouse's helm team steers the boat that has people for it.
        if (c.bVoiceHeard)
            ExpectInOrder(log, {"crew: cabin team CabinTeam"});
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
        ASSERT_TRUE(capture.read()) << "the program's sound was written";
        // The line is played at 9,000; the game's own sounds barely reach
        // a hundredth of that at the voice's pitch.
        const double fVoice = PeakVoiceLevel(capture);
        if (c.bVoiceHeard)
            EXPECT_GT(fVoice, 2000.0) << "the man's line is heard";
        else
            EXPECT_LT(fVoice, 1000.0) << "nobody speaks on a boat without people";
    }
}

} // namespace
