/*
 * Moves a wake description between its records and an archive, and prepares it for use. Transfer
 * binds the stored names to fields and replaces near-zero values that would make no sense with
 * defaults. LoadXml then resolves textures, which needs the names already read. ScaleSpeeds comes
 * later, once the hull's reference speed is known, and overwrites the stored fractions in place.
 */
#include "water/WaterTrack.h"

#include "edax/RecordField.h"
#include "water/WaterObject.h"
#include "water/WaterTextures.h"
#include "water/WaveProfileMap.h"

#include <algorithm>
#include <cmath>

namespace watertrack {

constexpr float kTiny = 1e-6f;

// A value whose magnitude is below 1e-6 counts as unset.
void ReplaceTiny(float& fValue, float fReplacement)
{
    // The negated test also catches NaN, which fails every comparison, so it is replaced as well.
    // Negative values of real size pass: -0.3 is kept.
    if (!(std::fabs(fValue) >= kTiny))
        fValue = fReplacement;
}

} // namespace watertrack

void WATER_TRACK::WAVE::Transfer(EdaxArchive& ar)
{
    RecordField(ar, sTextureName, "texture_name");
    RecordField(ar, fNormalPower, "normal_power");
    RecordField(ar, fNormalSpeed, "normal_speed");
    RecordField(ar, fZeroSpeed, "zero_speed");
    RecordField(ar, fOffSpeed, "off_speed");
    RecordField(ar, fWidthModifier, "width_modifier");
}

void WATER_TRACK::WAVE::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    const uint32_t dwMode = CWaterObject::GetCurrentMode();
    // This has to come before the profile is loaded: in modes 3 and 4 the loader gets the full
    // path, in other modes the name as written.
    if (dwMode == 3 || dwMode == 4)
        ResolveWaterTexturePath(sTextureName);
    if (!sTextureName.IsEmpty())
        LoadWaveProfileMap(sTextureName);
}

WATER_TRACK::FOAM::FOAM()
{
    m_avgSpeed.SetSize(kSpeedSamples);
}

void WATER_TRACK::FOAM::Transfer(EdaxArchive& ar)
{
    // A file always holds the derived values, so reading it back changes
    // nothing.
    if (ar.IsData() && ar.IsWriting())
        Normalize();
    RecordField(ar, dynamic_tech, "dynamic_tech");
    RecordField(ar, flat_tech, "flat_tech");
    RecordField(ar, race_textures, "race_textures");
    RecordField(ar, normal_speed, "normal_speed");
    RecordField(ar, zero_speed, "zero_speed");
    RecordField(ar, off_speed, "off_speed");
    RecordField(ar, ssmode_speed, "ssmode_speed");
    RecordField(ar, foam_texture_name, "foam_texture_name");
    RecordField(ar, width_min, "width_min");
    RecordField(ar, width_max, "width_max");
    RecordField(ar, foam_scale_modifier, "foam_scale_modifier");
    RecordField(ar, track_begin, "track_begin");
    RecordField(ar, track_end, "track_end");
    RecordField(ar, spot_lifetime, "spot_lifetime");
    RecordField(ar, spot_len, "spot_len");
    RecordField(ar, spot_len_mul, "spot_len_mul");
    if (ar.IsData() && !ar.IsWriting()) {
        // Older files name the density "spot_numberof"; the larger wins.
        float fNumberOf = 0.0f;
        float fDensity = 0.0f;
        RecordField(ar, fNumberOf, "spot_numberof");
        RecordField(ar, fDensity, "spot_density");
        // If both come out as 0, Normalize below turns the density into 1.
        spot_density = std::max(fNumberOf, fDensity);
    } else {
        RecordField(ar, spot_density, "spot_density");
    }
    RecordField(ar, spot_density_rtmul, "spot_density_rtmul");
    RecordField(ar, spot_height, "spot_height");
    RecordField(ar, foam_sidescroll, "foam_sidescroll");
    RecordField(ar, track_stickness, "track_stickness");
    RecordField(ar, track_unhide_fractime, "track_unhide_fractime");
    RecordField(ar, track_type, "track_type");
    RecordField(ar, track_type_3d, "track_type_3d");
    // Repairs what was just read. Every replacement is itself above the threshold, so running it a
    // second time after a write changes nothing.
    Normalize();
}

void WATER_TRACK::FOAM::Normalize()
{
    // Whatever track_type was read is overwritten here; only track_type_3d decides.
    track_type = track_type_3d != 0 ? 2 : 1;
    watertrack::ReplaceTiny(spot_density_rtmul, 0.7f);
    watertrack::ReplaceTiny(spot_lifetime, 7.0f);
    watertrack::ReplaceTiny(foam_scale_modifier, 1.0f);
    watertrack::ReplaceTiny(track_end, -0.3f);
    watertrack::ReplaceTiny(spot_len, 1.0f);
    watertrack::ReplaceTiny(track_stickness, 1.0f);
    watertrack::ReplaceTiny(spot_density, 1.0f);
    watertrack::ReplaceTiny(spot_height, 1.0f);
    watertrack::ReplaceTiny(foam_sidescroll, 1.0f);
    watertrack::ReplaceTiny(spot_len_mul, 1.0f);
}

void WATER_TRACK::FOAM::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // Starting from an empty array keeps a repeated load from appending a second set. Entries are
    // added in the order of race_textures, so both arrays share their indices.
    m_aRaceTextures = ARRAY<RefPtr<API3DBaseTexture>>();
    for (StringA& sName : race_textures) {
        ResolveWaterTexturePath(sName);
        m_aRaceTextures.Add(LoadWaterTexture(sName));
    }
    m_pFoamTexture = LoadWaterTexture(foam_texture_name);
}

void WATER_TRACK::FOAM::ScaleSpeeds(float v)
{
    // Taken from the sign of the stored fraction, before scaling. The flag is only ever set here,
    // not cleared.
    if (ssmode_speed > 0.0f)
        m_bSecondSpeedMode = true;
    ssmode_speed *= v;
    normal_speed *= v;
    zero_speed *= v;
    off_speed *= v;
    // Order matters: normal_speed is limited to v but not below off_speed, then zero_speed to
    // 0..normal_speed, and a missing off_speed is derived last from the finished zero_speed. With
    // v = 20 and fractions 0.8, 0.5 and 0 the speeds become 16, 10 and 10 + 0.2 = 10.2. A second
    // call would scale the results again, so each loaded set of fractions should pass through
    // once.
    normal_speed = std::max(std::min(normal_speed, v), off_speed);
    zero_speed = std::max(std::min(zero_speed, normal_speed), 0.0f);
    if (std::fabs(off_speed) < watertrack::kTiny)
        off_speed = zero_speed + 0.01f * v;
}

void WATER_TRACK::Transfer(EdaxArchive& ar)
{
    RecordField(ar, sWaterTrackName, "water_track_name");
    RecordField(ar, waveForward, "wave_forward");
    RecordField(ar, waveBackward, "wave_backward");
    RecordField(ar, foamForward, "foam_forward");
    RecordField(ar, foamBackward, "foam_backward");
    RecordField(ar, foamSideward, "foam_sideward");
    RecordField(ar, water_track_preset, "water_track_preset");
    RecordField(ar, mod_3dwaves_height, "mod_3dwaves_height");
    RecordField(ar, mod_2dwaves_height, "mod_2dwaves_height");
    RecordField(ar, mod_spot_lifetime, "mod_spot_lifetime");
    RecordField(ar, mod_density, "mod_density");
    RecordField(ar, mod_density_rotmul, "mod_density_rotmul");
    RecordField(ar, mod_spotlen_mul, "mod_spotlen_mul");
    RecordField(ar, mod_spotwidth_mul, "mod_spotwidth_mul");
    RecordField(ar, mod_bbox_mul, "mod_bbox_mul");
    // Runs for reading and writing alike, so a stored height multiplier of 0 means unchanged
    // height, not flat waves. The other multipliers keep their 0.
    watertrack::ReplaceTiny(mod_3dwaves_height, 1.0f);
    watertrack::ReplaceTiny(mod_2dwaves_height, 1.0f);
}
