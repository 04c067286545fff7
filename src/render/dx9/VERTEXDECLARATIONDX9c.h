#pragma once
// The declaration of the Direct3D 9 back end: after every successful load
// its element list becomes a device vertex declaration.

#include "platform/gpu/VertexDeclaration.h"
#include "render/VERTEXDECLARATION.h"

#include <memory>

class VERTEXDECLARATIONDX9c : public VERTEXDECLARATION {
public:
    bool LoadCache(API3DEffect* pEffect, const StringA& sCachePath) override;
    bool LoadFromSource(API3DEffect* pEffect, const StringA& sSourcePath, const StringA& sCachePath) override;

    // Null until a load succeeded.
    const gpu::VertexDeclaration* GetDeviceDeclaration() const { return m_pDeviceDecl.get(); }

private:
    bool CreateDeviceDeclaration();

    std::unique_ptr<gpu::VertexDeclaration> m_pDeviceDecl;
};
