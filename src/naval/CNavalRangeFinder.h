#pragma once
#include "core/Vector.h"
#include "naval/CNavalInteractiveComponent.h"

#include <cstdint>

class CGameObject;

// A range finder on a vessel: a mesh turning about the vertical axis after
// the player's binocular view or the vessel's AI target, back to rest when
// neither asks. The request is decided anew every frame.
class CNavalRangeFinder : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    enum Request : int32_t { kIdle = 0, kReturn = 1, kAim = 2 };
    // A turn closer than this to its target has arrived, radians.
    static constexpr float kArrived = 0.01f;

    // The vessel factory's "range_finder".
    static void RegisterKind();

    explicit CNavalRangeFinder(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;
    bool BreaksOffOnDivision() const override { return m_nBreakable != 0; }

    // Back to rest.
    void Park() { m_nRequest = kReturn; }
    // Aim along a world direction (x, z); a zero vector stays zero.
    void RotateTo(const float2& vcDirection);
    // One turn of at most fMaxStep radians toward fTarget, the short way
    // round; true (nothing moved) when already there.
    static bool TurnStep(float& fAngle, float fTarget, float fMaxStep);

    int32_t GetRequest() const noexcept { return m_nRequest; }
    float GetAngle() const noexcept { return m_fAngle; }
    const float2& GetAimDirection() const noexcept { return m_vcAim; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }

private:
    // Picks this frame's request from the binocular view or the AI's target.
    void ChooseRequest();
    // One turning step toward the request's angle, then the mesh placed.
    void Turn(const float4x3& mParentWorld, float fStep);

    StringA m_sMesh;
    float m_fAngleVelocity = 0.0f;
    int32_t m_nBreakable = 0;
    int32_t m_nRequest = kIdle;
    float2 m_vcAim{0.0f, 0.0f};
    float m_fAngle = 0.0f;
    CGameObject* m_pMesh = nullptr;
};
