#pragma once
#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/RenderTargetSet.h"
#include "view/CameraShadowMap.h"
#include "world/ShadowPassRecord.h"

#include <cstdint>

class CAbstract3DObject;
class CCamera;
class ICamera;

// An object that throws a sun shadow over the view (an island, an iceberg),
// registered for one frame with its box in the camera's view space, z values
// negated: min x, min y, -(min z) (its far depth), max x, max y, -(max z)
// (its near depth). The object is not owned.
struct LargeShadowCaster {
    CAbstract3DObject* pObject = nullptr;
    float afBox[6] = {};
};

// The smallest rectangle around a point set found among 37 turns of 0 to 90
// degrees: half extents and centre in the turned axes, and the turn as the
// 2x2 rows (cos a, sin a), (-sin a, cos a).
struct MinAreaRectangle {
    float2 vcHalfExtents;
    float2 vcCentre;
    float afRotation[4] = {1.0f, 0.0f, 0.0f, 1.0f};
};

// Uses the x and y of each point; ties keep the smaller turn.
MinAreaRectangle FindMinAreaRectangle(const float3* pPoints, uint32_t nCount);
// The box of the points; the empty box for none.
AABB ComputeArrayBounds(const ARRAY<float3>& aPoints);
// How far behind the focus the perspective fit puts its projection centre:
// from the focus depths, the shadow range, the sine of the angle between
// light and view, and the fit's factor (larger spreads texels more evenly).
float PerspectiveFitDistance(float fFocusNear, float fFocusFar, float fNear, float fFar, float fSinGamma,
                             float fLispFactor);

// A camera's sun shadow: each frame it fits a light projection around the
// large casters in view, renders them from the sun into a square 32-bit
// float texture and publishes the transform through which receivers look
// the texture up. It is also the shadow-pass record the casters report to
// while they render. The shadow frame is the camera's (origin-relative)
// view space with its z axis negated, so that depth grows away from the eye.
// Main thread only, inside the camera's render step.
class CShadowMap : public CameraShadowMap, public ShadowPassRecord {
public:
    static constexpr uint32_t kFormatR32F = 114;
    // Fit modes: what a Direct3D 10 device asks for, and the default.
    static constexpr uint32_t kOrthographicFit = 0;
    static constexpr uint32_t kPerspectiveFit = 1;

    // Makes cameras create shadow maps of this kind.
    static void Register();

    explicit CShadowMap(CCamera& camera);
    ~CShadowMap() override;
    CShadowMap(const CShadowMap&) = delete;
    CShadowMap& operator=(const CShadowMap&) = delete;

    // The camera's seam.
    bool CreateBuffers(uint32_t nSize) override;
    void SetMode(uint32_t dwMode) override { m_dwMode = dwMode; }
    void RenderShadowPass(CCamera& camera) override { Update(camera); }
    void ResetCasters() override { ShadowPassRecord::ResetCasters(); }
    float4x4 GetShadowMapTransform() const override { return m_mxShadowMapTransform; }
    API3DBaseTexture* GetCurrentTexture() const override;
    float GetFadeStart() const override { return m_fFadeStart; }
    float GetFadeEnd() const override { return m_fFadeEnd; }
    ShadowPassRecord* GetPassRecord() override { return this; }

    // Registers a caster for this frame (during the camera's collection).
    void AddLargeCaster(CAbstract3DObject* pObject, const float (&afBox)[6]);
    // What a large caster does while the camera collects: when the camera
    // has a shadow map and the box (in the object's own space) is in view,
    // the object is registered with its box in the camera's view. False
    // when nothing was registered.
    static bool OfferLargeCaster(ICamera& camera, CAbstract3DObject& object, const AABB& box);
    // The frame's shadow pass: casters, projection, texture.
    void Update(CCamera& camera);

    // Steps of the pass.
    void ProcessLargeCasters(CCamera& camera);
    void AddLargeCasterPoints(const float3x3& mxRotation);
    void BuildProjection();
    void Generate(CCamera& camera);
    void FitOrthographic();
    void FitPerspective();
    bool UsesOrthographicFit() const;

    // Fields; the caster list, boxes, bounds and corners are the record's.
    ARRAY<float3> m_aFocusPoints;
    float4x4 m_mxLightViewProj = float4x4::Identity();
    float4x4 m_mxShadowMapTransform = float4x4::Identity();
    float4x4 m_mxGenerationTransform = float4x4::Identity();
    RenderTargetSet m_ShadowTarget;
    RenderTargetSet m_SavedTarget;
    CCamera* m_pCamera;
    float4x3 m_mxCameraView = float4x3::Identity();
    uint32_t m_nSize = 0;
    float m_fFocusNear = 1e37f;
    float m_fFocusFar = 100.0f;
    float m_fLispFactor = 2.0f;
    float m_fFar = 100.0f;
    float m_fNear = 1.0f;
    bool m_bFitRectangle = true;
    float3 m_vcLightDir{0.0f, -1.0f, 0.0f};
    float m_fFadeStart = 0.05f;
    float m_fFadeEnd = 96.0f;
    ARRAY<LargeShadowCaster> m_aLargeCasters;
    uint32_t m_dwMode = kPerspectiveFit;

private:
    // Hands the light's values to the casters and the caster sweep.
    void PublishPass();
    // No shadow this frame: receivers draw with their default technique.
    void DropShadowThisFrame() { m_aCasterBoxes.SetSize(0); }

    // The focus points in the fit's own space, kept between frames.
    ARRAY<float3> m_aFitPoints;
};
