/*
 * Keeps a shared preset list and loads it on first use. Instance() creates the manager and reads
 * the file while m_bLoaded is false, so Clear() leads to a fresh read at the next call.
 * FindPreset() returns a pointer into the list, good until the list is cleared or the manager
 * freed.
 */
#include "water/WaterTrackPresetManager.h"

#include "core/XmlDocument.h"
#include "edax/RecordField.h"

#include <memory>

namespace presetmanager {
std::unique_ptr<CWaterTrackPresetManager> g_pPresetManager;
} // namespace presetmanager

CWaterTrackPresetManager& CWaterTrackPresetManager::Instance()
{
    if (!presetmanager::g_pPresetManager)
        presetmanager::g_pPresetManager = std::make_unique<CWaterTrackPresetManager>();
    CWaterTrackPresetManager& manager = *presetmanager::g_pPresetManager;
    if (!manager.m_bLoaded) {
        // Set before the read, so a call to Instance() made during loading does not read the file
        // again.
        manager.m_bLoaded = true;
        XmlDocument doc(kFileName, false);
        manager.LoadXml(doc);
    }
    return manager;
}

bool CWaterTrackPresetManager::HasInstance() noexcept
{
    return presetmanager::g_pPresetManager != nullptr;
}

void CWaterTrackPresetManager::DestroyInstance()
{
    presetmanager::g_pPresetManager.reset();
}

void CWaterTrackPresetManager::Clear()
{
    m_lstPresets.Clear();
    m_bLoaded = false;
}

const WATER_TRACK* CWaterTrackPresetManager::FindPreset(const StringA& sName) const
{
    for (const WATER_TRACK& track : m_lstPresets)
        if (track.sWaterTrackName == sName)
            return &track;
    return nullptr;
}

void CWaterTrackPresetManager::Transfer(EdaxArchive& ar)
{
    RecordField(ar, m_lstPresets, "track_preset");
}
