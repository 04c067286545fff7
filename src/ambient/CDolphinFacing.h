#pragma once
#include "ambient/CUnitFacing.h"

// The look of a school: the shared mesh with its swimming and jumping
// animations (and an accelerating one looked up for data that names it).
class CDolphinFacing : public CUnitFacing {
public:
    static const char TYPEID[];

    explicit CDolphinFacing(CLots* pOwner = nullptr);

    void Transfer(EdaxArchive& ar) override;
    // The facing, then the animation indices (-1 for a name the mesh lacks).
    void LoadXml(XmlDocument& doc) override;

    int GetSwimmingAnimation() const noexcept { return m_nSwimmingAni; }
    int GetJumpAnimation() const noexcept { return m_nJumpAni; }
    int GetAcceleratingAnimation() const noexcept { return m_nAcceleratingAni; }

    StringA m_sSwimmingAni;
    StringA m_sJumpAni;
    StringA m_sAcceleratingAni;

private:
    int m_nSwimmingAni = -1;
    int m_nJumpAni = -1;
    int m_nAcceleratingAni = -1;
};
