#pragma once
// The providers of the graphics API: point and spot lights, holes, skinning
// matrices, the world matrix and its inverse, and the back-buffer copy. They
// are process-wide objects made by static initialisation.

#include "core/FrameSignal.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/API3DSemantic.h"

#include <sigc++/sigc++.h>

class API3DBaseTexture;

class API3DSemanticPointLights : public API3DSemantic {
public:
    API3DSemanticPointLights();
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t, uint32_t limit) override;
};

class API3DSemanticSpotLights : public API3DSemantic {
public:
    API3DSemanticSpotLights();
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t, uint32_t limit) override;

    // The environment's scattering colour; zero until the environment registers.
    using ScatteringSource = float4 (*)();
    static void SetScatteringSource(ScatteringSource pfn);
};

class API3DSemanticHoles : public API3DSemantic {
public:
    API3DSemanticHoles();
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t, uint32_t) override;
};

class API3DSemanticSkinTransforms : public API3DSemantic {
public:
    API3DSemanticSkinTransforms();
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t, uint32_t limit) override;
};

template <class T>
class API3DSemanticTransform : public API3DSemantic {
public:
    using Source = const T& (*)();
    API3DSemanticTransform(const char* pszName, Source pfnSource) : m_pfnSource(pfnSource) { m_sName = pszName; }
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t, uint32_t) override;

private:
    Source m_pfnSource;
};

class API3DSemanticBackBufTexture : public API3DSemantic {
public:
    API3DSemanticBackBufTexture();
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t, uint32_t) override;

    // The current camera's back-buffer copy; none until the cameras register.
    using TextureSource = API3DBaseTexture* (*)();
    static void SetTextureSource(TextureSource pfn);
    // The graphics API's begin-frame signal (null when there is no API),
    // connected on the first bind after it was set.
    static void SetBeginFrameSignal(FrameSignal<void()>* pSignal);
    static FrameSignal<void()>* GetBeginFrameSignal();

    bool m_bDirty = true;
    bool m_bConnected = false;
    sigc::connection m_BeginFrame;

private:
    // Connects to the current signal unless already connected to it.
    void ConnectBeginFrame();

    FrameSignal<void()>* m_pConnectedSignal = nullptr;
};

// The world matrix that "mxWorld" and "mxInvWorld" upload.
void SetWorldTransform(const float4x3& matrix);
const float4x3& GetWorldTransform();
const float4x3& GetInverseWorldTransform();
void ResetWorldTransform();
bool IsInverseWorldTransformValid();

// Names the providers' object file so that static linking keeps them.
void EnsureShaderConstantProviders();
