#pragma once
// A person's face: speaks sentences (mouth and gesture shapes, head and eye
// motion, the recorded voice as a sound at the head), blends between
// numbered expressions and blinks at random pauses. The shapes are keys of
// named animations of the person's mesh, handed to it as blend weights,
// largest first; the blink poses the mesh in its blink animation.
#include "crew/HumanMeshRecords.h"

#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/TrackedPtr.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <memory>

class C3DSound;
class CHeadController;
class CHumanMesh;
class CHumanObject;
class CSentence;

class CExpresser : public EdaxStruct {
public:
    static constexpr const char* kLogSource = "HUMAN/Expresser";
    static constexpr int32_t kInitialExpression = 5;
    static constexpr float kDeathBlend = 0.2f;
    static constexpr float kVoiceNearDistance = 10.0f;
    static constexpr float kHeadAngleScale = 2.0f;

    CExpresser();
    ~CExpresser() override;
    CExpresser(const CExpresser&) = delete;
    CExpresser& operator=(const CExpresser&) = delete;

    void Transfer(EdaxArchive& ar) override;
    // Reads the description, then finds its animations in the mesh (when set).
    void LoadXml(XmlDocument& doc) override;

    void SetHuman(CHumanObject* pHuman) noexcept { m_pHuman = pHuman; }
    // The head whose speech additions the sentences drive (none: no head motion).
    void SetHeadController(CHeadController* pHead) noexcept { m_pHead = pHead; }
    void SetMesh(CHumanMesh* pMesh);
    void ResolveAnimations();
    // The person shows another mesh: the face follows it (the animation
    // indices stay), and a voice moves onto it.
    void OnActiveMeshChanged(CHumanMesh* pMesh, int nKind);

    // Speaks a sentence file found through the search folders; while a
    // sentence is spoken the name waits in the queue. -1 starts now.
    void Say(const StringA& sName, float fStart);
    // Speaks a sentence at once, replacing the current one; the expresser
    // shares it for as long as it speaks. -1 starts now.
    void Speak(std::shared_ptr<CSentence> pSentence, float fStart);
    void Stop();
    bool IsSpeaking() const noexcept { return m_pSentence != nullptr; }
    void SetExpression(int32_t nExpression, float fBlend);
    void SetSpeechPower(float fPower) noexcept { m_fSpeechPower = fPower; }
    float GetSpeechPower() const noexcept { return m_fSpeechPower; }
    void RestartBlink();
    void ClearQueue() { m_queue.Clear(); }
    // Poses mouth, gestures, head and eyes at t seconds into the sentence
    // and picks the expression blend its keys give for that moment.
    void ApplySentence(CSentence& sentence, float t);
    // Silences the person and relaxes the face.
    void OnDeath();
    void Update();

    void SetEnabled(bool bEnabled) noexcept { m_bEnabled = bEnabled ? 1 : 0; }
    bool IsEnabled() const noexcept { return m_bEnabled != 0; }

    // ---- what tests and the dialog read ----
    const std::shared_ptr<CSentence>& GetSentence() const noexcept { return m_pSentence; }
    const LIST<StringA>& GetQueue() const noexcept { return m_queue; }
    C3DSound* GetVoice() const noexcept { return m_sound.Get(); }
    CHumanMesh* GetMesh() const noexcept { return m_pMesh; }
    int32_t GetExpression() const noexcept { return m_nExpression; }
    int32_t GetPrevExpression() const noexcept { return m_nPrevExpression; }
    float GetExpressionBlend() const noexcept { return m_fExpressionBlend; }
    float GetExpressionStart() const noexcept { return m_fExpressionStart; }
    float GetSpeechStart() const noexcept { return m_fSpeechStart; }
    float GetBlinkTime() const noexcept { return m_fBlinkTime; }
    void SetBlinkTime(float fTime) noexcept { m_fBlinkTime = fTime; }
    int32_t GetPhonemeAnim() const noexcept { return m_nPhonemeAnim; }
    int32_t GetGestureAnim() const noexcept { return m_nGestureAnim; }
    int32_t GetExpressionAnim() const noexcept { return m_nExpressionAnim; }
    int32_t GetBlinkAnim() const noexcept { return m_nBlinkAnim; }
    // The weights gathered since the last hand-over to the mesh.
    const ARRAY<BLEND_WEIGHT>& GetWeights() const noexcept { return m_weights; }
    // The weights last handed to the mesh, largest first.
    const ARRAY<BLEND_WEIGHT>& GetShownWeights() const noexcept { return m_shown; }
    // Where the blink last posed the eyes in their animation (-1: not posed).
    float GetBlinkPosition() const noexcept { return m_fBlinkPosition; }

    StringA phoneme_ani;
    StringA gesture_ani;
    StringA expression_ani;
    StringA eye_blink_ani;
    float eye_blink_duration = 0.1f;
    float eye_blink_min = 0.0f;
    float eye_blink_max = 0.0f;

private:
    static float Now();
    void AddWeight(int32_t nAnimation, int32_t nKey, float fWeight);
    void ApplyExpression();
    void UpdateBlink();
    void PoseBlink(float fPosition);
    void AttachVoice(C3DSound& sound, int nKind);
    void ClearHeadAdditions();

    LIST<StringA> m_queue;
    std::shared_ptr<CSentence> m_pSentence;
    float m_fSpeechStart = -1.0f;
    TrackedPtr<C3DSound> m_sound;
    CHumanObject* m_pHuman = nullptr;
    CHeadController* m_pHead = nullptr;
    CHumanMesh* m_pMesh = nullptr;
    int32_t m_nPrevExpression = -1;
    int32_t m_nExpression = kInitialExpression;
    float m_fExpressionBlend = -1.0f;
    float m_fExpressionStart = 0.0f;
    float m_fSpeechPower = 1.0f;
    int32_t m_nBlinkAnim = -1;
    int32_t m_nPhonemeAnim = -1;
    int32_t m_nGestureAnim = -1;
    int32_t m_nExpressionAnim = -1;
    float m_fBlinkTime = -1.0f;
    float m_fBlinkRestTime = 0.85f;
    float m_fBlinkPosition = -1.0f;
    ARRAY<BLEND_WEIGHT> m_weights;
    ARRAY<BLEND_WEIGHT> m_shown;
    int32_t m_bEnabled = 1;
};
