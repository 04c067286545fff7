#include "water/WaterObject.h"

namespace waterobject {
CWaterObject* g_pCurrentWater = nullptr;
} // namespace waterobject

CWaterObject::~CWaterObject()
{
    if (waterobject::g_pCurrentWater == this)
        waterobject::g_pCurrentWater = nullptr;
}

CWaterObject* CWaterObject::GetCurrent() noexcept
{
    return waterobject::g_pCurrentWater;
}

void CWaterObject::SetCurrent(CWaterObject* pWater) noexcept
{
    waterobject::g_pCurrentWater = pWater;
}

uint32_t CWaterObject::GetCurrentMode() noexcept
{
    return waterobject::g_pCurrentWater ? waterobject::g_pCurrentWater->m_dwWaterMode : kDefaultWaterMode;
}
