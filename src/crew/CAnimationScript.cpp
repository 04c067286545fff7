/*
 * Plays one person's timed scene by comparing the game time since its start with lists of body
 * animations, expressions, sentences and carried items' animations. Reading a description fills in
 * missing start times and durations; a clone is then started on a person and updated repeatedly.
 * An update finds the current action of each list and serves it only when it differs from the one
 * last served. Those are remembered by address, so the lists must not change during a run.
 */
#include "crew/CAnimationScript.h"

#include "crew/CExpresser.h"
#include "crew/CHumanMesh.h"
#include "crew/CHumanObject.h"
#include "crew/CSentence.h"
#include "crew/HumanMeshRecords.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"
#include "world/CGameObject.h"

#include <algorithm>

namespace {

// The action current at run time t: the one before the first that starts
// later; the first when that is the first, the last when none starts later.
template <class Action>
const Action* CurrentAction(const LIST<Action>& list, float t)
{
    // The list must be in order of start time, as the walk stops at the first later start. With
    // starts 0, 2 and 5, t = 3 stops at the third action and returns the second; an empty list
    // gives null.
    const Action* pPrevious = nullptr;
    for (const Action& action : list) {
        if (action.start_time > t)
            return pPrevious ? pPrevious : &action;
        pPrevious = &action;
    }
    return pPrevious;
}

template <class Action>
float CompleteList(LIST<Action>& list)
{
    float fEnd = 0.0f;
    for (Action& action : list) {
        // A start of 0 means unset: durations 1 and 2 without starts run from 0 to 1 and from 1 to
        // 3. An action meant to overlap an earlier one needs a nonzero start.
        if (action.start_time == 0.0f)
            action.start_time = fEnd;
        // Only actions that carry a scaled_ani can borrow its duration, and they must do so before
        // fEnd is summed, or the next action would start too early.
        if constexpr (requires { action.scaled_ani; })
            if (action.duration == 0.0f)
                action.duration = action.scaled_ani.duration;
        fEnd = action.start_time + action.duration;
    }
    return fEnd;
}

} // namespace

CAnimationScript::~CAnimationScript() = default;

CAnimationScript::CAnimationScript(const CAnimationScript& other)
    : EdaxStruct(other), IHumanAnimScript(), sentence(other.sentence), animation(other.animation),
      expression(other.expression), stuff_animation(other.stuff_animation), command(other.command), name(other.name),
      duration(other.duration), prepareOut(other.prepareOut), m_bFinished(other.m_bFinished), m_bLoop(other.m_bLoop),
      m_fStartTime(other.m_fStartTime), m_pHuman(other.m_pHuman)
{
    // The pointers to the actions last started pointed into the other's
    // lists: the copy starts its lists afresh.
}

float CAnimationScript::Now() { return CurrentFrame().fGameTime; }

void CAnimationScript::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, duration, "duration");
    RecordField(ar, animation, "animation");
    RecordField(ar, expression, "expression");
    RecordField(ar, sentence, "sentence");
    RecordField(ar, stuff_animation, "stuff_animation");
    RecordField(ar, command, "command");
    RecordField(ar, prepareOut, "prepareOut");
    if ((ar.m_dwFlags & (EDAX_DATA | EDAX_READ)) == (EDAX_DATA | EDAX_READ) && ar.GetDocument())
        CompleteTimeline();
}

void CAnimationScript::CompleteTimeline()
{
    const float ends[] = {CompleteList(animation), CompleteList(expression), CompleteList(sentence),
                          CompleteList(stuff_animation)};
    // Only raises the duration: a written 10 stays 10 when the lists end at 7, while a missing one
    // becomes 7. Commands do not count.
    for (float fEnd : ends)
        duration = std::max(duration, fEnd);
}

std::unique_ptr<CAnimationScript> CAnimationScript::Clone() const
{
    return std::unique_ptr<CAnimationScript>(new CAnimationScript(*this));
}

void CAnimationScript::Start(CHumanObject* pHuman)
{
    m_pHuman = pHuman;
    // Forgetting the last served actions makes the next update serve the current ones again, which
    // a looping run relies on when it restarts.
    m_pCurSentence = nullptr;
    m_pCurAnimation = nullptr;
    m_pCurExpression = nullptr;
    m_pCurStuff = nullptr;
    m_bFinished = 0;
    m_fStartTime = Now();
}

void CAnimationScript::Finish()
{
    m_bFinished = 1;
    CHumanMesh* pMain = m_pHuman ? m_pHuman->GetMainMesh() : nullptr;
    // A script without body animations leaves channel 0 as it found it.
    if (pMain && !animation.IsEmpty())
        pMain->GetChannel(0).dwFlags |= HumanAnimChannel::kStop;
}

void CAnimationScript::Update()
{
    const float t = Now() - m_fStartTime;
    if (m_bFinished || t > duration) {
        // A looping script restarts here but serves its first actions at the next update.
        if (m_bLoop)
            Start(m_pHuman);
        else
            Finish();
        return;
    }
    if (!m_pHuman)
        return;
    if (const ANIMATION_ACTION* p = CurrentAction(animation, t); p && p != m_pCurAnimation) {
        ServeAnimation(*p);
        m_pCurAnimation = p;
    }
    // Counts as served only on success, so without an expresser it is tried again at the next
    // update; the other lists mark their action even when nothing could play it.
    if (const EXPRESSION_ACTION* p = CurrentAction(expression, t); p && p != m_pCurExpression && ServeExpression(*p))
        m_pCurExpression = p;
    if (const SENTENCE_ACTION* p = CurrentAction(sentence, t); p && p != m_pCurSentence) {
        ServeSentence(*p);
        m_pCurSentence = p;
    }
    if (const STUFF_ANIMATION_ACTION* p = CurrentAction(stuff_animation, t); p && p != m_pCurStuff) {
        ServeStuff(*p);
        m_pCurStuff = p;
    }
}

void CAnimationScript::ServeAnimation(const ANIMATION_ACTION& action)
{
    const SCALED_ANI_EX& ani = action.scaled_ani;
    uint32_t dwFlags = HumanAnimChannel::kOneShot;
    if (ani.loop)
        dwFlags |= HumanAnimChannel::kLoop;
    if (ani.back)
        dwFlags |= HumanAnimChannel::kReverse;
    // The channel gets the animation's own duration; action.duration only shapes the timeline.
    m_pHuman->StartMeshChannel(ani.ani, dwFlags, -1.0f, ani.duration, action.prepare);
}

bool CAnimationScript::ServeExpression(const EXPRESSION_ACTION& action)
{
    CExpresser* pExpresser = m_pHuman->GetExpresser();
    if (!pExpresser)
        return false;
    // An expression already shown is not set again, yet it counts as served.
    if (pExpresser->GetExpression() != int32_t(action.id))
        pExpresser->SetExpression(int32_t(action.id), action.prepare);
    return true;
}

void CAnimationScript::ServeSentence(const SENTENCE_ACTION& action)
{
    CExpresser* pExpresser = m_pHuman->GetExpresser();
    if (!pExpresser)
        return;
    // A file that cannot be read still gives the face an empty sentence.
    m_pSentence = std::make_shared<CSentence>();
    LoadSentenceFile(action.name, *m_pSentence);
    pExpresser->SetSpeechPower(action.speech_power);
    pExpresser->Speak(m_pSentence, -1.0f);
}

void CAnimationScript::ServeStuff(const STUFF_ANIMATION_ACTION& action)
{
    CGameObject* pItem = m_pHuman->Stuff().FindObjectByName(action.stuff_name);
    if (!pItem)
        return;
    PlayAnimationDesc desc;
    desc.fStart = Now();
    desc.fDuration = action.scaled_ani.duration;
    desc.nReverse = action.scaled_ani.back ? 1 : 0;
    desc.pszName = action.scaled_ani.ani.c_str();
    pItem->PlayAnimation(desc);
}
