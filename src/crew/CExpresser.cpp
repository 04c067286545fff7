// The expresser's speech: the description, the sentence queue, the voice
// and the sentence's poses. The face's expressions and blinks are in
// CExpresserFace.cpp.
#include "crew/CExpresser.h"

#include "crew/CHeadController.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CSentence.h"

#include "soundscene/CSpeechSound.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"

#include <algorithm>
#include <utility>

CExpresser::CExpresser() = default;

CExpresser::~CExpresser() = default;

float CExpresser::Now() { return CurrentFrame().fGameTime; }

void CExpresser::Transfer(EdaxArchive& ar)
{
    RecordField(ar, phoneme_ani, "phoneme_ani");
    RecordField(ar, gesture_ani, "gesture_ani");
    RecordField(ar, expression_ani, "expression_ani");
    RecordField(ar, eye_blink_ani, "eye_blink_ani");
    RecordField(ar, eye_blink_duration, "eye_blink_duration", EDAX_F_KEEP);
    RecordField(ar, eye_blink_min, "eye_blink_min");
    RecordField(ar, eye_blink_max, "eye_blink_max");
}

void CExpresser::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // Description and mesh may arrive in either order; whichever comes second resolves the
    // animations, here or in SetMesh.
    if (m_pMesh)
        ResolveAnimations();
}

void CExpresser::SetMesh(CHumanMesh* pMesh)
{
    m_pMesh = pMesh;
    ResolveAnimations();
}

void CExpresser::ResolveAnimations()
{
    const CSceneObject* pShared = m_pMesh ? m_pMesh->GetMesh() : nullptr;
    const auto find = [pShared](const StringA& sName) {
        // An index of -1 stands for no mesh or an unnamed animation.
        return pShared && !sName.IsEmpty() ? int32_t(pShared->FindAnimation(sName)) : -1;
    };
    m_nPhonemeAnim = find(phoneme_ani);
    m_nGestureAnim = find(gesture_ani);
    m_nExpressionAnim = find(expression_ani);
    m_nBlinkAnim = find(eye_blink_ani);
}

void CExpresser::OnActiveMeshChanged(CHumanMesh* pMesh, int nKind)
{
    m_pMesh = pMesh;
    if (C3DSound* pVoice = m_sound.Get())
        AttachVoice(*pVoice, nKind);
}

// ---- speech ----------------------------------------------------------------------------

void CExpresser::Say(const StringA& sName, float fStart)
{
    if (IsSpeaking()) {
        // Only the name is kept; fStart is dropped, and Update supplies the start time when the
        // sentence's turn comes.
        m_queue.AddTail(sName);
        return;
    }
    auto pSentence = std::make_shared<CSentence>();
    // If the file cannot be loaded, Speak is not called and the face keeps its current state.
    if (LoadSentenceFile(CFileSystem::Instance().FindFile(sName, true), *pSentence))
        Speak(std::move(pSentence), fStart);
}

void CExpresser::Speak(std::shared_ptr<CSentence> pSentence, float fStart)
{
    // Only exactly -1 means now; other values, negative ones included, are taken as game times.
    if (fStart == -1.0f)
        fStart = Now();
    m_pSentence = std::move(pSentence);
    // The expression shown so far becomes the one the sentence's first blend starts from.
    m_nPrevExpression = m_nExpression;
    m_fSpeechStart = fStart;
    // A sentence without a sound file still counts as being spoken, and Update plays its poses
    // silently.
    if (!m_pSentence || m_pSentence->m_soundInfo.m_sFile.IsEmpty())
        return;
    const StringA sPath = MakeRelativeDataPath(CFileSystem::Instance().FindFile(m_pSentence->m_soundInfo.m_sFile, true));
    if (C3DSound* pOld = m_sound.Get())
        pOld->Release();
    auto* pVoice = new CSpeechSound(false);
    // Its holder destroys it: the mesh it rides on, Stop, or its own end.
    pVoice->SetPersistent(false);
    pVoice->SetFlags(C3DSound::ReleaseWhenFinished);
    pVoice->SetSampleName(sPath);
    pVoice->SetLocalMatrix(float4x3::Identity());
    pVoice->SetNearDistance(kVoiceNearDistance);
    pVoice->SetFarDistance(0.0f);
    pVoice->SetVolume(0);
    pVoice->SetPitch(1.0f);
    // Without a mesh the kind does not matter, since AttachVoice tests the mesh first and falls
    // back to the person.
    AttachVoice(*pVoice, m_pMesh ? m_pMesh->GetKind() : 0);
    pVoice->Play(false);
    m_sound = pVoice;
}

// The voice rides on the head of the main body, on a first-person body, or
// on the person; with none of them it stays where it is.
void CExpresser::AttachVoice(C3DSound& sound, int nKind)
{
    // A mesh that is neither first-person nor main body also sends the voice to the person. Bone 0
    // is valid, hence the test for >= 0 in the next branch.
    if (m_pMesh && nKind == CHumanMesh::kFirstPerson)
        m_pMesh->AttachChild(&sound);
    else if (m_pMesh && nKind == CHumanMesh::kMainBody && m_pHead && m_pHead->GetHeadBone() >= 0)
        m_pMesh->AttachChildToLocatorId(&sound, m_pHead->GetHeadBone());
    else if (m_pMesh && nKind == CHumanMesh::kMainBody)
        m_pMesh->AttachChild(&sound);
    else if (m_pHuman)
        m_pHuman->AttachChild(&sound);
}

void CExpresser::Stop()
{
    // The queue is left alone, so the next Update goes on to the next waiting name; call
    // ClearQueue as well for lasting silence.
    m_pSentence.reset();
    m_fSpeechStart = -1.0f;
    if (C3DSound* pVoice = m_sound.Get())
        pVoice->Release();
}

void CExpresser::ClearHeadAdditions()
{
    if (m_pHead)
        m_pHead->SetSpeechAngles(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void CExpresser::ApplySentence(CSentence& sentence, float t)
{
    // Speech power scales the mouth only; gesture weights are used as they are.
    for (MORF_TRACK& track : sentence.m_mouthTracks)
        AddWeight(m_nPhonemeAnim, int32_t(track.m_nKey), track.Evaluate(t) * m_fSpeechPower);
    // Tracks beyond the first two are ignored.
    for (uint32_t i = 0; i < sentence.m_gestureTracks.GetSize() && i < 2; ++i) {
        MORF_TRACK& track = sentence.m_gestureTracks[i];
        AddWeight(m_nGestureAnim, int32_t(track.m_nKey), track.Evaluate(t));
    }
    if (m_pHead) {
        // Head angles are doubled but eye angles are not: 5 becomes 10 for the head and stays 5
        // for the eyes.
        const float3 head = sentence.m_headAngles.Evaluate(t) * kHeadAngleScale;
        const float3 eyes = sentence.m_eyeAngles.Evaluate(t);
        m_pHead->SetSpeechAngles(head.x, head.y, head.z, eyes.x, eyes.y);
    }
    const ARRAY<EXPR_KEY>& keys = sentence.m_expressions.m_keys;
    uint32_t k = 0;
    // Finds the first key later than t, which relies on keys in ascending time. With keys at 0.5
    // and 2.0, t = 1.2 gives k = 1: a blend from the first expression to the second, lasting 1.5 s
    // and starting 0.5 s into the speech.
    while (k < keys.GetSize() && !(keys[k].fTime > t))
        ++k;
    // Past the last key the fields keep their last values, so the face holds the final expression.
    if (keys.IsEmpty() || k == keys.GetSize())
        return;
    // Before the first key the blend runs from the start of speech up to that key. The previous
    // expression is the one Speak stored, so it is not touched here.
    if (k == 0) {
        m_nExpression = keys[0].nExpression;
        m_fExpressionBlend = keys[0].fTime;
        m_fExpressionStart = m_fSpeechStart;
        return;
    }
    m_nPrevExpression = keys[k - 1].nExpression;
    m_nExpression = keys[k].nExpression;
    m_fExpressionBlend = keys[k].fTime - keys[k - 1].fTime;
    m_fExpressionStart = keys[k - 1].fTime + m_fSpeechStart;
}

void CExpresser::OnDeath()
{
    if (m_nExpression != 0)
        SetExpression(0, kDeathBlend);
    if (C3DSound* pVoice = m_sound.Get())
        pVoice->Release();
    m_pSentence.reset();
    // Emptied too, or the next Update would start a waiting sentence.
    m_queue.Clear();
    if (!m_pHuman)
        return;
    m_pHuman->PlaySplashSound();
    const CHumanMesh* pMain = m_pHuman->GetMainMesh();
    // A dismembered body gets no death sound; a person without a main mesh still does.
    if (!pMain || !pMain->IsDismembered())
        m_pHuman->PlayDeathSound();
}

void CExpresser::Update()
{
    const float fNow = Now();
    if (m_pSentence) {
        // The age follows game time even while the person is hidden and no poses are applied, so
        // the sentence ends on schedule.
        const float e = fNow - m_fSpeechStart;
        if (e > m_pSentence->m_fDuration) {
            m_pSentence.reset();
            ClearHeadAdditions();
        } else if ((!m_pHuman || m_pHuman->IsVisible()) && m_pMesh && m_pMesh->GetKind() == CHumanMesh::kMainBody) {
            ApplySentence(*m_pSentence, e);
        }
    }
    // Can follow directly on a sentence that ended above. One name is taken per Update, so a file
    // that fails to load delays the next name until the following call.
    if (!m_pSentence && !m_queue.IsEmpty()) {
        // Copied because Erase destroys the node that holds it.
        const StringA sName = m_queue.GetHead()->value;
        m_queue.Erase(m_queue.GetHead());
        Say(sName, fNow);
    }
    if ((m_pHuman && !m_pHuman->IsVisible()) || !m_pMesh || m_pMesh->GetKind() == CHumanMesh::kFirstPerson) {
        // Weights gathered above are dropped, so they do not pile up while nothing is shown, and
        // GetShownWeights reports none.
        m_weights.SetSize(0);
        m_shown.SetSize(0);
        return;
    }
    ApplyExpression();
    // Must follow ApplyExpression, so that expression weights are sorted in with those of the
    // sentence; the mesh is given the largest first.
    std::sort(m_weights.begin(), m_weights.end(),
              [](const BLEND_WEIGHT& a, const BLEND_WEIGHT& b) { return a.fWeight > b.fWeight; });
    if (!m_weights.IsEmpty())
        m_pMesh->SetBlendShapes(m_weights.GetData(), m_weights.GetSize());
    // Swapping keeps the list just handed over readable through GetShownWeights without copying
    // it; the older list is then emptied for the next round.
    std::swap(m_weights, m_shown);
    m_weights.SetSize(0);
    UpdateBlink();
}
