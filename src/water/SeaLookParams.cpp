/*
 * Passes the look fields to the archive one by one, in the order in which the struct declares
 * them. That order is the stored one, so a new field must not be slipped in without regard to
 * existing records.
 */
#include "water/SeaLookParams.h"

#include "edax/RecordField.h"

void SeaLookParams::Transfer(EdaxArchive& ar)
{
    RecordField(ar, fFoamDistance, "foam_distance");
    RecordField(ar, fFoamScale, "foam_scale");
    RecordField(ar, fFoamTop, "foam_top");
    RecordField(ar, fFoamBottom, "foam_bottom");
    RecordField(ar, fFoamColor, "foam_color", EDAX_F_COLOR);
    RecordField(ar, fWindMapScale, "wind_map_scale");
    RecordField(ar, fWindMapPow, "wind_map_pow");
    RecordField(ar, fFloorMapScale, "floor_map_scale");
    RecordField(ar, fFloorMapPow, "floor_map_pow");
    // The second component, together with that of the far bump distance, sets the reach
    // SeaGridSurface::GetSeaDetailDistance returns.
    RecordField(ar, fHeightFadeDist, "height_fade_dist");
    RecordField(ar, fHeightDisplacement, "height_displacement");
    // Transferred as it stands; bringing it back to unit length is left to the owning surface.
    RecordField(ar, vcWaveDir, "wave_dir");
    RecordField(ar, fScatterDirDependance, "scatter_dir_dependance");
    RecordField(ar, fDetailBumpPow, "detail_bump_pow");
    RecordField(ar, fDetailBumpDist, "detail_bump_dist");
    RecordField(ar, fDetailBumpScale, "detail_bump_scale");
    RecordField(ar, fFarBumpDist, "far_bump_dist");
    RecordField(ar, fFarBumpScale, "far_bump_scale");
    RecordField(ar, fFarBumpNormalPower, "far_bump_normal_power");
    RecordField(ar, fMainBumpNormalPower, "main_bump_normal_power");
    RecordField(ar, fReflectPower, "reflect_power");
    RecordField(ar, vcWaterTopColor, "water_top_color", EDAX_F_COLOR);
    RecordField(ar, vcWaterBottomColor, "water_bottom_color", EDAX_F_COLOR);
}
