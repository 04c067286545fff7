#pragma once
// A small scene one person plays: body animations, expressions, spoken
// sentences and animations of carried items on a timeline. Templates are
// read with a crew's description and never run; a run is a clone bound to
// its person, stepped every frame by the controller that drives him until
// it has finished (or, looping, forever).
#include "crew/AnimationScriptRecords.h"
#include "crew/IHumanCrew.h"

#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <memory>

class CHumanObject;
class CSentence;

class CAnimationScript : public EdaxStruct, public IHumanAnimScript {
public:
    static constexpr const char* kClassId = "simple_script";
    static constexpr float kNotStarted = 1000000.0f;

    CAnimationScript() = default;
    ~CAnimationScript() override;
    CAnimationScript& operator=(const CAnimationScript&) = delete;

    // The description; an XML read also completes the timeline.
    void Transfer(EdaxArchive& ar) override;

    // A copy of the description and state, without a sentence of its own.
    virtual std::unique_ptr<CAnimationScript> Clone() const;
    virtual void Start(CHumanObject* pHuman);
    // One step of the run at the current game time.
    void Update() override;
    bool IsDone() const override { return m_bFinished != 0; }

    // Start times of 0 become the end of the action before; animations
    // without a duration take their animation's; the script lasts at least
    // as long as its longest list.
    void CompleteTimeline();

    const std::shared_ptr<CSentence>& GetSentence() const noexcept { return m_pSentence; }
    float GetStartTime() const noexcept { return m_fStartTime; }

    LIST<SENTENCE_ACTION> sentence;
    LIST<ANIMATION_ACTION> animation;
    LIST<EXPRESSION_ACTION> expression;
    LIST<STUFF_ANIMATION_ACTION> stuff_animation;
    LIST<COMMAND> command;
    StringA name;
    float duration = 0.0f;
    float prepareOut = 0.0f;
    int32_t m_bFinished = 0;
    int32_t m_bLoop = 0;

private:
    CAnimationScript(const CAnimationScript& other);
    static float Now();
    void ServeAnimation(const ANIMATION_ACTION& action);
    bool ServeExpression(const EXPRESSION_ACTION& action);
    void ServeSentence(const SENTENCE_ACTION& action);
    void ServeStuff(const STUFF_ANIMATION_ACTION& action);
    void Finish();

    const SENTENCE_ACTION* m_pCurSentence = nullptr;
    const ANIMATION_ACTION* m_pCurAnimation = nullptr;
    const EXPRESSION_ACTION* m_pCurExpression = nullptr;
    const STUFF_ANIMATION_ACTION* m_pCurStuff = nullptr;
    // Shared with the expresser that speaks it, so that neither the end of
    // the run nor the next sentence takes it from under the speech.
    std::shared_ptr<CSentence> m_pSentence;
    float m_fStartTime = kNotStarted;
    CHumanObject* m_pHuman = nullptr;
};
