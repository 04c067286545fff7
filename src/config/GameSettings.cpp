/*
 * Lists the fields of the nested settings records for an archive and loads them from XML.
 * GameSettings::Transfer hands over its three sections, each with its own Transfer, and sGame
 * nests the shake record the same way. Load builds the document and gives it to the inherited
 * LoadXml. The physics step is kept as read and is checked only when GetPhysStep is called.
 */
#include "config/GameSettings.h"

#include "edax/RecordField.h"
#include "core/XmlDocument.h"

#include <cmath>

void GameSettings::sGraphic::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, Particles_DistortionMaxDistance, "Particles_DistortionMaxDistance");
    RecordField(ar, Particles_Lighting, "Particles_Lighting");
}

void GameSettings::sSound::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    // Sea to air goes first here, although the members are declared the other way round.
    RecordField(ar, EnvSea2AirChangeSpeed, "EnvSea2AirChangeSpeed");
    RecordField(ar, EnvAir2SeaChangeSpeed, "EnvAir2SeaChangeSpeed");
    RecordField(ar, AlarmSound, "AlarmSound");
}

void GameSettings::ShakeConfig::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, freq_min, "freq_min");
    RecordField(ar, freq_max, "freq_max");
    RecordField(ar, ampl_min, "ampl_min");
    RecordField(ar, ampl_max, "ampl_max");
    RecordField(ar, noise_freq_min, "noise_freq_min");
    RecordField(ar, noise_freq_max, "noise_freq_max");
    RecordField(ar, noise_ampl_min, "noise_ampl_min");
    RecordField(ar, noise_ampl_max, "noise_ampl_max");
    RecordField(ar, duration, "duration");
    RecordField(ar, energy_mul_coef, "energy_mul_coef");
    RecordField(ar, min_energy_forshake, "min_energy_forshake");
    RecordField(ar, max_dist, "max_dist");
}

float GameSettings::sGame::GetPhysStep() const noexcept {
    // A step of 0.02 is returned as it is, while 0 and -0.02 give 1/60. The comparison alone would
    // turn NaN away but let positive infinity through, which is why isfinite is needed.
    return std::isfinite(phys_step) && phys_step > 0.0f ? phys_step : kDefaultPhysStep;
}

void GameSettings::sGame::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, RagdollOnExplosionMaxUp, "RagdollOnExplosionMaxUp");
    RecordField(ar, RagdollOnExplosionMul, "RagdollOnExplosionMul");
    RecordField(ar, ExplosionOnNaval_MassMul, "ExplosionOnNaval_MassMul");
    RecordField(ar, ExplosionOnNaval_MinEffect, "ExplosionOnNaval_MinEffect");
    RecordField(ar, camera_shake, "camera_shake");
    RecordField(ar, num_phys_steps, "num_phys_steps");
    RecordField(ar, phys_step, "phys_step");
}

void GameSettings::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, graphic_setting, "graphic_setting");
    RecordField(ar, sound_setting, "sound_setting");
    RecordField(ar, game_setting, "game_setting");
}

void GameSettings::Load() {
    XmlDocument doc(kFileName, false);
    LoadXml(doc);
}
