// Loads arbitrary text as the ammunition-type file, then looks types up,
// preloads and plays their impact sounds of every kind and unloads; ASan and
// UBSan catch what goes wrong.
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "weapons/CAmmoTypeManager.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Impact sounds go nowhere.
struct SilentAmmoSounds : AmmoSoundOutput {
    void PlayEffect(int, const StringA&, const SoundPlayParams&, uint32_t) override {}
    void Preload(const StringA&) override {}
    bool IsCameraUnderWater() const override { return bUnder; }
    bool bUnder = false;
};

// A program folder of its own in the process's temporary folder; the file
// is written whole for every input.
std::filesystem::path AmmoFuzzFile()
{
    static const FuzzUserFolder s_folder("ammo");
    static const std::filesystem::path s_file = [] {
        const std::filesystem::path& dir = s_folder.Path();
        ProgramFolder = (dir.string() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        const std::filesystem::path file = dir / "prog" / "gamedata" / "WEAPONS" / "_AMMO_TYPES" / "AmmoTypeManager.xml";
        std::filesystem::create_directories(file.parent_path());
        return file;
    }();
    return s_file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    static SilentAmmoSounds s_sounds;
    AmmoSoundOutput::Set(&s_sounds);
    {
        std::ofstream out(AmmoFuzzFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    pManager->Load();
    pManager->PreloadSounds();
    for (const CAmmoTypeManager::AMMO_TTX& ammo : pManager->GetAmmoList()) {
        const CAmmoTypeManager::AMMO_TTX& found = pManager->GetAmmoType(ammo.name);
        s_sounds.bUnder = !s_sounds.bUnder;
        for (int nKind = -1; nKind <= 5; ++nKind)
            pManager->PlayClashSound(nKind, found, {});
        (void)pManager->GetAmmoMesh(ammo.name);
    }
    (void)pManager->GetAmmoType("Elco_Torpedo");
    CAmmoTypeManager::Unload();
    AmmoSoundOutput::Set(nullptr);
    return 0;
}
