#pragma once
// One task a crew can give: manning a station, carrying out an order of the
// crew template, or staying below deck as part of the repair reserve. The
// crew owns its duties; the person holding one and a station's slot point
// at it.
#include "crew/CTeamSlot.h"

#include "core/List.h"
#include "core/StringA.h"

#include <cstdint>

struct CREW_ORDER;

class CrewDuty : public ITeamSlotDuty {
public:
    enum Kind : int32_t { kStation = 0, kOrder = 1, kReserve = 2 };
    static constexpr uint32_t kAllStates = 0xFFFFFFFFu;
    // Peace and alarm.
    static constexpr uint32_t kStationStates = 3;
    static constexpr float kReservePriority = 4.0f;

    // The station duty of a slot: the slot learns it as its crew member.
    static CrewDuty* MakeStation(CTeamSlot& slot);
    static CrewDuty* MakeOrder(const CREW_ORDER& order);
    static CrewDuty* MakeReserve();

    CrewDuty() = default;
    ~CrewDuty();
    CrewDuty(const CrewDuty&) = delete;
    CrewDuty& operator=(const CrewDuty&) = delete;

    // ---- what the person asks ----
    void SetHuman(CHumanObject* pHuman) override { m_pHuman = pHuman; }
    CHumanObject* GetHolder() const override { return m_pHuman; }
    void RestartCommands() override;
    const StringA* GetCurrentCommand() const override;
    float GetCommandStartTime() const override { return m_fStartTime; }
    void NextCommand() override;

    // ---- what the station asks ----
    CHumanObject* GetDutyHuman() const override { return m_pHuman; }
    bool IsAutoManaged() const override { return m_bAutoManagement != 0; }
    void SetAutoManaged(bool bAuto) override { m_bAutoManagement = bAuto ? 1 : 0; }
    void CutHuman() override;

    // A station duty's priority follows its slot; the others keep theirs.
    float GetPriority();
    bool AppliesIn(uint32_t dwState) const noexcept { return (m_dwStateMask & dwState) != 0; }
    // The slot forgets the duty (it is about to go).
    void DetachStation();

    float m_fPriority = 0.0f;
    int32_t m_bLoop = 0;
    int32_t m_bOfficer = 0;
    LIST<StringA> m_commands;
    // Null once the commands ran out (or for an empty list).
    LIST<StringA>::Node* m_pCurrent = nullptr;
    CTeamSlot* m_pStation = nullptr;
    CHumanObject* m_pHuman = nullptr;
    uint32_t m_dwStateMask = 0;
    LIST<uint32_t> m_parts;
    float m_fStartTime = -1.0f;
    int32_t m_bAutoManagement = 1;
    int32_t m_nId = -1;
    int32_t m_nKind = kOrder;
    int32_t m_nCounter = 0;
};
