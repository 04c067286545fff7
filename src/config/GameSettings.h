#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// Engine tuning shared by every player, read once from "settings.xml"
// (found through the game-data search folders) and never written.
// A missing section leaves its values at 0; inside a present section a
// missing number reads as 0 and a missing text keeps its value.
class GameSettings : public EdaxStruct {
public:
    struct sGraphic : EdaxStruct {
        float Particles_DistortionMaxDistance = 0.0f;
        // Particles take the lights around them (where the environment allows).
        bool Particles_Lighting = false;
        void Transfer(EdaxArchive& ar) override;
    };

    // Read and kept; nothing uses these values.
    struct sSound : EdaxStruct {
        float EnvAir2SeaChangeSpeed = 0.0f;
        float EnvSea2AirChangeSpeed = 0.0f;
        StringA AlarmSound;
        void Transfer(EdaxArchive& ar) override;
    };

    struct ShakeConfig : EdaxStruct {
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
        void Transfer(EdaxArchive& ar) override;
    };

    struct sGame : EdaxStruct {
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

        // The file order differs from the member order: camera_shake comes
        // before the step fields.
        void Transfer(EdaxArchive& ar) override;
    };

    static constexpr const char* kFileName = "settings.xml";

    void Transfer(EdaxArchive& ar) override;
    // Opens "settings.xml" through the search folders and reads it; a file
    // that cannot be opened leaves the record as it is.
    void Load();

    sGraphic graphic_setting;
    sSound sound_setting;
    sGame game_setting;
};
