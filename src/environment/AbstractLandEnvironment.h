#pragma once
// The small, numerous things that cover the ground only near the camera:
// trees, grass and stones. Each is a scene object of its own kind with a
// description from the environment file and buffers built once at its
// initialisation; its owner initialises it, tells it when the camera eye
// moved and queues it for each camera.

#include "world/CAbstract3DObject.h"
#include "world/RenderList.h"

#include "core/AABB.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class API3DIndexBuffer;
class API3DMaterial;
class API3DVertexBuffer;
class CLandObject;
class XMesh;

// The kind flag of a land environment's name: "Grass" 8, "Stones" 16,
// "Trees" 4 (exact case); any other name 0xffff.
uint32_t LandEnvironmentKindFromName(const StringA& sName);

class CAbstractLandEnvironment : public CAbstract3DObject {
public:
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/LandEnvironment";
    enum Medium : uint32_t { LandBit = 1, FloorBit = 2 };
    static constexpr uint32_t kStaticBuffer = 0x10200000;
    static constexpr uint32_t kIndex32 = 102;
    static constexpr uint32_t kTriangleList = 4;

    CAbstractLandEnvironment(const StringA& sName, const char* pszTechnique);
    ~CAbstractLandEnvironment() override;

    void Transfer(EdaxArchive& ar) override;
    // Nothing is rebuilt until the next initialisation.
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    StringA GetEditorCaption() const override { return m_sEnvironmentName; }

    // Frees, takes the material and marks the environment initialised.
    virtual void Init();
    // The camera eye moved: what is to be drawn is recomputed.
    virtual void OnCameraMoved(const float3& vcEye, ICamera& camera) = 0;
    virtual void FreeResources();

    uint32_t GetKind() const noexcept { return m_dwKind; }
    bool IsInitialized() const noexcept { return m_bInitialized; }
    const StringA& GetEnvironmentName() const noexcept { return m_sEnvironmentName; }
    uint32_t GetTriangleCount() const noexcept { return m_nTriangles; }
    uint32_t GetVertexCount() const noexcept { return m_nVertices; }
    // The land it stands on: the one given, else the current environment's.
    CLandObject* GetLand() const;
    void SetLand(CLandObject* pLand) noexcept { m_pLand = pLand; }

    // ---- the description ----
    uint32_t m_dwVisibilityMask = 0;
    StringA m_sTechnique;
    StringA m_sMeshName{"itemmeshes/tree1.vq"};
    // z is the reach D.
    float3 m_vcDistance{-1.0f, -1.0f, 0.0f};
    float3 m_vcScale{1.0f, 1.0f, 1.0f};

protected:
    // The mesh file read with its folder searched; null when it cannot be.
    std::unique_ptr<XMesh> LoadMesh() const;
    // The texture named first by a subset, with the mesh's folder searched.
    void LoadTexture(const StringA& sTextureName);
    float GetReach() const noexcept { return m_vcDistance.z; }

    StringA m_sEnvironmentName;
    uint32_t m_dwKind = 0xffff;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    RefPtr<API3DMaterial> m_pMaterial;
    RefPtr<API3DBaseTexture> m_pTexture;
    TextureRefArray m_aTextures;
    uint32_t m_nTriangles = 0;
    uint32_t m_nVertices = 0;
    bool m_bInitialized = false;
    CLandObject* m_pLand = nullptr;
};
