/*
 * Answers quality queries from the graphics API's start-up settings, falling back to an atomic
 * value; Set writes only that fallback, so its value stays hidden while settings exist.
 */
#include "water/WaterQuality.h"

#include "config/StartupSettings.h"
#include "render/CAPID3D.h"

#include <atomic>

namespace waterquality {
std::atomic<uint32_t> g_dwQuality{StartupSettings::QualityMedium};
} // namespace waterquality

uint32_t WaterQuality::Get() noexcept
{
    if (g_pAPI3D && g_pAPI3D->m_pStartupSettings)
        return g_pAPI3D->m_pStartupSettings->water_quality;
    return waterquality::g_dwQuality.load(std::memory_order_relaxed);
}

void WaterQuality::Set(uint32_t dwQuality) noexcept
{
    waterquality::g_dwQuality.store(dwQuality, std::memory_order_relaxed);
}
