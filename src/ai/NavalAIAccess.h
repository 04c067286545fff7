#pragma once
#include <cstdint>

class CNavalObject;

namespace NAI {

class CNavalBaseControl;

// What the steering asks of the naval AI that owns a vessel: its behaviour,
// its status in a group and its two steering controls. The naval AI
// implements it beside the vessel's AI interface; a vessel whose AI does not
// answers as a vessel without one.
class INavalAIAccess {
public:
    // Behaviours the steering tells apart.
    static constexpr int32_t kBehaviourWaypoints = 3;
    static constexpr int32_t kBehaviourMoveToPoint = 4;
    // The status of a group's leader.
    static constexpr int32_t kStatusLeader = 2;

    virtual int32_t GetBehaviour() const = 0;
    virtual int32_t GetStatus() const = 0;
    virtual CNavalBaseControl* GetSingleControl() const = 0;
    virtual CNavalBaseControl* GetGroupControl() const = 0;
    // The rule of the road between our ship and another (whose AI may be
    // null): true when ours must give way. No ship gives way by default.
    virtual bool ShouldGiveWay(const CNavalObject& own, const INavalAIAccess* pOther) const
    {
        (void)own;
        (void)pOther;
        return false;
    }

protected:
    ~INavalAIAccess() = default;
};

} // namespace NAI
