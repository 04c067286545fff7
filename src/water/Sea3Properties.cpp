#include "water/Sea3Properties.h"

#include "edax/RecordField.h"

#include <algorithm>
#include <iterator>

void Sea3Properties::Transfer(EdaxArchive& ar)
{
    SeaProperties::Transfer(ar);
    RecordField(ar, fShiness, "shiness", EDAX_F_COLOR | EDAX_F_KEEP);
    RecordField(ar, fShiness_Global, "shiness_global");
}

void Sea3Properties::PackConstants(float* pOut) const
{
    const SeaLookParams& l = look;
    const float values[kConstantCount] = {
        l.fFoamDistance.x,      l.fFoamDistance.y,     l.fFoamScale,          l.fFoamTop,
        l.fFoamBottom,          l.fFoamColor.x,        l.fFoamColor.y,        l.fFoamColor.z,
        l.fWindMapScale,        l.fWindMapPow,         l.fFloorMapScale,      l.fFloorMapPow,
        l.fHeightFadeDist.x,    l.fHeightFadeDist.y,   l.fHeightDisplacement, l.vcWaveDir.x,
        l.vcWaveDir.y,          l.fScatterDirDependance, l.fDetailBumpPow,    l.fDetailBumpDist.x,
        l.fDetailBumpDist.y,    l.fDetailBumpScale,    l.fFarBumpDist.x,      l.fFarBumpDist.y,
        l.fFarBumpScale,        l.fFarBumpNormalPower, l.fMainBumpNormalPower, l.fReflectPower,
        l.vcWaterTopColor.x,    l.vcWaterTopColor.y,   l.vcWaterTopColor.z,   l.vcWaterBottomColor.x,
        l.vcWaterBottomColor.y, l.vcWaterBottomColor.z, fShiness.x,           fShiness.y,
        fShiness.z,             fShiness.w,            fShiness_Global};
    std::copy(std::begin(values), std::end(values), pOut);
}
