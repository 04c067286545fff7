#pragma once
// The posts that serve one device of a vessel: the guns of a weapon or the
// helm of a cabin. The team owns its slots; the crew that manages it fills
// them by priority and may hide or unhide the whole team. The concrete
// teams keep the slot list and read their own records; this base holds
// what every team shares and the searches over its slots.
#include "config/ReleaseNotifier.h"
#include "core/List.h"
#include "core/StringA.h"

#include <cstdint>

#include <sigc++/signal.h>

class CAbstract3DObject;
class CCabinTeam;
class CGameObject;
class CTeam;
class CMachineGunTeam;
class CTeamSlot;
class EdaxArchive;

// The orders a team hands the crew that manages it.
class ITeamOwner {
public:
    // Gives the man the named order at the game time.
    virtual void ScheduleOrder(CTeamSlot& slot, const StringA& sOrder, float fTime) = 0;

protected:
    ~ITeamOwner() = default;
};

// A crew that takes teams among its own (the crew manager implements it).
class ITeamCrew : public ITeamOwner {
public:
    virtual void AddTeam(CTeam& team) = 0;
    virtual void RemoveTeam(CTeam& team) = 0;

protected:
    ~ITeamCrew() = default;
};

// Scripts hold teams through the release signal, which the concrete team's
// destructor emits first (AnnounceRelease).
class CTeam : public virtual ReleaseNotifier {
public:
    static constexpr float kFocusBoost = 2.0f;

    virtual ~CTeam();

    virtual void SetFocusedSlot(int32_t bFocused, uint32_t nIndex);
    virtual uint32_t GetSlotCount() const = 0;
    uint32_t GetEmployedSlotCount() const;
    // Null past the end.
    virtual CTeamSlot* GetTeamSlot(uint32_t nIndex) const = 0;
    // The vacant slot of the greatest member priority above the bound; the
    // first one wins ties.
    CTeamSlot* FindVacantSlot(float fBound) const;
    // The manned slot of the smallest member priority below the bound.
    CTeamSlot* FindReleasableSlot(float fBound) const;
    virtual void OnSlotVacated(uint32_t nIndex);
    // Every manned post's man gets the order "hide" at a random time between
    // now + minimum and now + maximum; the crew stops managing the posts.
    virtual void Hide(float fMinimum, float fMaximum);
    virtual void Unhide();
    virtual CMachineGunTeam* AsMachineGunTeam() { return nullptr; }
    virtual CCabinTeam* AsCabinTeam() { return nullptr; }

    // Binds every slot to the device mesh.
    void BindTeamMesh(CGameObject* pMesh);
    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    CAbstract3DObject* GetOwner() const noexcept { return m_pOwner; }
    void SetOwner(CAbstract3DObject* pOwner) noexcept { m_pOwner = pOwner; }
    ITeamOwner* GetOrders() const noexcept { return m_pOrders; }
    void SetOrders(ITeamOwner* pOrders) noexcept { m_pOrders = pOrders; }
    float GetPriority() const noexcept { return m_fPriority + (m_bFocused ? kFocusBoost : 0.0f); }
    const StringA& GetTeamName() const noexcept { return m_sName; }
    void SetName(const StringA& sName) { m_sName = sName; }
    int32_t GetTeamIndex() const noexcept { return m_nTeamIndex; }
    void SetTeamIndex(int32_t nIndex) noexcept { m_nTeamIndex = nIndex; }
    int32_t IsFocused() const noexcept { return m_bFocused; }

    // Emitted when a post the player looks from begins to empty.
    static sigc::signal<void()>& FocusMemberLost();

    // The owner, when it is a crew, takes the team among its own and gives its orders.
    void JoinOwnerCrew();
    // A crew that splits hands the team to one of its halves, which takes it
    // with its slots' duties and men as they are.
    void MoveToCrew(CAbstract3DObject* pOwner, ITeamCrew* pCrew) noexcept
    {
        m_pOwner = pOwner;
        m_pCrew = pCrew;
        SetOrders(pCrew);
    }
    // A crew that goes before its teams tells them, so they do not call it again.
    void ForgetCrew() noexcept
    {
        m_pCrew = nullptr;
        SetOrders(nullptr);
    }

protected:
    CTeam() = default;
    // Holders let go of the team, once (first thing in a concrete team's
    // destructor, while its slots still stand).
    void AnnounceRelease();
    // The crew forgets the team (next in a concrete team's destructor).
    void LeaveCrew();
    void TransferTeam(EdaxArchive& ar);
    // After reading: every slot learns its team and its place in the list.
    void NumberSlots();
    // An item element of a kind the team does not make left a hole: the team
    // goes on without it.
    template <class Slot>
    static void DropHoles(LIST<Slot*>& slots)
    {
        for (auto it = slots.begin(); it != slots.end();) {
            auto next = it;
            ++next;
            if (!*it)
                slots.Erase(it.GetNode());
            it = next;
        }
    }

    float m_fPriority = 0.0f;
    CGameObject* m_pMesh = nullptr;
    CAbstract3DObject* m_pOwner = nullptr;
    ITeamOwner* m_pOrders = nullptr;
    ITeamCrew* m_pCrew = nullptr;
    StringA m_sName;
    int32_t m_nTeamIndex = -1;
    int32_t m_bFocused = 0;
};
