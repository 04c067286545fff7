/*
 * Enters default-pool resources in the back end's list for as long as they live, and finds the
 * device that derived classes create their objects on.
 */
#include "render/dx9/API3DResource_dx9c.h"

#include "platform/gpu/Texture.h"
#include "render/CAPID3D.h"
#include "render/dx9/ResourceConversions_dx9c.h"

API3DResource_dx9c::API3DResource_dx9c(uint32_t dwAccessClass) : m_dwAccessClass(dwAccessClass)
{
    if (g_pAPI3D && dx9c::DescribeAccessClass(dwAccessClass).pool == gpu::POOL_DEFAULT) {
        g_pAPI3D->AddDeviceResource(this);
        m_bRegistered = true;
    }
}

API3DResource_dx9c::~API3DResource_dx9c()
{
    // The flag limits removal to what the constructor added, and the back end may be gone by now.
    if (m_bRegistered && g_pAPI3D)
        g_pAPI3D->RemoveDeviceResource(this);
}

void API3DResource_dx9c::SetPriority(uint32_t dwPriority)
{
    // The result is ignored, so the priority is stored even when creation fails.
    EnsureCreated();
    m_dwPriority = dwPriority;
}

gpu::Device* API3DResource_dx9c::Device()
{
    if (!g_pAPI3D)
        return nullptr;
    // The Direct3D 10 back end draws over the same device layer.
    void* pDevice = g_pAPI3D->GetD3D9Device();
    return static_cast<gpu::Device*>(pDevice ? pDevice : g_pAPI3D->GetD3D10Device());
}
