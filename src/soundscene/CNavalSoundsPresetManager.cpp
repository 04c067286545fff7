/*
 * Keeps one program-wide set of vessel sound presets and two reverb environments, filled from an
 * XML file at the first Load. The manager's Transfer names the top-level records and
 * NAVAL_SOUNDS::Transfer those of a single preset. FindPreset answers with a pointer into the
 * manager's own list, so it must not be used after DestroyInstance.
 */
#include "soundscene/CNavalSoundsPresetManager.h"

#include "core/XmlDocument.h"
#include "edax/RecordField.h"

#include <memory>

namespace {
std::unique_ptr<CNavalSoundsPresetManager> g_pNavalSoundsPresets;
} // namespace

NAVAL_SOUNDS::NAVAL_SOUNDS()
    : explode_sound(std::make_unique<C3DSoundRnd>()), explosion_burning_sound(std::make_unique<C3DSoundRnd>())
{
}

void NAVAL_SOUNDS::Transfer(EdaxArchive& ar)
{
    RecordField(ar, preset_name, "preset_name");
    // A preset that has been moved from holds null here, hence the test before the dereference.
    if (explode_sound)
        RecordField(ar, static_cast<EdaxStruct&>(*explode_sound), "explode_sound");
    if (explosion_burning_sound)
        RecordField(ar, static_cast<EdaxStruct&>(*explosion_burning_sound), "explosion_burning_sound");
}

CNavalSoundsPresetManager& CNavalSoundsPresetManager::Load()
{
    if (!g_pNavalSoundsPresets)
        g_pNavalSoundsPresets = std::make_unique<CNavalSoundsPresetManager>();
    CNavalSoundsPresetManager& manager = *g_pNavalSoundsPresets;
    if (!manager.m_bLoaded) {
        // Set before the read, so a failed read counts as loaded too; only a new manager after
        // DestroyInstance reads again.
        manager.m_bLoaded = true;
        XmlDocument doc(kFileName, false);
        manager.LoadXml(doc);
    }
    return manager;
}

bool CNavalSoundsPresetManager::HasInstance() noexcept { return g_pNavalSoundsPresets != nullptr; }

void CNavalSoundsPresetManager::DestroyInstance() { g_pNavalSoundsPresets.reset(); }

const NAVAL_SOUNDS* CNavalSoundsPresetManager::FindPreset(const StringA& sName) const
{
    for (const NAVAL_SOUNDS& preset : sound_preset)
        if (preset.preset_name.GetLength() == sName.GetLength() && preset.preset_name == sName)
            return &preset;
    return nullptr;
}

void CNavalSoundsPresetManager::Transfer(EdaxArchive& ar)
{
    RecordField(ar, sound_preset, "sound_preset");
    RecordField(ar, EAX_Air, "EAX_Air");
    RecordField(ar, EAX_Water, "EAX_Water");
}
