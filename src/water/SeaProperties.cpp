#include "water/SeaProperties.h"

#include "edax/RecordField.h"

#include <string_view>

void SeaProperties::Transfer(EdaxArchive& ar)
{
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
    if (sDetailBumpSequence.Find(StringA("%d")) >= 0)
        return;
    // A bare name is taken as the folder of the frames.
    const std::string_view text(sDetailBumpSequence.c_str(), sDetailBumpSequence.GetLength());
    const size_t nSlash = text.rfind('/');
    if (nSlash == std::string_view::npos)
        sDetailBumpSequence = sDetailBumpSequence + "/%02d.dds";
    else
        sDetailBumpSequence = sDetailBumpSequence.Left(static_cast<uint32_t>(nSlash)) + "/%02d.dds";
}
