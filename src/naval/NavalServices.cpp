#include "naval/NavalServices.h"

namespace navalservices {
INavalServices g_defaultServices;
INavalServices* g_pServices = nullptr;
} // namespace navalservices

void NavalServices::Register(INavalServices* pServices) noexcept
{
    navalservices::g_pServices = pServices;
}

INavalServices& NavalServices::Get() noexcept
{
    return navalservices::g_pServices ? *navalservices::g_pServices : navalservices::g_defaultServices;
}
