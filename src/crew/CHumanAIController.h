#pragma once
// The base of everything that moves a person (walking on deck, drifting in
// the water, falling, working at a station): a first-in-first-out queue of
// steps run once a frame. The current step updates itself, ends when its
// time is up, and the next one begins in the same frame. Derived
// controllers decide what a step does through the four step hooks and add
// the commands that queue steps.
#include "crew/CONTROLLER_ACTION.h"

#include "core/List.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstddef>
#include <cstdint>

class CHumanObject;
struct HUMAN_HIT;

class CHumanAIController : public EdaxStruct {
public:
    static constexpr float kOpenEnded = CONTROLLER_ACTION::kOpenEnded;
    // The name of a state past a controller's table.
    static constexpr const char* kUnknownState = "UNKNOWN";

    CHumanAIController() = default;
    ~CHumanAIController() override;
    CHumanAIController(const CHumanAIController&) = delete;
    CHumanAIController& operator=(const CHumanAIController&) = delete;

    virtual CHumanObject* GetOwner() const;
    virtual void SetOwner(CHumanObject* pOwner);
    virtual void CancelRoute();
    virtual void ClearOwner();
    virtual int32_t IsActive() const;
    virtual void SetActive(int32_t bActive);
    virtual int32_t Wait(float fSeconds);
    virtual int32_t ReservedQuery(int32_t nValue);
    // The direction is (x, z).
    virtual int32_t TurnTo(const float2* pDirection);
    virtual int32_t PlayScript(const StringA& sName, int32_t nParam);
    virtual int32_t PushScript(const StringA& sName, int32_t nParam);
    virtual int32_t PlayAnimation(const StringA& sName, float fDuration, float fBlend);
    virtual void Idle(int32_t bClearQueue, float fDuration);
    virtual int32_t OnHit(HUMAN_HIT* pHit);
    virtual int32_t GetReservedWord() const;
    // Runs the queue one frame; nothing while inactive.
    virtual void Update();
    // Ends the current step at the next Update.
    virtual void FinishStep();
    virtual void AvoidOthers(CHumanObject* pOther);
    virtual StringA GetDescription() const;
    virtual StringA GetStateName() const;
    // Whether the person may not be disturbed for the reason given.
    virtual int32_t IsBusy(int32_t nKind);
    virtual void BeginStep(CONTROLLER_ACTION* pAction);
    virtual void UpdateStep(CONTROLLER_ACTION* pAction);
    virtual void EndStep(CONTROLLER_ACTION* pAction);
    virtual void OnQueueEmpty();
    // The air and drift controllers take a man over from a post he leaves,
    // from the placement and with the velocity given; the others ignore it.
    virtual void TakeOver(const float4x3& mxStart, const float3& vcVelocity);
    // The air controller takes a man who jumps overboard (the jump animation
    // chosen by its index) or is blown off the deck; the others ignore it.
    virtual void JumpOut(const float3& vcPos, const float3& vcForward, const float3& vcVelocity, int32_t nIndex);
    virtual void BlowUpLaunch(const float3& vcPos, const float3& vcForward, const float3& vcVelocity,
                              const float3& vcSpin);

    // Queues a copy behind the steps already queued: steps run in the order
    // pushed and a push never displaces the running step.
    void PushAction(const CONTROLLER_ACTION& action);
    // The running step (the oldest queued), or null.
    CONTROLLER_ACTION* GetCurrentAction();
    const LIST<CONTROLLER_ACTION>& GetActions() const { return m_actions; }
    float GetStepStart() const { return m_fStepStart; }
    float GetStepEnd() const { return m_fStepEnd; }

protected:
    // What every BeginStep starts with: the step's clock from now.
    void StartStepClock(const CONTROLLER_ACTION& action);
    // A state's name from a controller's table; kUnknownState past its end.
    static StringA StateNameFrom(const char* const* ppszNames, size_t nNames, int32_t nState);

    CHumanObject* m_pOwner = nullptr;
    int32_t m_bActive = 0;
    int32_t m_nReserved = 0;
    // New steps go in at the head; the tail is the running step.
    LIST<CONTROLLER_ACTION> m_actions;
    float m_fStepStart = kOpenEnded;
    float m_fStepEnd = kOpenEnded;
};
