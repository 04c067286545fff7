#pragma once
#include "core/StringA.h"

#include <cstdint>

class XmlDocument;

// Engine tuning shared by every player, read once from "settings.xml"
// (found through the game-data search folders) and never written.
// A missing section leaves its values at 0; inside a present section a
// missing number reads as 0 and a missing text keeps its value.
class GameSettings {
public:
    struct sGraphic {
        float Particles_DistortionMaxDistance = 0.0f;
        template <typename Archive>
        void Transfer(Archive& ar) {
            ar.Field("Particles_DistortionMaxDistance", Particles_DistortionMaxDistance);
        }
    };

    // Read and kept; nothing uses these values.
    struct sSound {
        float EnvAir2SeaChangeSpeed = 0.0f;
        float EnvSea2AirChangeSpeed = 0.0f;
        StringA AlarmSound;
        template <typename Archive>
        void Transfer(Archive& ar) {
            ar.Field("EnvSea2AirChangeSpeed", EnvSea2AirChangeSpeed);
            ar.Field("EnvAir2SeaChangeSpeed", EnvAir2SeaChangeSpeed);
            ar.Field("AlarmSound", AlarmSound);
        }
    };

    struct ShakeConfig {
        float freq_min = 0.0f;
        float freq_max = 0.0f;
        float ampl_min = 0.0f;
        float ampl_max = 0.0f;
        float noise_freq_min = 0.0f;
        float noise_freq_max = 0.0f;
        float noise_ampl_min = 0.0f;
        float noise_ampl_max = 0.0f;
        float duration = 0.0f;
        float energy_mul_coef = 0.0f;
        // Kept only when the whole camera_shake element is missing.
        float min_energy_forshake = 0.01f;
        float max_dist = 0.0f;
        template <typename Archive>
        void Transfer(Archive& ar) {
            ar.Field("freq_min", freq_min);
            ar.Field("freq_max", freq_max);
            ar.Field("ampl_min", ampl_min);
            ar.Field("ampl_max", ampl_max);
            ar.Field("noise_freq_min", noise_freq_min);
            ar.Field("noise_freq_max", noise_freq_max);
            ar.Field("noise_ampl_min", noise_ampl_min);
            ar.Field("noise_ampl_max", noise_ampl_max);
            ar.Field("duration", duration);
            ar.Field("energy_mul_coef", energy_mul_coef);
            ar.Field("min_energy_forshake", min_energy_forshake);
            ar.Field("max_dist", max_dist);
        }
    };

    struct sGame {
        static constexpr float kDefaultPhysStep = 1.0f / 60.0f;

        float RagdollOnExplosionMaxUp = 0.0f;
        float RagdollOnExplosionMul = 0.0f;
        float ExplosionOnNaval_MassMul = 0.0f;
        float ExplosionOnNaval_MinEffect = 0.0f;
        // 0 keeps the physics system's own step count.
        uint32_t num_phys_steps = 0;
        // Seconds; 0 means 1/60 s (see GetPhysStep).
        float phys_step = 0.0f;
        ShakeConfig camera_shake;

        // The step the physics takes: phys_step, or 1/60 s when it is 0.
        // A negative or non-finite step would stall or reverse the
        // simulation, so it is taken as unset as well.
        float GetPhysStep() const noexcept;

        template <typename Archive>
        void Transfer(Archive& ar) {
            ar.Field("RagdollOnExplosionMaxUp", RagdollOnExplosionMaxUp);
            ar.Field("RagdollOnExplosionMul", RagdollOnExplosionMul);
            ar.Field("ExplosionOnNaval_MassMul", ExplosionOnNaval_MassMul);
            ar.Field("ExplosionOnNaval_MinEffect", ExplosionOnNaval_MinEffect);
            ar.Nested("camera_shake", camera_shake);
            ar.Field("num_phys_steps", num_phys_steps);
            ar.Field("phys_step", phys_step);
        }
    };

    static constexpr const char* kFileName = "settings.xml";

    template <typename Archive>
    void Transfer(Archive& ar) {
        ar.Nested("graphic_setting", graphic_setting);
        ar.Nested("sound_setting", sound_setting);
        ar.Nested("game_setting", game_setting);
    }

    // Reads the document's root; a document that did not open changes nothing.
    void LoadXml(XmlDocument& doc);
    // Opens "settings.xml" through the search folders and reads it.
    void Load();

    sGraphic graphic_setting;
    sSound sound_setting;
    sGame game_setting;
};
