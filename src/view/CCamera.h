#pragma once
#include "config/ExplosionSignal.h"
#include "config/GameSettings.h"
#include "config/ICamera.h"
#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RunningAverage.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/RenderTargetSet.h"
#include "view/CCameraPolicy.h"
#include "view/FrustumPlane.h"
#include "view/ShakeOscillator.h"
#include "render/API3DFontTypes.h"
#include "world/ObjectPtr.h"
#include "world/RenderList.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <memory>
#include <string_view>

class CAbstract3DObject;
class CCameraDynamicObject;
class CameraPostEffects;
class CameraShadowMap;
class ISceneRoot;
class ISightWeapon;
struct PolicyTracker;
struct DynamicMeshChunk;

// The view through which a scene is drawn: eye, target and up, a perspective
// projection, the matrices and frustum planes derived from them, and the
// visibility and screen-size tests that culling and detail selection ask.
// The matrices exist twice: in world coordinates and relative to the
// rendering origin (the world-origin offset), which drawing uses so that
// coordinates near the viewer stay small. Right-handed view (the camera looks
// along -z of its frame), row vectors, view depth -near maps to 0 and -far
// to 1. Main thread only.
class CCamera : public ICamera {
public:
    using TypeId = const char*;
    static const char TYPEID_CAMERA[];

    // The origin that switches the origin-relative set off.
    static constexpr float3 kUnsetOrigin{0.0f, -1e13f, 0.0f};
    static constexpr float kDefaultFov = 0.6283185f;
    static constexpr float kDefaultNear = 0.25f;
    static constexpr float kDefaultFar = 16384.0f;
    static constexpr uint32_t kNearHistorySize = 5;
    static constexpr uint32_t kVelocityWindow = 5;

    // Plane order of both frustum sets.
    enum Plane { PlaneLeft, PlaneRight, PlaneTop, PlaneBottom, PlaneNear, PlaneFar, PlaneCount };

    // The shake reads its parameters from the record given (the client's game
    // settings); without one it uses a record of defaults.
    explicit CCamera(uint32_t dwId, const GameSettings::ShakeConfig* pShakeConfig = nullptr);
    ~CCamera() override;
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // View and projection: each recomputes the dependent matrices and planes.
    virtual void SetProjection(float fFov, float fAspect, float fNear, float fFar);
    // A non-finite eye, target or up is refused (logged) and the view kept.
    virtual void SetLookAt(const float3& vcEye, const float3& vcTarget, const float3& vcUp);
    void SetOrigin(const float3& vcOrigin) override;
    // Moves the eye, keeps the direction; the top policy continues from it.
    virtual void setEye(const float3& vcEye);
    // Looks along the vector as given (not normalised).
    virtual void SetDirection(const float3& vcDirection);
    void BuildFrustum(bool bRelative);

    bool Update() override;

    // Visibility: -1 entirely outside, 0 visible (intersecting or not decided
    // further), 1 entirely inside. The relative tests and the segment test
    // take origin-relative input, the others world coordinates.
    virtual bool IsSegmentVisible(const float3& vcStart, float fRadius, const float3& vcDirection,
                                  float fLength) const;
    virtual int32_t IsBoxVisibleRelative(const AABB& box, const float4x3& mxTransform) const;
    int32_t IsSphereVisibleRelative(const float3& vcCentre, float fRadius) const override;
    virtual int32_t IsSphereVisible(const float3& vcCentre, float fRadius) const;
    // Fewer than three points answer 0; otherwise the first three are tested.
    virtual int32_t IsPolygonVisible(const ARRAY<float3>& aPoints) const;
    virtual int32_t IsTriangleVisible(const float3& a, const float3& b, const float3& c) const;
    virtual int32_t IsAABBVisible(const AABB& box) const;
    virtual int32_t IsBoxVisible(const AABB& box, const float4x3& mxTransform) const;

    // Screen-size measure of an object of that size at an origin-relative
    // point; the largest float while detail selection is off.
    float GetProjectedSize(const float3& vcPoint, float fSize) const override;

    // The policies turn to look horizontally, and so does this camera.
    void ResetPolicyDirections();
    // The followed object of the first free lock-on policy from the bottom.
    ObjectPtr GetLockOnTarget() const;
    // Runs the policy stack: blends the policies, zooms, follows the ground
    // and avoids collisions (with a tracker), shakes, places the view and
    // picks the near plane. True when entries left the stack (the view jumped).
    bool UpdatePolicies();
    // The stack takes the policy (owning it unless an entry keeps it); it
    // fades in over fBlendTime seconds from the next update on.
    void PushPolicy(CCameraPolicy* pPolicy, float fBlendTime);
    // Destroys every stacked policy, kept ones too.
    void ClearPolicies();
    CCameraPolicy* GetTopPolicy() const;
    CCameraPolicy* FindFreeLockOnPolicy() const;
    // The policy survives its removal from the stack; its owner holds it.
    void KeepPolicy(CCameraPolicy* pPolicy);
    void SuspendPolicyInput();
    void ResumePolicyInput();
    // Ground following and collision avoidance on or off.
    void TogglePolicyTracker();
    bool HasPolicyTracker() const { return m_pPolicyTracker != nullptr; }
    // Zoom requests; with a sight weapon they depend on its state and on pause.
    void ZoomIn();
    void ZoomOut();
    // Orbits the object: offset (normalised) gives the direction, a blend of
    // 0 or more replaces the default. Non-finite input is refused (logged).
    void SetFreeLockOnPolicy(CAbstract3DObject* pTarget, const float3& vcOffset, float fBlendTime);

    // The view as scripts read it.
    const float3& GetEye() const { return m_vcEye; }
    const float3& GetTarget() const { return m_vcTarget; }
    const float3& GetUp() const { return m_vcUp; }
    const float& GetFov() const { return m_fFov; }

    // Camera shake.
    void EnableShake();
    void OnExplosionShake(const ExplosionEvent& explosion);
    bool GetShakeOffset(float3& vcOffset);
    void FakeShake(float fStrength);
    void SetShakeMaxDist(float fDistance) { m_fShakeMaxDist = std::fabs(fDistance); }
    // The script's "enableShake": the stored shake stays, only its offset is off.
    void SetShakeEnabled(bool bEnabled) { m_bShakeEnabled = bEnabled; }
    bool IsActive() const override { return m_bEnabled; }
    void SetEnabled(bool bEnabled) override { m_bEnabled = bEnabled; }
    void EnableLODs(bool bEnabled) { m_bLodEnabled = bEnabled; }

    // Weapons are opaque here: only their identity is compared.
    void ForgetSightWeapon(const void* pWeapon);
    void ForgetSecondWeapon(const void* pWeapon);

    // The client's view of a camera.
    int32_t GetType() const override { return int32_t(m_dwId); }
    float GetUpdateOrder() const override { return m_fUpdateOrder; }
    float GetRenderOrder() const override { return m_fRenderOrder; }
    float3 GetEyePosition() const override { return m_vcEye; }
    float3 GetLookVector() const override { return m_vcDirection; }
    float3 GetUpVector() const override { return m_mxWorld.Row(1); }
    float3 GetVelocity() const override { return m_vcVelocity; }
    ISceneRoot* GetSceneRoot() const override;
    // The origin-relative pair; false while the camera has no relative set.
    bool GetViewProjection(float4x4& out) const override;
    bool GetInverseViewProjection(float4x4& out) const override;
    uint32_t GetPassFlags() const override { return m_dwId; }
    bool IsUnderWater() const override { return m_bUnderWater; }
    bool GetProjection(float4x4& out) const override;
    float3 GetTargetPosition() const override { return m_vcTarget; }
    float GetFarDistance() const override { return m_fFar; }
    float GetFieldOfView() const override { return m_fFov; }
    float GetAspect() const override { return m_fAspect; }
    uint32_t GetCameraId() const override { return m_dwId; }
    int32_t IsPolygonVisible(const float3* pPoints) const override;
    bool HasRelativeSet() const { return !IsUnsetOrigin(m_vcOrigin); }
    static bool IsUnsetOrigin(const float3& vcOrigin);

    // The root among them is kept as taken here, so that the camera can
    // still be matched to its root after the root is gone.
    void SetObserved(CAbstract3DObject* pObserved);
    CAbstract3DObject* GetObserved() const { return m_pObserved; }
    // The wheelhouse the player looks out of while a vessel's cabin has the
    // focus; null otherwise, and once that cabin is gone.
    void SetCabin(CAbstract3DObject* pCabin) { m_cabin.Reset(pCabin); }
    CAbstract3DObject* GetCabin() const { return m_cabin.Get(); }
    CCameraDynamicObject* GetDynamicObject() const { return m_pDynamicObject.get(); }
    const GameSettings::ShakeConfig& GetShakeConfig() const { return *m_pShakeConfig; }

    // ---- the camera's frame (CameraFrame.cpp) ----
    using TargetsChangedSignal = sigc::signal<void(CCamera*, const RenderTargetSet&, const RenderTargetSet&)>;
    // The clear colours of the first and second target: black, and -far
    // (not below the most negative half float) for the view-depth target.
    static constexpr float kMostNegativeHalf = -65504.0f;

    // Makes the post-effect queue on the first call, then enables it or not.
    virtual void EnablePostEffects(bool bEnable);
    bool ArePostEffectsEnabled() const;
    // The queue's own targets while it runs an effect, else the camera's.
    const RenderTargetSet& GetSceneTargets() const;
    // Uploads the immediate geometry, sorts the list, sets the constants
    // (around the shadow pass), binds and clears the targets, begins the scene.
    void Render() override;
    virtual void DrawRenderList();
    // Ends the scene, runs the post effects, forgets the frame's list and
    // geometry and keeps this frame's view for the next.
    virtual void EndFrame();
    // The client's turn: the list is drawn after Render only while m_bDrawList.
    bool WantsLateCollect() const override { return m_bDrawList; }
    void CollectRenderList() override { DrawRenderList(); }
    void ResetRenderList() override { EndFrame(); }
    RenderList* GetRenderList() override { return &m_renderList; }
    ShadowPassRecord* GetShadowPass() override;
    // The shadow map's size follows "image_quality" (0: none).
    void EnableShadows(bool bEnable);
    // The very same set changes nothing; otherwise the aspect follows the
    // first target and the targets-changed signal is emitted.
    void SetRenderTargets(const RenderTargetSet& targets);
    // Every target again at the new size; the same size or 0 x 0 (a
    // minimised window) keeps the targets.
    void Resize(uint32_t nWidth, uint32_t nHeight);
    // The first target's picture as drawn so far (the back buffer's for a
    // camera without targets of its own).
    RefPtr<API3DBaseTexture> GetBackBufferCopy();
    // The back-buffer copy of the frame's current camera (the shaders'
    // back-buffer texture); null when that is no camera of this kind.
    static API3DBaseTexture* CurrentBackBufferCopy();
    // The camera's view into the shared effect (CameraShaderConstants.cpp).
    void SetShaderConstants();
    // The fixed-function fog colour: 0x00RRGGBB of channels clamped to 0..1.
    static uint32_t PackFogColour(float fRed, float fGreen, float fBlue);
    // The process-wide clear colours, entry 1 refreshed from the far distance.
    static const float4* ClearColours(float fFar);
    // 1, 3 or 7 by the depth surface (none, 16-bit depth, any other).
    static uint32_t ClearFlagsFor(const RenderTargetSet& targets);
    const RenderTargetSet& GetTargets() const { return m_targets; }
    CameraShadowMap* GetShadowMap() const { return m_pShadow.get(); }
    CameraPostEffects* GetPostEffects() const { return m_pPostEffects.get(); }

    // ---- immediate geometry (CameraDynamicGeometry.cpp) ----
    // Releases the buffers, keeps the capacities and makes the buffers when
    // both are non-zero.
    void SetDynamicCapacity(uint32_t nIndexBytes, uint32_t nVertexBytes);
    void DisableDynamicGeometry();
    // n bytes at the end of the vertex staging, valid until the staging next
    // grows; null when they would pass the capacity.
    uint8_t* ReserveDynamicVertices(uint32_t nBytes);
    // Copies the frame's chunks into the device buffers and queues them.
    void UploadDynamicGeometry();
    // Queues one chunk; false when it does not fit.
    bool AddDynamicChunk(const DynamicMeshChunk& chunk);
    // Forgets the frame's chunks; staging and device buffers stay.
    void ResetDynamicGeometry();
    // Line-list vertices (16 bytes each) in world coordinates, or under the
    // origin-relative transform when one is given.
    void DrawLineList(const void* pVertices, const float4x3* pTransform, uint16_t nCount);
    // The three axes of a transform (origin-relative), with an optional label.
    void DrawAxes(const float4x3& mxTransform, const StringA& sLabel);
    // A text at an anchor in normalised device coordinates; a text longer
    // than the capacity could ever hold is refused.
    virtual void DrawText3D(const float3& vcAnchor, const char* pszText, const API3DFontStyle& style);
    virtual void DrawText3DColored(const float3& vcAnchor, const StringA& sText, const API3DFontStyle& style);
    virtual void DrawText3DDefault(const float3& vcAnchor, const StringA& sText);
    static API3DFontStyle DefaultTextStyle();
    uint32_t GetIndexCapacity() const { return m_nIndexCapacity; }
    uint32_t GetVertexCapacity() const { return m_nVertexCapacity; }
    uint32_t GetIndicesUsed() const { return m_nIndicesUsed; }
    uint32_t GetVertexBytesUsed() const { return m_nVertexBytesUsed; }
    uint32_t GetVertexStagingSize() const { return m_nVertexStagingSize; }

    uint32_t m_dwId;
    StringA m_sName{"NONE"};
    CAbstract3DObject* m_pObserved = nullptr;
    bool m_bDrawList = true;
    bool m_bLodEnabled = true;

    float3 m_vcEye;
    float3 m_vcTarget;
    float3 m_vcUp{0.0f, 1.0f, 0.0f};
    float3 m_vcDirection;
    float m_fFov = kDefaultFov;
    float m_fProjScale = 0.0f;
    float m_fAspect = 0.0f;
    float m_fShakeMaxDist = 0.0f;
    ARRAY<float> m_nearHistory;
    uint32_t m_dwNearHistoryIndex = 0;
    float m_fNear = kDefaultNear;
    float m_fFar = kDefaultFar;

    float4x3 m_mxWorld = float4x3::Identity();
    float4x3 m_mxView = float4x3::Identity();
    float4x4 m_mxProj = float4x4::Identity();
    float4x4 m_mxViewProj = float4x4::Identity();
    float4x4 m_mxInvViewProj = float4x4::Identity();

    float3 m_vcOrigin = kUnsetOrigin;
    float3 m_vcRelEye;
    float3 m_vcRelTarget;
    float4x3 m_mxRelWorld = float4x3::Identity();
    float4x3 m_mxRelView = float4x3::Identity();
    float4x4 m_mxRelViewProj = float4x4::Identity();
    float4x4 m_mxRelInvViewProj = float4x4::Identity();

    ISightWeapon* m_pSightWeapon = nullptr;
    const void* m_pSecondWeapon = nullptr;
    float m_fSectorCentre = 0.0f;
    float m_fSectorHalfWidth = 0.0f;

    float m_fPrevFov = 0.0f;
    float m_fPrevAspect = 0.0f;
    float m_fPrevNear = 0.0f;
    float m_fPrevFar = 0.0f;
    float3 m_vcPrevEye;
    float3 m_vcPrevTarget;
    float3 m_vcPrevUp;
    float3 m_vcVelocity;
    MovingAverage3 m_velocityFilter;
    bool m_bWasUnderWater = false;
    bool m_bUnderWater = false;
    uint8_t m_underWaterDetail = 0;
    // The first entry's size gives the aspect ratio and the detail measure.
    RenderTargetSet m_targets;

    ARRAY<POLICY_ENTRY> m_policies;
    bool m_bZoom = false;
    float m_fZoom = 0.0f;
    bool m_bLookFromOnTop = false;
    std::unique_ptr<PolicyTracker> m_pPolicyTracker;

    FrustumPlane m_planes[PlaneCount];
    FrustumPlane m_relPlanes[PlaneCount];
    float m_fUpdateOrder = 1.0f;
    float m_fRenderOrder = 1.0f;

    ShakeOscillator m_noiseOsc[3];
    ShakeOscillator m_shakeOsc[3];
    bool m_bShakeEnabled = false;
    bool m_bEnabled = true;
    float3 m_vcShakeSource;
    float m_fShakeStart = -1.0f;
    float m_fShakePeak = 0.0f;
    float m_fShakeLevel = 0.0f;
    sigc::connection m_explosionConnection;

    // The frame's state.
    RenderList m_renderList;
    std::unique_ptr<CameraShadowMap> m_pShadow;
    bool m_bShadows = false;
    std::unique_ptr<CameraPostEffects> m_pPostEffects;
    TargetsChangedSignal m_sigTargetsChanged;
    // Emitted first thing by the destructor: followers let go of the camera.
    sigc::signal<void(CCamera*)> m_sigDestroyed;
    // Clears the follower's pointer when the camera it names is destroyed.
    static sigc::connection ForgetOnDestruction(CCamera*& rpFollowed);
    RefPtr<API3DBaseTexture> m_pBackBufferCopy;
    // Set once the frame drawn into the back buffer (no targets of its own)
    // was copied for an effect to sample.
    bool m_bBackBufferRead = false;

    // Immediate geometry: capacities in bytes, the staging copies of the
    // frame (grown to exactly what is needed) and what is queued.
    uint32_t m_nIndexCapacity = 0;
    uint32_t m_nVertexCapacity = 0;
    std::unique_ptr<uint16_t[]> m_pIndexStaging;
    uint32_t m_nIndexStagingSize = 0;
    uint32_t m_nIndicesUsed = 0;
    std::unique_ptr<uint8_t[]> m_pVertexStaging;
    uint32_t m_nVertexStagingSize = 0;
    uint32_t m_nVertexBytesUsed = 0;
    // Between Render's BeginScene and EndFrame's EndScene.
    bool m_bSceneBegun = false;
    ISceneRoot* m_pObservedRoot = nullptr;

protected:
    // Steps 2 to 5 of the look-at: frame, view, view-projection, planes and
    // the relative set, from the stored eye, target and up.
    void RebuildView();
    void RebuildViewProjection();
    void RebuildRelativeViewProjection();
    // -1 as soon as all points lie behind one plane, 1 when none lies behind
    // any plane, else 0.
    static int32_t TestPoints(const FrustumPlane* pPlanes, const float3* pPoints, uint32_t nPoints);
    static void BuildPlanes(const float4x4& m, FrustumPlane* pPlanes);
    static int32_t TestSphere(const FrustumPlane* pPlanes, const float3& vcCentre, float fRadius);
    static int32_t TestBox(const FrustumPlane* pPlanes, const AABB& box, const float4x3& mxTransform);
    float GetTargetWidth() const;

private:
    // Steps of UpdatePolicies on the blended frame.
    void UpdateZoom(const CCameraPolicy& acc);
    // True when a tactical policy followed the ground (the collision test widens).
    bool FollowTacticalGround(CCameraPolicy& acc);
    void TrackPolicies(CCameraPolicy& acc, const float3& vcPreviousEye);
    void ApplyPolicyShake(CCameraPolicy& acc);
    // The near distance of this frame: the smallest of the last five.
    float NextNearDistance();

    static bool LogIfNotFinite(const char* pszWhat, const float3& a, const float3& b, const float3& c);

    const GameSettings::ShakeConfig* m_pShakeConfig;
    std::unique_ptr<CCameraDynamicObject> m_pDynamicObject;
    ObjectPtr m_cabin;
    // Text layout scratch, sized with the capacities: a text never takes
    // its glyphs' room from the stack.
    std::unique_ptr<API3DFontVertex[]> m_pTextVertices;
    std::unique_ptr<uint16_t[]> m_pTextIndices;
    uint32_t m_nTextCharacters = 0;

    bool GrowIndexStaging(uint32_t nIndices);
    bool GrowVertexStaging(uint32_t nBytes, std::unique_ptr<uint8_t[]>* pKeepOld = nullptr);
    void DrawTextChars(const float3& vcAnchor, std::string_view text, const API3DFontStyle& style);
};
