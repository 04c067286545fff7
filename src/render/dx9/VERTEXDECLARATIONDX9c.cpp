/*
 * Extends both load paths of the base class so that a successful load also builds the device
 * declaration from the loaded elements. After a failed load the previous device declaration stays.
 */
#include "render/dx9/VERTEXDECLARATIONDX9c.h"

#include <vector>

bool VERTEXDECLARATIONDX9c::LoadCache(API3DEffect* pEffect, const StringA& sCachePath)
{
    return VERTEXDECLARATION::LoadCache(pEffect, sCachePath) && CreateDeviceDeclaration();
}

bool VERTEXDECLARATIONDX9c::LoadFromSource(API3DEffect* pEffect, const StringA& sSourcePath,
                                           const StringA& sCachePath)
{
    return VERTEXDECLARATION::LoadFromSource(pEffect, sSourcePath, sCachePath) && CreateDeviceDeclaration();
}

bool VERTEXDECLARATIONDX9c::CreateDeviceDeclaration()
{
    std::vector<gpu::VertexElement> elements;
    elements.reserve(m_nElements);
    for (uint32_t i = 0; i < m_nElements; ++i) {
        const VertexElement& e = m_Elements[i];
        elements.push_back({e.Stream, e.Offset, e.Type, e.Method, e.Usage, e.UsageIndex});
    }
    // Replacing the declaration destroys the old one, so pointers from GetDeviceDeclaration do not
    // survive a reload.
    m_pDeviceDecl = std::make_unique<gpu::VertexDeclaration>(std::move(elements));
    return true;
}
