/*
 * Runs a person's queue of timed steps, with hooks that do nothing here and are left to derived
 * controllers. Update refreshes the step at the tail and, once its end time is reached, removes
 * it, calls EndStep and begins the next one. The end time is shared state: StartStepClock sets it,
 * FinishStep pulls it to the present and Update compares it with the game time.
 */
#include "crew/CHumanAIController.h"

#include "config/FrameValues.h"

CHumanAIController::~CHumanAIController() { m_actions.Clear(); }

CHumanObject* CHumanAIController::GetOwner() const { return m_pOwner; }
void CHumanAIController::SetOwner(CHumanObject* pOwner) { m_pOwner = pOwner; }
void CHumanAIController::CancelRoute() {}
void CHumanAIController::ClearOwner() { m_pOwner = nullptr; }
int32_t CHumanAIController::IsActive() const { return m_bActive; }
void CHumanAIController::SetActive(int32_t bActive) { m_bActive = bActive; }
int32_t CHumanAIController::Wait(float) { return 0; }
int32_t CHumanAIController::ReservedQuery(int32_t) { return 0; }
int32_t CHumanAIController::TurnTo(const float2*) { return 0; }
int32_t CHumanAIController::PlayScript(const StringA&, int32_t) { return 0; }
int32_t CHumanAIController::PushScript(const StringA&, int32_t) { return 0; }
int32_t CHumanAIController::PlayAnimation(const StringA&, float, float) { return 1; }
void CHumanAIController::Idle(int32_t, float) {}
int32_t CHumanAIController::OnHit(HUMAN_HIT*) { return 0; }
int32_t CHumanAIController::GetReservedWord() const { return m_nReserved; }
void CHumanAIController::FinishStep() { m_fStepEnd = CurrentFrame().fGameTime; }
void CHumanAIController::AvoidOthers(CHumanObject*) {}
StringA CHumanAIController::GetDescription() const { return {}; }
StringA CHumanAIController::GetStateName() const { return {}; }
int32_t CHumanAIController::IsBusy(int32_t) { return 0; }
void CHumanAIController::BeginStep(CONTROLLER_ACTION*) {}
void CHumanAIController::UpdateStep(CONTROLLER_ACTION*) {}
void CHumanAIController::EndStep(CONTROLLER_ACTION*) {}
void CHumanAIController::OnQueueEmpty() {}

void CHumanAIController::TakeOver(const float4x3&, const float3&) {}
void CHumanAIController::JumpOut(const float3&, const float3&, const float3&, int32_t) {}
void CHumanAIController::BlowUpLaunch(const float3&, const float3&, const float3&, const float3&) {}

void CHumanAIController::Update()
{
    if (!IsActive())
        return;
    // UpdateStep gets the queued record itself, so its changes to the step last, unlike those made
    // in the other two hooks.
    if (CONTROLLER_ACTION* pCurrent = GetCurrentAction())
        UpdateStep(pCurrent);
    // A step whose end equals the present game time is over, so a FinishStep called from within
    // UpdateStep takes effect in this same call.
    if (m_fStepEnd == kOpenEnded || m_fStepEnd > CurrentFrame().fGameTime)
        return;
    // The hooks get copies: a hook that queues or clears steps cannot pull
    // the record from under itself.
    if (!m_actions.IsEmpty()) {
        CONTROLLER_ACTION ended = m_actions.GetTail()->value;
        m_actions.Erase(m_actions.GetTail());
        EndStep(&ended);
    }
    // While nothing is queued and the end time stays in the past, this is called again on every
    // active Update.
    if (m_actions.IsEmpty())
        OnQueueEmpty();
    if (!m_actions.IsEmpty()) {
        CONTROLLER_ACTION next = m_actions.GetTail()->value;
        // BeginStep has to set the clock. Otherwise the old end time stands and the next Update
        // drops the step.
        BeginStep(&next);
    }
}

void CHumanAIController::PushAction(const CONTROLLER_ACTION& action) { m_actions.AddHead(action); }

CONTROLLER_ACTION* CHumanAIController::GetCurrentAction()
{
    return m_actions.IsEmpty() ? nullptr : &m_actions.GetTail()->value;
}

void CHumanAIController::StartStepClock(const CONTROLLER_ACTION& action)
{
    m_fStepStart = CurrentFrame().fGameTime;
    // A step of 2.5 seconds begun at 10.0 ends at 12.5. The open-ended mark is passed on
    // unchanged, since adding the start time would turn it into an ordinary moment.
    m_fStepEnd = action.stepDuration == kOpenEnded ? kOpenEnded : m_fStepStart + action.stepDuration;
}

StringA CHumanAIController::StateNameFrom(const char* const* ppszNames, size_t nNames, int32_t nState)
{
    if (nState < 0 || size_t(nState) >= nNames)
        return StringA(kUnknownState);
    return StringA(ppszNames[nState]);
}
