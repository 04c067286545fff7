/*
 * Stores and prepares the appearance settings of a sea surface. Transfer passes them through an
 * archive, the two normalizing methods bring values into the form later steps expect, and
 * PackConstants flattens the look block for the effects. None of these calls another, so the owner
 * has to normalize before it packs constants or loads frames.
 */
#include "water/SeaProperties.h"

#include "edax/RecordField.h"

#include <algorithm>
#include <iterator>
#include <string_view>

void SeaProperties::Transfer(EdaxArchive& ar)
{
    // The numbers in this list have to stay equal to kDetailBump and kFarBump, the bits that make
    // up eBehaviour.
    RecordField(ar, eBehaviour, "behaviour", EDAX_F_ENUM, StringA("Detail bump:1;Far bump:2"));
    RecordField(ar, fMinProjAspect, "min_proj_aspect");
    RecordField(ar, sDetailBumpSequence, "detail_bump_sequence");
    RecordField(ar, fDetailBumpPeriod, "detail_bump_period");
    RecordField(ar, sFoamTexture, "foam_texture");
    RecordField(ar, sWindMapTexture, "wind_map_texture");
    RecordField(ar, sFloorMapTexture, "floor_map_texture");
    RecordField(ar, fFarBumpPeriod, "far_bump_period");
    look.Transfer(ar);
}

void SeaProperties::NormalizeWaveDir()
{
    look.vcWaveDir *= SafeReciprocal(Length(look.vcWaveDir));
}

void SeaProperties::NormalizeDetailBumpSequence()
{
    sDetailBumpSequence.ReplaceChar('\\', '/');
    // "%02d" does not contain "%d", so the default "SEA/NORMALMAPS/Default/%02d.tga" goes on and
    // ends as "SEA/NORMALMAPS/Default/%02d.dds".
    if (sDetailBumpSequence.Find(StringA("%d")) >= 0)
        return;
    // A bare name is taken as the folder of the frames.
    const std::string_view text(sDetailBumpSequence.c_str(), sDetailBumpSequence.GetLength());
    // Whatever follows the last slash is dropped as a file name, so a folder needs its closing
    // slash: "SEA/Waves/" keeps "Waves", while "SEA/Waves" becomes "SEA/%02d.dds".
    const size_t nSlash = text.rfind('/');
    if (nSlash == std::string_view::npos)
        sDetailBumpSequence = sDetailBumpSequence + "/%02d.dds";
    else
        sDetailBumpSequence = sDetailBumpSequence.Left(static_cast<uint32_t>(nSlash)) + "/%02d.dds";
}

uint32_t SeaProperties::PackConstants(float* pOut) const
{
    const SeaLookParams& l = look;
    // The order is the layout the effects read. Too many values here fail to compile, but too few
    // would leave zeros at the end without an error.
    const float values[kLookConstantCount] = {
        l.fFoamDistance.x,      l.fFoamDistance.y,     l.fFoamScale,          l.fFoamTop,
        l.fFoamBottom,          l.fFoamColor.x,        l.fFoamColor.y,        l.fFoamColor.z,
        l.fWindMapScale,        l.fWindMapPow,         l.fFloorMapScale,      l.fFloorMapPow,
        l.fHeightFadeDist.x,    l.fHeightFadeDist.y,   l.fHeightDisplacement, l.vcWaveDir.x,
        l.vcWaveDir.y,          l.fScatterDirDependance, l.fDetailBumpPow,    l.fDetailBumpDist.x,
        l.fDetailBumpDist.y,    l.fDetailBumpScale,    l.fFarBumpDist.x,      l.fFarBumpDist.y,
        l.fFarBumpScale,        l.fFarBumpNormalPower, l.fMainBumpNormalPower, l.fReflectPower,
        l.vcWaterTopColor.x,    l.vcWaterTopColor.y,   l.vcWaterTopColor.z,   l.vcWaterBottomColor.x,
        l.vcWaterBottomColor.y, l.vcWaterBottomColor.z};
    std::copy(std::begin(values), std::end(values), pOut);
    return kLookConstantCount;
}
