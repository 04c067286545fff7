#pragma once
#include "core/List.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "naval/CNavalCockpitDevice.h"
#include "world/CAbstract3DObject.h"
#include "world/ObjectPtr.h"

#include <map>
#include <vector>

class API3DBaseTexture;
class API3DIndexBuffer;
class API3DMaterial;
class API3DVertexBuffer;
class RenderList;

// A radar screen of a device: one textured mark per world object (the own
// vessel, other vessels, land), each placed by its range and bearing from
// the own vessel and drawn with the mark's "technique" material.
class CNavalCockpit::CDevice::CRadar : public CControl {
public:
    static const char TYPEID[];
    class CRadarObject;

    // What one kind of mark looks like.
    class RADARRENDERDATA : public EdaxStruct {
    public:
        StringA type;
        StringA texture;
        StringA technique;
        float2 scale{0.0f, 0.0f};
        float2 pivot{0.0f, 0.0f};
        RefPtr<API3DBaseTexture> m_pTexture;
        RefPtr<API3DMaterial> m_pMaterial;

        void Transfer(EdaxArchive& ar) override;
        // The fields, then the texture and the material by name.
        void LoadXml(XmlDocument& doc) override;
    };

    // One mark as the shader gets it.
    struct Mark {
        float2 position{0.0f, 0.0f};
        float fObjectRadius = 0.0f;
        float fDistance = 0.0f;
        float fAngle = 0.0f;
    };

    explicit CRadar(CDevice* pDevice);
    ~CRadar() override;

    void Transfer(EdaxArchive& ar) override;
    // The marks by the descriptions' types, one more for the own vessel.
    void LoadXml(XmlDocument& doc) override;
    void Update() override {}
    TypeId GetTypeId() const override { return TYPEID; }

    // The nearest rotation to the 3 x 3 part (its translation kept); works
    // on a copy.
    static float4x3 Orthonormal(const float4x3& m);
    // The mark of an object at a point with a rotation and a radius, seen
    // from the own vessel's world matrix; false beyond the range plus the
    // object's radius.
    static bool MarkOf(const float4x3& mxOwn, const float3& vcObject, const float3x3& mObjectRotation,
                       float fObjectRadius, float fRange, Mark& out);
    // The own vessel's mark, turning with the game time.
    static Mark OwnMark(float fGameTime, float fPeriod);

    // While its cockpit holds the focus: one draw per mark and object.
    void SubmitMarks(RenderList& list, CAbstract3DObject* pRoot);

    // The marks still alive, in creation order.
    std::vector<CRadarObject*> GetRadarObjects() const;
    CRadarObject* GetMarkFor(const char* pszTypeId) const;
    float GetDistance() const noexcept { return m_fRadarDistance; }
    float GetPeriod() const noexcept { return m_fRadarPeriod; }
    float GetDisplayRadius() const noexcept { return m_fRadarDisplayRadius; }
    const StringA& GetLocator() const noexcept { return m_sRadarLocator; }
    // The screen centre's world frame, its rotation made orthonormal; the
    // identity without the node.
    float4x3 ScreenFrame() const;

private:
    void DeleteRadarObjects();
    void CreateBuffers();

    // Hung under the device's mesh, which may end them first.
    std::vector<ObjectPtr> m_radarObjects;
    StringA m_sAttenuationTexture;
    StringA m_sTailTexture;
    StringA m_sRadarLocator;
    float m_fRadarDistance = 0.0f;
    float m_fRadarPeriod = 0.0f;
    float m_fRadarDisplayRadius = 0.0f;
    LIST<RADARRENDERDATA> m_renderData;
    std::map<const char*, ObjectPtr> m_marksByType;
    RefPtr<API3DBaseTexture> m_pAttenuationTexture;
    RefPtr<API3DBaseTexture> m_pTailTexture;
    RefPtr<API3DVertexBuffer> m_pQuadVertices;
    RefPtr<API3DIndexBuffer> m_pQuadIndices;
};

// The marks of one object type on a radar screen.
class CNavalCockpit::CDevice::CRadar::CRadarObject : public CAbstract3DObject {
public:
    // What a mark is drawn for this frame.
    struct Target {
        float3 vcPosition;
        float3x3 mRotation;
        float fRadius = 0.0f;
    };

    CRadarObject(const RADARRENDERDATA& look, const char* pszTypeId, CRadar* pRadar);

    void ApplyLights(const LightList& lights) override { (void)lights; }
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override
    {
        (void)camera;
        (void)nVisibility;
        (void)nLod;
        return 0;
    }
    // One mark: dwWord is the index of this frame's target.
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    const char* GetMarkedType() const noexcept { return m_pszMarkedType; }
    const float2& GetScale() const noexcept { return m_scale; }
    const RefPtr<API3DBaseTexture>& GetTexture() const noexcept { return m_pTexture; }
    const RefPtr<API3DMaterial>& GetMaterial() const noexcept { return m_pMaterial; }
    std::vector<Target>& Targets() noexcept { return m_targets; }
    // Counted each time a mark is drawn (tests read it).
    uint32_t GetDrawnCount() const noexcept { return m_dwDrawn; }

private:
    CRadar* m_pRadar;
    RefPtr<API3DBaseTexture> m_pTexture;
    RefPtr<API3DMaterial> m_pMaterial;
    float2 m_scale;
    float2 m_pivot;
    const char* m_pszMarkedType;
    std::vector<Target> m_targets;
    uint32_t m_dwDrawn = 0;
};
