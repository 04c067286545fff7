// Writes the game's generated sound samples: one row per file, each a tone,
// noise or a sweep of a given length, stored as PCM, IMA ADPCM or Vorbis.
#include "VorbisWriter.h"

#include "platform/audio/AudioConverter.h"
#include "platform/audio/WaveWriter.h"
#include "platform/os/Files.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Wave { Tone, Noise, Sweep };
enum class Storage { Pcm, ImaAdpcm, Vorbis };

struct SampleRow {
    const char* name;  // relative to the game data
    Wave wave;
    float hertz;       // tone, or the sweep's start (it ends an octave up)
    float seconds;
    float level;       // 0..1
    Storage storage;
};

constexpr uint32_t kRate = 22050;

// Later samples join this table.
const SampleRow kSampleRows[] = {
    {"Default.wav", Wave::Tone, 440.0f, 0.25f, 0.2f, Storage::Pcm}, // stands in for a missing sound
    // Interface clicks: short, each a little higher than the one before.
    {"Sounds/Menu/Button_Click_01.wav", Wave::Tone, 1800.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_02.wav", Wave::Tone, 1700.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_03.wav", Wave::Tone, 1600.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_04.wav", Wave::Tone, 1500.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_05.wav", Wave::Tone, 1400.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_06.wav", Wave::Tone, 1300.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_07.wav", Wave::Tone, 1200.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_08.wav", Wave::Noise, 0.0f, 0.03f, 0.3f, Storage::ImaAdpcm},
    {"Sounds/Menu/Button_Click_09.wav", Wave::Tone, 1000.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_10.wav", Wave::Tone, 900.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_11.wav", Wave::Tone, 800.0f, 0.04f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_12.wav", Wave::Sweep, 600.0f, 0.05f, 0.3f, Storage::Pcm},
    {"Sounds/Menu/Button_Click_13.wav", Wave::Sweep, 1200.0f, 0.05f, 0.3f, Storage::Pcm},
    {"SOUNDS/Elements/Switch_On.wav", Wave::Sweep, 500.0f, 0.08f, 0.3f, Storage::ImaAdpcm},
    {"SOUNDS/Elements/Switch_Off.wav", Wave::Sweep, 250.0f, 0.08f, 0.3f, Storage::ImaAdpcm},
    // Vessels: engines running and idling, the screw, the water along the
    // hull, hull creaks and crashes, and a ship blowing up.
    {"SOUNDS/Navals/Engine_Run.wav", Wave::Tone, 95.0f, 1.0f, 0.3f, Storage::Pcm},
    {"SOUNDS/Navals/Engine_Idle.wav", Wave::Tone, 55.0f, 1.0f, 0.3f, Storage::Pcm},
    {"SOUNDS/Navals/Engine_Damaged.wav", Wave::Sweep, 70.0f, 1.0f, 0.25f, Storage::Pcm},
    {"SOUNDS/Navals/Screw.wav", Wave::Tone, 40.0f, 1.0f, 0.2f, Storage::Pcm},
    {"SOUNDS/Navals/Foam.wav", Wave::Noise, 0.0f, 1.0f, 0.15f, Storage::ImaAdpcm},
    {"SOUNDS/Navals/Hull_Creak.wav", Wave::Sweep, 180.0f, 0.6f, 0.2f, Storage::Pcm},
    {"SOUNDS/Navals/Hull_Crash.wav", Wave::Noise, 0.0f, 0.5f, 0.4f, Storage::Pcm},
    {"SOUNDS/Navals/Explosion.wav", Wave::Noise, 0.0f, 1.5f, 0.5f, Storage::Pcm},
    // The dive bomber's siren, rising as it dives.
    {"SOUNDS/Airplanes/Dive_Siren.wav", Wave::Sweep, 700.0f, 2.0f, 0.3f, Storage::Pcm},
    // The aircraft engine's drone, its start and stop, and a falling airframe.
    {"SOUNDS/Airplanes/Engine_Fly.wav", Wave::Tone, 160.0f, 1.0f, 0.3f, Storage::Pcm},
    {"SOUNDS/Airplanes/Engine_Start.wav", Wave::Sweep, 80.0f, 0.8f, 0.3f, Storage::Pcm},
    {"SOUNDS/Airplanes/Engine_Stop.wav", Wave::Sweep, 140.0f, 0.6f, 0.3f, Storage::Pcm},
    {"SOUNDS/Airplanes/Falling.wav", Wave::Sweep, 1100.0f, 2.0f, 0.3f, Storage::Pcm},
    // A smoke generator's steady hiss.
    {"SOUNDS/Navals/Smoke_Tender.wav", Wave::Noise, 0.0f, 1.0f, 0.2f, Storage::Pcm},
    // The water thrown up by a torpedo: a tone no other sample holds, so the
    // run's recording shows it.
    {"SOUNDS/Particles/Water_Blast.wav", Wave::Tone, 2200.0f, 1.2f, 0.5f, Storage::Pcm},
    // Weapons: launches, shots, the machine gun's first-person loop with its
    // tail and shell cases, and reloads.
    {"SOUNDS/Weapons/Torpedo_Launch.wav", Wave::Noise, 0.0f, 0.8f, 0.4f, Storage::Pcm},
    {"SOUNDS/Weapons/Tube_Reload.wav", Wave::Sweep, 120.0f, 0.6f, 0.2f, Storage::ImaAdpcm},
    {"SOUNDS/Weapons/MachineGun_Fire.wav", Wave::Noise, 0.0f, 0.08f, 0.5f, Storage::Pcm},
    {"SOUNDS/Weapons/MachineGun_Loop.wav", Wave::Noise, 0.0f, 0.5f, 0.4f, Storage::Pcm},
    {"SOUNDS/Weapons/MachineGun_Tail.wav", Wave::Sweep, 300.0f, 0.3f, 0.3f, Storage::Pcm},
    {"SOUNDS/Weapons/Shell_Case_1.wav", Wave::Tone, 3200.0f, 0.05f, 0.2f, Storage::Pcm},
    {"SOUNDS/Weapons/Shell_Case_2.wav", Wave::Tone, 2900.0f, 0.05f, 0.2f, Storage::Pcm},
    {"SOUNDS/Weapons/DeckGun_Fire.wav", Wave::Noise, 0.0f, 0.6f, 0.6f, Storage::Pcm},
    {"SOUNDS/Weapons/Rocket_Launch.wav", Wave::Sweep, 200.0f, 0.7f, 0.4f, Storage::Pcm},
    {"SOUNDS/Weapons/DepthCharge_Throw.wav", Wave::Sweep, 90.0f, 0.4f, 0.4f, Storage::Pcm},
    // People: two death cries and a body falling into the water.
    {"SOUNDS/Humans/Death_1.wav", Wave::Sweep, 420.0f, 0.5f, 0.4f, Storage::Pcm},
    {"SOUNDS/Humans/Death_2.wav", Wave::Sweep, 360.0f, 0.6f, 0.4f, Storage::Pcm},
    {"SOUNDS/Humans/Splash.wav", Wave::Noise, 0.0f, 0.4f, 0.4f, Storage::ImaAdpcm},
    // The environment's ambience: the sea above water, a tone of its own so
    // that a recording tells it apart, its muffled counterpart below, the
    // waves breaking around the camera, the two layers of wind and the rain.
    {"SOUNDS/Environment/Sea.wav", Wave::Tone, 740.0f, 2.0f, 0.3f, Storage::Pcm},
    {"SOUNDS/Environment/Under_Water.wav", Wave::Tone, 130.0f, 2.0f, 0.3f, Storage::Pcm},
    {"SOUNDS/Environment/Wave_1.wav", Wave::Sweep, 520.0f, 1.5f, 0.2f, Storage::Pcm},
    {"SOUNDS/Environment/Wave_2.wav", Wave::Sweep, 460.0f, 2.5f, 0.2f, Storage::Pcm},
    {"SOUNDS/Environment/Wind.wav", Wave::Noise, 0.0f, 2.0f, 0.05f, Storage::Pcm},
    {"SOUNDS/Environment/Wind_Stereo.wav", Wave::Noise, 0.0f, 2.0f, 0.04f, Storage::Pcm},
    {"SOUNDS/Environment/Rain.wav", Wave::Noise, 0.0f, 1.0f, 0.1f, Storage::ImaAdpcm},
    // Music themes, streamed from disk.
    {"SOUNDS/MUSIC/Victory_Theme.ogm", Wave::Sweep, 220.0f, 4.0f, 0.2f, Storage::Vorbis},
    {"SOUNDS/MUSIC/Defeat_Theme.ogm", Wave::Sweep, 110.0f, 4.0f, 0.2f, Storage::Vorbis},
    // The menus' themes: steady tones of their own, so that a recording
    // tells which one the menus chose.
    {"SOUNDS/MUSIC/Main_Theme.ogm", Wave::Tone, 330.0f, 4.0f, 0.2f, Storage::Vorbis},
    {"SOUNDS/MUSIC/Mission_Select01.ogm", Wave::Tone, 392.0f, 4.0f, 0.2f, Storage::Vorbis},
    {"SOUNDS/MUSIC/Mission_Select02.ogm", Wave::Tone, 494.0f, 4.0f, 0.2f, Storage::Vorbis},
    {"SOUNDS/MUSIC/Mission_Select03.ogm", Wave::Tone, 587.0f, 4.0f, 0.2f, Storage::Vorbis},
    // The credits' theme.
    {"SOUNDS/MUSIC/Korvane_Credits.ogm", Wave::Tone, 262.0f, 4.0f, 0.2f, Storage::Vorbis},
};

std::vector<int16_t> Render(const SampleRow& row)
{
    const size_t count = static_cast<size_t>(row.seconds * kRate);
    std::vector<int16_t> pcm(count);
    uint32_t noise = 0x12345678u;
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        float v = 0.0f;
        const double t = double(i) / kRate;
        if (row.wave == Wave::Noise) {
            noise = noise * 1664525u + 1013904223u;
            v = float(noise >> 8) / float(1u << 24) * 2.0f - 1.0f;
        } else {
            const double hertz = row.wave == Wave::Sweep ? row.hertz * std::pow(2.0, t / row.seconds) : row.hertz;
            phase += 2.0 * 3.14159265358979 * hertz / kRate;
            v = float(std::sin(phase));
        }
        pcm[i] = static_cast<int16_t>(std::lround(v * row.level * 32767.0f));
    }
    return pcm;
}

bool WriteRow(const std::string& folder, const SampleRow& row)
{
    const std::string path = folder + "/" + row.name;
    const std::vector<int16_t> pcm = Render(row);
    if (row.storage == Storage::Vorbis) {
        const std::vector<uint8_t> bytes = vorbiswriter::EncodeVorbis(pcm, 1, kRate);
        return !bytes.empty() && os::WriteFileWhole(path, bytes.data(), bytes.size());
    }
    if (row.storage == Storage::ImaAdpcm) {
        const audio::EncodedSound sound = audio::EncodeImaAdpcm(pcm, 1, kRate);
        return audio::WriteWaveFile(path, sound.format, sound.extra, sound.data.data(), sound.data.size());
    }
    return audio::WriteWaveFile(path, audio::PcmFormat(1, kRate), {}, pcm.data(), pcm.size() * 2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_samples <game-data folder>\n");
        return 2;
    }
    for (const SampleRow& row : kSampleRows) {
        const std::string name = row.name;
        const auto slash = name.find_last_of('/');
        if (slash != std::string::npos)
            os::CreateFolders(std::string(argv[1]) + "/" + name.substr(0, slash));
        if (!WriteRow(argv[1], row)) {
            std::fprintf(stderr, "sound_samples: cannot write %s\n", row.name);
            return 1;
        }
    }
    return 0;
}
