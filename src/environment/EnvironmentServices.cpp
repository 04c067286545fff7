/*
 * Holds the one process-wide pointer through which the environment reaches its services; it starts
 * at a built-in default object and Set can replace it.
 */
#include "environment/EnvironmentServices.h"

namespace environmentservices {

EnvironmentServices g_defaultServices;
EnvironmentServices* g_pServices = &g_defaultServices;

} // namespace environmentservices

EnvironmentServices& EnvironmentServices::Get() noexcept
{
    return *environmentservices::g_pServices;
}

void EnvironmentServices::Set(EnvironmentServices* pServices) noexcept
{
    environmentservices::g_pServices = pServices ? pServices : &environmentservices::g_defaultServices;
}
