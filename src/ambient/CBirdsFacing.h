#pragma once
#include "ambient/CUnitFacing.h"

// The look of a flock: the shared mesh with its flying animation (and a
// hover animation looked up for data that names one).
class CBirdsFacing : public CUnitFacing {
public:
    static const char TYPEID[];

    explicit CBirdsFacing(CLots* pOwner = nullptr);

    void Transfer(EdaxArchive& ar) override;
    // The facing, then the animation indices (-1 for a name the mesh lacks).
    void LoadXml(XmlDocument& doc) override;

    int GetFlyAnimation() const noexcept { return m_nFlyAni; }
    int GetHoverAnimation() const noexcept { return m_nHoverAni; }

    StringA m_sFlyAni;
    StringA m_sHoverAni;

private:
    int m_nFlyAni = -1;
    int m_nHoverAni = -1;
};

namespace ambient {
// The named animation of the facing's mesh, names compared without case; -1
// without a mesh or such an animation.
int FindFacingAnimation(const CUnitFacing& facing, const StringA& sName);
} // namespace ambient
