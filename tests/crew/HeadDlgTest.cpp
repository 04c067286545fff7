// The HumanEditor on a built person: its controls at the start, the power
// slider, a recording analysed into a sentence, scrubbing, expression keys,
// playing, and sentences saved and opened through the file chooser.
#include "HumanCrewFixture.h"

#include "crew/CExpresser.h"
#include "crew/CHeadDlg.h"
#include "crew/CSentence.h"

#include "platform/audio/WaveFormat.h"
#include "platform/audio/WaveWriter.h"
#include "platform/dialogs/ToolWindow.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using crewtest::HumanCrewFixture;

// Runs the dialog without a window. Its file chooser is a function that records each request and
// hands out the paths queued in m_answers, and the helpers set a control's value and then raise
// the form event a window would raise.
class HeadDlgTest : public HumanCrewFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base leaves just the base's SetUp; this wrapper stops here as
        // well, before a man is built on a broken fixture.
        ASSERT_NO_FATAL_FAILURE(HumanCrewFixture::SetUp());
        m_pMan = &Build(WriteType("man", ""));
        ASSERT_NE(m_pMan->GetExpresser(), nullptr);
        // The chooser answers in the order the paths were queued, and with an empty path once the
        // queue has run out. It captures the fixture, so the dialog must not outlive it.
        m_pDlg = std::make_unique<CHeadDlg>(m_pMan, [this](const dialogs::FileRequest& request) {
            m_requests.push_back(request);
            if (m_answers.empty())
                return std::string();
            std::string answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        ASSERT_TRUE(m_pDlg->OnInitDialog());
    }
    void TearDown() override
    {
        // The dialog was given a pointer to the man, so it goes before the base takes down what it
        // built.
        m_pDlg.reset();
        HumanCrewFixture::TearDown();
    }
    // Writes silence, one channel at 8000 samples a second and two bytes a sample: 2 s make 16000
    // samples, or 32000 bytes.
    std::string Recording(const char* pszName, float fSeconds)
    {
        const std::vector<uint8_t> samples(size_t(fSeconds * 8000.0f) * 2, 0);
        const std::string path = (m_dir.path() / pszName).string();
        EXPECT_TRUE(audio::WriteWaveFile(path, audio::PcmFormat(1, 8000), {}, samples.data(), samples.size()));
        return path;
    }
    void Command(int id) { m_pDlg->Form().onEvent(dialogs::ToolEvent::Command, id); }
    void Slide(int id, int position)
    {
        // The position is set before the event is raised, because the event carries the control's
        // id but not its value. The power slider is the vertical one.
        m_pDlg->Control(id).position = position;
        m_pDlg->Form().onEvent(id == CHeadDlg::kPowerSlider ? dialogs::ToolEvent::VerticalScroll
                                                            : dialogs::ToolEvent::HorizontalScroll,
                               id);
    }
    // Open sound and Analyse with the text.
    void Analyse(const std::string& sWav, const char* pszText)
    {
        // The path has to be queued before the command, which asks the chooser while it runs. The
        // text in turn has to be in place before Analyse reads it.
        m_answers.push_back(sWav);
        Command(CHeadDlg::kOpenSound);
        m_pDlg->Control(CHeadDlg::kText).text = pszText;
        Command(CHeadDlg::kAnalyse);
    }
    std::string Text(int id) { return m_pDlg->Control(id).text; }

    CHumanObject* m_pMan = nullptr;
    std::unique_ptr<CHeadDlg> m_pDlg;
    // Paths still to be handed out, the next one in front.
    std::deque<std::string> m_answers;
    // The requests the dialog has made, oldest first, kept so that a test can check what was asked
    // for.
    std::vector<dialogs::FileRequest> m_requests;
};

TEST_F(HeadDlgTest, TheFormStartsWithThePowerAtOneAndTheFacesExpressions)
{
    dialogs::ToolForm& form = m_pDlg->Form();
    EXPECT_EQ(form.caption, "HumanEditor");
    EXPECT_EQ(m_pDlg->Control(CHeadDlg::kPowerSlider).position, 75);
    EXPECT_EQ(Text(CHeadDlg::kPower), "1.00");
    const std::vector<std::string>& items = m_pDlg->Control(CHeadDlg::kExpressions).items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items.front(), "Expression 0");
    EXPECT_EQ(items.back(), "Expression 5");
    // With no recording and no sentence there is nothing to analyse, play or key, so these start
    // switched off.
    for (int id : {CHeadDlg::kAnalyse, CHeadDlg::kPlay, CHeadDlg::kStop, CHeadDlg::kSetKey, CHeadDlg::kTimeSlider})
        EXPECT_FALSE(m_pDlg->Control(id).enabled) << id;
    ASSERT_EQ(form.fileMenu.size(), 5u);
    EXPECT_EQ(form.fileMenu[0].text, "Open sound");
    EXPECT_EQ(form.fileMenu[2].command, 0);
}

TEST_F(HeadDlgTest, ThePowerSliderRunsFromFourAtTheTopToNothingAtTheBottom)
{
    const struct {
        int position;
        const char* text;
        float power;
    } cases[] = {{0, "4.00", 4.0f}, {75, "1.00", 1.0f}, {100, "0.00", 0.0f}, {50, "2.00", 2.0f}};
    // The power is (100 - position) / 25, so the slider counts downwards: 0 gives 4, 50 gives 2,
    // 75 gives 1 and 100 gives 0. The label and the expresser have to agree.
    for (const auto& c : cases) {
        Slide(CHeadDlg::kPowerSlider, c.position);
        EXPECT_EQ(Text(CHeadDlg::kPower), c.text);
        EXPECT_FLOAT_EQ(m_pMan->GetExpresser()->GetSpeechPower(), c.power);
    }
}

TEST_F(HeadDlgTest, ARecordingIsAnalysedScrubbedPlayedAndSaved)
{
    // A file that does not exist leaves Analyse off.
    m_answers.push_back((m_dir.path() / "none.wav").string());
    Command(CHeadDlg::kOpenSound);
    EXPECT_FALSE(m_pDlg->Control(CHeadDlg::kAnalyse).enabled);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].defaultExtension, ".wav");

    // The blank in front and the double blank are there on purpose: after the analysis the text
    // box shows the words joined by single blanks.
    Analyse(Recording("line.wav", 2.0f), " Enemy ship  ahead");
    ASSERT_NE(m_pDlg->GetSentence(), nullptr);
    EXPECT_EQ(Text(CHeadDlg::kInfo), "name: line.wav \r\nduration: 2.0\r\nquality: 100");
    EXPECT_EQ(Text(CHeadDlg::kText), "Enemy ship ahead");
    for (int id : {CHeadDlg::kPlay, CHeadDlg::kStop, CHeadDlg::kTimeSlider})
        EXPECT_TRUE(m_pDlg->Control(id).enabled) << id;

    // Halfway is 1.0 s: in "ship", before its "p".
    Slide(CHeadDlg::kTimeSlider, 50);
    EXPECT_EQ(Text(CHeadDlg::kInfo), "World: ship\r\nPhoneme: p");
    EXPECT_FALSE(m_pDlg->GetSentence()->m_words.IsEmpty());
    EXPECT_FALSE(m_pMan->GetExpresser()->GetWeights().IsEmpty()) << "the mouth is posed there";

    Command(CHeadDlg::kPlay);
    // The expresser plays the dialog's own sentence object, not a copy of it.
    EXPECT_EQ(m_pMan->GetExpresser()->GetSentence(), m_pDlg->GetSentence());
    Command(CHeadDlg::kStop);
    EXPECT_FALSE(m_pMan->GetExpresser()->IsSpeaking());

    // Save writes nothing before a path is known; Save as asks for one.
    Command(CHeadDlg::kSave);
    const std::string saved = (m_dir.path() / "line.stc").string();
    m_answers.push_back(saved);
    Command(CHeadDlg::kSaveAs);
    EXPECT_TRUE(m_requests.back().save);
    CSentence read;
    ASSERT_TRUE(LoadSentenceFile(saved.c_str(), read));
    std::vector<uint8_t> a, b;
    // Both sentences are written out under the same magic and compared byte by byte, which covers
    // whatever the format stores without naming its fields here.
    ASSERT_TRUE(read.SaveToMemoryAs(CSentence::kFileMagic, a));
    ASSERT_TRUE(m_pDlg->GetSentence()->SaveToMemoryAs(CSentence::kFileMagic, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(read.m_words.GetSize(), 3u);

    // Opened again, the info names the last recording opened.
    m_answers.push_back(saved);
    Command(CHeadDlg::kOpenSentence);
    // The info is compared to the letter. Here the name is followed directly by the line break,
    // while after an analysis a blank stands between them.
    EXPECT_EQ(Text(CHeadDlg::kInfo), "name: line.wav\r\nduration: 2.0\r\nquality: 100");
    EXPECT_EQ(Text(CHeadDlg::kText), "Enemy ship ahead");
}

TEST_F(HeadDlgTest, AnUnreadableRecordingGivesNoSentence)
{
    // A good recording goes first, so that there is a sentence to lose: the failed analysis must
    // not leave the old one in place.
    Analyse(Recording("good.wav", 1.0f), "one");
    ASSERT_NE(m_pDlg->GetSentence(), nullptr);
    const std::string bad = m_dir.write("bad.wav", "no recording").string();
    Analyse(bad, "two");
    EXPECT_EQ(m_pDlg->GetSentence(), nullptr);
    // Without a recording opened, the info names none.
    CHeadDlg fresh(m_pMan, [&](const dialogs::FileRequest&) { return (m_dir.path() / "x.stc").string(); });
    fresh.OnInitDialog();
    fresh.OnOpenSentence();
    EXPECT_EQ(fresh.Control(CHeadDlg::kInfo).text, "name: \r\nduration: 0.0\r\nquality: 0");
}

TEST_F(HeadDlgTest, SetKeyGoesAfterAKeyAtTheSameTime)
{
    Analyse(Recording("keys.wav", 2.0f), "a b");
    ASSERT_NE(m_pDlg->GetSentence(), nullptr);
    // This refers into the sentence itself. Another analysis would replace the sentence, so none
    // may run while keys is in use.
    ARRAY<EXPR_KEY>& keys = m_pDlg->GetSentence()->m_expressions.m_keys;
    keys.Add(EXPR_KEY{0.0f, 1});
    keys.Add(EXPR_KEY{1.5f, 2});
    m_pDlg->Control(CHeadDlg::kExpressions).selected = 3;
    // Setting the selection raises no event by itself. The event is what switches Set key on and
    // shows the expression on the face.
    m_pDlg->Form().onEvent(dialogs::ToolEvent::SelectionChanged, CHeadDlg::kExpressions);
    EXPECT_TRUE(m_pDlg->Control(CHeadDlg::kSetKey).enabled);
    EXPECT_EQ(m_pMan->GetExpresser()->GetExpression(), 3);
    // Position 0 is 0.0 s, where a key already stands, and the new one goes in behind it. Position
    // 100 is 2.0 s, past the key at 1.5, so that one goes to the end.
    Slide(CHeadDlg::kTimeSlider, 0);
    Command(CHeadDlg::kSetKey);
    Slide(CHeadDlg::kTimeSlider, 100);
    Command(CHeadDlg::kSetKey);
    const struct {
        float time;
        int32_t expression;
    } expected[] = {{0.0f, 1}, {0.0f, 3}, {1.5f, 2}, {2.0f, 3}};
    // The count is asserted first, so that the loop cannot index past the keys there are.
    ASSERT_EQ(keys.GetSize(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(keys[i].fTime, expected[i].time) << i;
        EXPECT_EQ(keys[i].nExpression, expected[i].expression) << i;
    }
}

// The form in its ImGui window under Xvfb, driven frame by frame as a
// person would: open a recording, type, analyse, play, save, scrub, close.
TEST_F(HeadDlgTest, TheWindowDrawsTheFormAndItsCommandsReachTheDialog)
{
    using Kind = dialogs::ToolAction::Kind;
    const std::string wav = Recording("window.wav", 2.0f);
    const std::string stc = (m_dir.path() / "window.stc").string();
    dialogs::ToolScript script;
    script.actions = {{1, Kind::Command, CHeadDlg::kOpenSound},
                      {2, Kind::SetText, CHeadDlg::kText, 0, "Enemy ship ahead"},
                      {3, Kind::Command, CHeadDlg::kAnalyse},
                      {4, Kind::Command, CHeadDlg::kPlay},
                      {5, Kind::Command, CHeadDlg::kSaveAs},
                      {6, Kind::Slide, CHeadDlg::kTimeSlider, 50},
                      {7, Kind::Slide, CHeadDlg::kPowerSlider, 0},
                      {9, Kind::Close}};
    // Handed out in the order the script asks: the recording for Open sound, then the sentence's
    // path for Save as.
    script.fileAnswers = {wav, stc};
    std::vector<std::string> log;
    // The dialog's chooser asks the window that shows it.
    dialogs::ToolWindow* pWindow = nullptr;
    // The window needs the dialog's form and the chooser needs the window, so the chooser takes
    // the pointer by reference and it is filled in once the window exists. Until then it answers
    // with an empty path.
    CHeadDlg dlg(m_pMan, [&](const dialogs::FileRequest& request) {
        return pWindow ? pWindow->ChooseFile(request) : std::string();
    });
    ASSERT_TRUE(dlg.OnInitDialog());
    // Declared after the dialog and so destroyed before it: the form it shows outlives it.
    dialogs::ToolWindow shown(dlg.Form(), script, [&](const std::string& s) { log.push_back(s); });
    pWindow = &shown;
    ASSERT_TRUE(shown.Run()) << (log.empty() ? "" : log.front());
    EXPECT_GE(shown.FramesDrawn(), 8);
    ASSERT_NE(dlg.GetSentence(), nullptr);
    EXPECT_EQ(dlg.Control(CHeadDlg::kText).text, "Enemy ship ahead");
    EXPECT_EQ(dlg.Control(CHeadDlg::kInfo).text, "World: ship\r\nPhoneme: p");
    EXPECT_EQ(dlg.Control(CHeadDlg::kPower).text, "4.00");
    CSentence read;
    ASSERT_TRUE(LoadSentenceFile(stc.c_str(), read));
    EXPECT_EQ(read.m_sText, "Enemy ship ahead");
    EXPECT_EQ(read.m_words.GetSize(), 3u);
    // Something was drawn: the pixels are not all of one colour.
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = shown.ReadPixels(width, height);
    ASSERT_EQ(pixels.size(), size_t(width) * size_t(height) * 4);
    ASSERT_GT(pixels.size(), 4u);
    bool bVaried = false;
    // Four bytes a pixel, of which the first three are compared with the first pixel's. The fourth
    // is left out, and the search stops at the first difference.
    for (size_t i = 4; i < pixels.size() && !bVaried; i += 4)
        bVaried = std::memcmp(&pixels[i], &pixels[0], 3) != 0;
    EXPECT_TRUE(bVaried);
}

} // namespace
