/*
 * Wires a tool form to one person's face: form events arrive at OnEvent, which hands them to the
 * handler for the control or menu entry. Opening a sound only stores its path; OnAnalyse turns
 * that path and the typed text into the current sentence, while OnOpenSentence reads one from a
 * file. Playing, scrubbing, keying and saving all work on that one shared sentence and do nothing
 * while it is null. OnInitDialog has to run before OnAnalyse, since it creates the extractor.
 */
#include "crew/CHeadDlg.h"

#include "crew/CExpresser.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CSentence.h"

#include "platform/lipsync/SentenceExtractor.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "scene/CSceneObject.h"
#include "world/CRootObject.h"

#include <cstdio>
#include <utility>

using dialogs::ToolControl;
using dialogs::ToolEvent;

namespace {

constexpr const char* kSentenceFilter = "Sentence file (*.stc)|*.stc|";

// The part after the last backslash (or slash), the whole path without one.
StringA FileNameOf(const StringA& sPath)
{
    const std::string s = sPath.c_str();
    // "voices\crew\a1.wav" gives "a1.wav"; a path ending in a separator gives an empty name.
    const size_t at = s.find_last_of("\\/");
    return at == std::string::npos ? sPath : StringA(s.substr(at + 1).c_str());
}

// The extractor's record as a sentence: words, phonemes, mouth, head and eyes.
void TakeExtracted(CSentence& s, const lipsync::ExtractedSentence& x)
{
    // The reset drops whatever the sentence held, so the lists below are filled from empty. The
    // record brings no expression keys; those are added by hand through OnSetKey.
    s = CSentence();
    s.m_sText = x.text.c_str();
    s.m_soundInfo.m_sFile = x.soundFile.c_str();
    s.m_soundInfo.m_fDuration = x.soundDuration;
    s.m_soundInfo.m_nQuality = x.quality;
    s.m_fDuration = x.duration;
    for (const lipsync::Word& w : x.words) {
        WORD_KEY& word = *s.m_words.AddNew();
        word.m_sWord = w.text.c_str();
        word.m_fStart = w.start;
        word.m_fEnd = w.end;
    }
    for (const lipsync::Phoneme& p : x.phonemes)
        s.m_phonemes.Add(PHONEME_KEY{p.number, p.start, p.end});
    for (const lipsync::MouthTrack& t : x.mouth) {
        // The reference is used up before the next AddNew, which may move the elements of a
        // growing array.
        MORF_TRACK& track = *s.m_mouthTracks.AddNew();
        track.m_nKey = t.key;
        for (const lipsync::TrackKey& k : t.keys)
            track.m_keys.Add(MORF_KEY{k.time, k.value});
    }
    for (const lipsync::AngleKey& k : x.head)
        s.m_headAngles.m_keys.Add(ANGLE_KEY{float3(k.angles[0], k.angles[1], k.angles[2]), k.time});
    for (const lipsync::AngleKey& k : x.eyes)
        s.m_eyeAngles.m_keys.Add(ANGLE_KEY{float3(k.angles[0], k.angles[1], k.angles[2]), k.time});
}

} // namespace

CHeadDlg::CHeadDlg(CHumanObject* pHuman, dialogs::FileChooser chooser)
    : m_pHuman(pHuman), m_chooser(std::move(chooser))
{
    BuildForm();
}

CHeadDlg::~CHeadDlg()
{
    // Null when OnInitDialog never ran, since the constructor only builds the form.
    if (m_pExtractor)
        m_pExtractor->Release();
}

void CHeadDlg::BuildForm()
{
    using Kind = ToolControl::Kind;
    m_form.caption = "HumanEditor";
    m_form.width = 657;
    m_form.height = 205;
    // The handlers switch controls on as their input appears: OnOpenSound enables Analyse,
    // EnableSentenceControls enables the time slider, Play and Stop, and OnExpressionSelected
    // enables SetKey.
    m_form.controls = {
        {kText, Kind::MultiLineEdit, "", "Text", true},
        {kInfo, Kind::ReadOnlyText, "", "Info", true},
        {kTimeSlider, Kind::HorizontalSlider, "", "Sequence", false},
        {kAnalyse, Kind::Button, "Analyse", "Sequence", false},
        {kPlay, Kind::Button, "Play", "Sequence", false},
        {kStop, Kind::Button, "Stop", "Sequence", false},
        {kExpressions, Kind::ListBox, "", "", true},
        {kSetKey, Kind::Button, "SetKey", "", false},
        {kPowerSlider, Kind::VerticalSlider, "", "Power", true},
        {kPower, Kind::Edit, "", "Power", false},
    };
    m_form.fileMenu = {{kOpenSound, "Open sound"}, {kOpenSentence, "Open sentence"}, {0, ""}, {kSave, "Save"},
                       {kSaveAs, "Save as"}};
    // The form keeps a bare pointer to this dialog, which is one reason the class must stay
    // uncopyable. A copy of the form must not outlive the dialog either.
    m_form.onEvent = [this](ToolEvent event, int id) { OnEvent(event, id); };
}

ToolControl& CHeadDlg::Control(int id) { return *m_form.Control(id); }

void CHeadDlg::OnEvent(ToolEvent event, int id)
{
    // Scrolls and selections are finished here; only commands go on to the second switch. Buttons
    // and menu entries can share that switch because their id ranges do not overlap.
    switch (event) {
    case ToolEvent::HorizontalScroll: OnHScroll(id); return;
    case ToolEvent::VerticalScroll: OnVScroll(id); return;
    case ToolEvent::SelectionChanged:
        if (id == kExpressions)
            OnExpressionSelected();
        return;
    case ToolEvent::Command: break;
    }
    switch (id) {
    case kOpenSound: OnOpenSound(); return;
    case kOpenSentence: OnOpenSentence(); return;
    case kSave: OnSave(); return;
    case kSaveAs: OnSaveAs(); return;
    case kAnalyse: OnAnalyse(); return;
    case kPlay: OnPlay(); return;
    case kStop: OnStop(); return;
    case kSetKey: OnSetKey(); return;
    default: return;
    }
}

CExpresser* CHeadDlg::Expresser() const { return m_pHuman ? m_pHuman->GetExpresser() : nullptr; }

bool CHeadDlg::OnInitDialog()
{
    m_pExtractor = lipsync::CreateInterface();
    ToolControl& power = Control(kPowerSlider);
    // The slider runs upside down, with the lowest position as full power. On a range of 0 to 100
    // this gives position 75, which OnVScroll would turn into 25 / 100 * 4 = 1.00, the text set
    // below.
    power.position = power.rangeMax - int(float(power.rangeMax) * 0.25f);
    Control(kPower).text = "1.00";
    ToolControl& list = Control(kExpressions);
    list.items.clear();
    CExpresser* pExpresser = Expresser();
    const CHumanMesh* pMain = m_pHuman ? m_pHuman->GetMainMesh() : nullptr;
    const CSceneObject* pShared = pMain ? pMain->GetMesh() : nullptr;
    // A missing person, mesh or animation gives -1 and leaves the list empty. The index of a row
    // is the key index that SetExpression and EXPR_KEY take later.
    const int nAnimation = pExpresser && pShared ? pShared->FindAnimation(pExpresser->expression_ani) : -1;
    if (nAnimation >= 0) {
        const uint32_t nKeys = pShared->m_aAnimations[uint32_t(nAnimation)].aBlendShapeKeys.GetSize();
        for (uint32_t i = 0; i < nKeys; ++i)
            list.items.push_back(FormatString("Expression %d", int(i)).c_str());
    }
    return true;
}

void CHeadDlg::EnableSentenceControls()
{
    Control(kPlay).enabled = true;
    Control(kStop).enabled = true;
    Control(kTimeSlider).enabled = true;
}

void CHeadDlg::OnOpenSound()
{
    if (!m_chooser)
        return;
    const std::string path = m_chooser({false, ".wav", "*.wav", "Sound file (*.wav)|*.wav|", true});
    if (path.empty() || !CFileSystem::Instance().IsFilePathExist(path.c_str(), false))
        return;
    m_sSoundPath = path.c_str();
    Control(kAnalyse).enabled = true;
}

void CHeadDlg::OnAnalyse()
{
    if (!m_pExtractor)
        return;
    // The old sentence goes before the extraction, so a failed analysis leaves none to play or
    // save. A face still speaking it keeps it alive through its own share.
    m_pSentence.reset();
    const std::string text = Control(kText).text;
    std::string out;
    int32_t status = 0;
    lipsync::ExtractedSentence* pExtracted = m_pExtractor->Extract(m_sSoundPath.c_str(), text, out, status);
    auto pSentence = std::make_shared<CSentence>();
    if (pExtracted) {
        TakeExtracted(*pSentence, *pExtracted);
        // Stored relative to the data folder, while m_sSoundPath keeps the chosen path for the
        // next analysis.
        pSentence->m_soundInfo.m_sFile = MakeRelativeDataPath(pSentence->m_soundInfo.m_sFile);
    }
    // Everything needed has been copied out by now. Freeing before the status check returns the
    // record to the extractor on failure as well.
    m_pExtractor->FreeSentence(&pExtracted);
    if (status != lipsync::kExtracted)
        return;
    m_pSentence = std::move(pSentence);
    Control(kInfo).text = FormatString("name: %s \r\nduration: %.1f\r\nquality: %d", FileNameOf(m_sSoundPath).c_str(),
                                       double(m_pSentence->m_soundInfo.m_fDuration),
                                       int(m_pSentence->m_soundInfo.m_nQuality))
                              .c_str();
    // The typed text is replaced by the text the extractor hands back, so a second analysis starts
    // from that.
    Control(kText).text = out;
    EnableSentenceControls();
}

void CHeadDlg::OnOpenSentence()
{
    if (!m_chooser)
        return;
    const std::string path = m_chooser({false, ".stc", "*.stc", kSentenceFilter, false});
    if (path.empty())
        return;
    m_sSentencePath = path.c_str();
    m_pSentence = std::make_shared<CSentence>();
    LoadSentenceFile(m_sSentencePath, *m_pSentence);
    Control(kInfo).text = FormatString("name: %s\r\nduration: %.1f\r\nquality: %d", FileNameOf(m_sSoundPath).c_str(),
                                       double(m_pSentence->m_soundInfo.m_fDuration),
                                       int(m_pSentence->m_soundInfo.m_nQuality))
                              .c_str();
    Control(kText).text = m_pSentence->m_sText.c_str();
    EnableSentenceControls();
}

void CHeadDlg::OnSave()
{
    if (m_sSentencePath.IsEmpty() || !m_pSentence)
        return;
    // Success is silent; only a failure is shown, and the sentence stays in memory for another
    // try.
    if (!SaveSentenceFile(m_sSentencePath, *m_pSentence))
        Control(kInfo).text = FormatString("%s cannot be written", FileNameOf(m_sSentencePath).c_str()).c_str();
}

void CHeadDlg::OnSaveAs()
{
    if (!m_pSentence || !m_chooser)
        return;
    const std::string path = m_chooser({true, ".stc", m_sSentencePath.c_str(), kSentenceFilter, true});
    if (path.empty())
        return;
    // The new path is kept even if the write fails, so a later Save goes to the same file.
    m_sSentencePath = path.c_str();
    OnSave();
}

void CHeadDlg::MakeHumanCurrent() const
{
    const auto* pRoot = m_pHuman ? dynamic_cast<const CRootObject*>(m_pHuman->GetRootConst()) : nullptr;
    // Binds the person's root as the current one for the frame values before the face is driven
    // from outside the game's own update. A person without a CRootObject at the top leaves the
    // binding as it was.
    if (pRoot)
        CurrentFrame().Bind(const_cast<CRootObject&>(*pRoot));
}

void CHeadDlg::OnPlay()
{
    MakeHumanCurrent();
    if (CExpresser* pExpresser = Expresser(); pExpresser && m_pSentence)
        pExpresser->Speak(m_pSentence, -1.0f);
}

void CHeadDlg::OnStop()
{
    if (CExpresser* pExpresser = Expresser())
        pExpresser->Stop();
}

float CHeadDlg::SliderTime()
{
    // The position counts as a percentage: 50 in a sentence of 8 seconds is 4 seconds. The
    // sentence must exist; both callers check that first.
    return float(Control(kTimeSlider).position) * m_pSentence->m_fDuration * 0.01f;
}

void CHeadDlg::OnHScroll(int id)
{
    if (id != kTimeSlider || !m_pSentence)
        return;
    const float t = SliderTime();
    if (CExpresser* pExpresser = Expresser()) {
        pExpresser->Stop();
        pExpresser->ApplySentence(*m_pSentence, t);
    }
    const CSentence& s = *m_pSentence;
    if (s.m_words.IsEmpty() || s.m_phonemes.IsEmpty())
        return;
    // Finds the last word that has started, which relies on the words being in order of time. With
    // starts at 0.0, 0.5 and 1.2, a time of 0.7 gives the second word; a time before the first
    // start also gives the first word, and a pause keeps showing the word before it.
    uint32_t w = 0;
    for (uint32_t i = 0; i < s.m_words.GetSize(); ++i)
        if (!(s.m_words[i].m_fStart > t))
            w = i;
    uint32_t p = s.m_phonemes.GetSize() - 1;
    for (uint32_t i = 0; i < s.m_phonemes.GetSize(); ++i)
        if (s.m_phonemes[i].m_fStart > t) {
            p = i;
            break;
        }
    Control(kInfo).text = FormatString("World: %s\r\nPhoneme: %s", s.m_words[w].m_sWord.c_str(),
                                       GetPhonemeName(s.m_phonemes[p].m_nPhoneme).c_str())
                              .c_str();
}

void CHeadDlg::OnVScroll(int id)
{
    if (id != kPowerSlider)
        return;
    const ToolControl& slider = Control(kPowerSlider);
    const int span = slider.rangeMax - slider.rangeMin;
    // Inverts the slider, so the minimum position gives kMaxPower and the maximum gives 0. An
    // empty range gives 0 instead of dividing by zero.
    const float power = span > 0 ? float(slider.rangeMax - slider.position) / float(span) * kMaxPower : 0.0f;
    if (CExpresser* pExpresser = Expresser())
        pExpresser->SetSpeechPower(power);
    char text[32];
    std::snprintf(text, sizeof text, "%0.2f", double(power));
    Control(kPower).text = text;
}

void CHeadDlg::OnExpressionSelected()
{
    MakeHumanCurrent();
    const int selected = Control(kExpressions).selected;
    CExpresser* pExpresser = Expresser();
    // Choosing the expression already shown does not start its blend again.
    if (pExpresser && selected >= 0 && selected != pExpresser->GetExpression())
        pExpresser->SetExpression(selected, kExpressionBlend);
    Control(kSetKey).enabled = true;
}

void CHeadDlg::OnSetKey()
{
    const int selected = Control(kExpressions).selected;
    if (!m_pSentence || selected < 0)
        return;
    const float t = SliderTime();
    ARRAY<EXPR_KEY>& keys = m_pSentence->m_expressions.m_keys;
    uint32_t at = 0;
    // Finds the first key later than the slider's time, which keeps the keys sorted. With keys at
    // 1, 2 and 3 seconds, a new one at 2 goes in at index 2, behind the one with the same time.
    while (at < keys.GetSize() && !(keys[at].fTime > t))
        ++at;
    keys.SetSize(keys.GetSize() + 1, true);
    // Moves the later keys up from the back, so that none is overwritten before it has been
    // copied.
    for (uint32_t i = keys.GetSize() - 1; i > at; --i)
        keys[i] = keys[i - 1];
    keys[at] = EXPR_KEY{t, selected};
}
