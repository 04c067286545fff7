/*
 * Holds the process-wide settings vessels read: the registered services, the quality levels and
 * the cabin item table.
 */
#include "naval/NavalServices.h"

#include "world/ItemFactoryTable.h"

namespace navalservices {
INavalServices g_defaultServices;
INavalServices* g_pServices = nullptr;
} // namespace navalservices

void NavalServices::Register(INavalServices* pServices) noexcept
{
    // Only the pointer is kept, so the object must outlive its registration; null brings back the
    // default.
    navalservices::g_pServices = pServices;
}

INavalServices& NavalServices::Get() noexcept
{
    return navalservices::g_pServices ? *navalservices::g_pServices : navalservices::g_defaultServices;
}

namespace navalquality {
uint32_t g_dwImage = 2;
uint32_t g_dwWater = 2;
} // namespace navalquality

void NavalQuality::Set(uint32_t dwImage, uint32_t dwWater) noexcept
{
    navalquality::g_dwImage = dwImage;
    navalquality::g_dwWater = dwWater;
}

uint32_t NavalQuality::Image() noexcept
{
    return navalquality::g_dwImage;
}

uint32_t NavalQuality::Water() noexcept
{
    return navalquality::g_dwWater;
}

ItemFactoryTable& NavalCabinItems()
{
    // Built on first use, so registration works whatever the order of static initialisation.
    static ItemFactoryTable s_items;
    return s_items;
}
