#pragma once
// "HumanEditor": a tool window that makes sentence files for a person's
// face. A recording and its text go through the lip-sync extractor; the
// sentence can be played on the person, scrubbed through with the time
// slider (which shows the word and phoneme there), given expression keys
// and saved. Nothing in the game opens it; a tool or a test hands it the
// person and a file chooser and shows its form in a tool window.
#include "platform/dialogs/ToolForm.h"

#include "core/StringA.h"

#include <memory>

namespace lipsync {
class IExtractor;
}

class CExpresser;
class CHumanObject;
class CSentence;

class CHeadDlg {
public:
    enum Control : int {
        kText = 1006,
        kInfo = 1016,
        kTimeSlider = 1019,
        kAnalyse = 1020,
        kPlay = 1021,
        kStop = 1022,
        kExpressions = 1024,
        kSetKey = 1027,
        kPowerSlider = 1030,
        kPower = 1032,
    };
    enum Command : int { kOpenSound = 40001, kOpenSentence = 40002, kSaveAs = 40004, kSave = 40006 };
    static constexpr float kMaxPower = 4.0f;
    static constexpr float kExpressionBlend = 0.2f;

    CHeadDlg(CHumanObject* pHuman, dialogs::FileChooser chooser);
    ~CHeadDlg();
    CHeadDlg(const CHeadDlg&) = delete;
    CHeadDlg& operator=(const CHeadDlg&) = delete;

    dialogs::ToolForm& Form() noexcept { return m_form; }
    dialogs::ToolControl& Control(int id);
    // Makes the extractor, sets the power slider and lists the expressions.
    bool OnInitDialog();

    void OnOpenSound();
    void OnOpenSentence();
    void OnSave();
    void OnSaveAs();
    void OnAnalyse();
    void OnPlay();
    void OnStop();
    void OnHScroll(int id);
    void OnVScroll(int id);
    void OnExpressionSelected();
    void OnSetKey();

    const std::shared_ptr<CSentence>& GetSentence() const noexcept { return m_pSentence; }
    const StringA& GetSoundPath() const noexcept { return m_sSoundPath; }
    const StringA& GetSentencePath() const noexcept { return m_sSentencePath; }

private:
    void BuildForm();
    void OnEvent(dialogs::ToolEvent event, int id);
    void EnableSentenceControls();
    void MakeHumanCurrent() const;
    CExpresser* Expresser() const;
    // The time slider's moment of the sentence, in seconds.
    float SliderTime();

    CHumanObject* m_pHuman;
    lipsync::IExtractor* m_pExtractor = nullptr;
    // Shared with the face while it speaks it: a new sentence never pulls
    // the old one from under the speech.
    std::shared_ptr<CSentence> m_pSentence;
    StringA m_sSoundPath;
    StringA m_sSentencePath;
    dialogs::FileChooser m_chooser;
    dialogs::ToolForm m_form;
};
