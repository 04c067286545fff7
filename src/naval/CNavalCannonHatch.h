#pragma once
#include "naval/CNavalInteractiveComponent.h"
#include "naval/NavalServices.h"

class CGameObject;

// A hatch over a gun: a mesh of its own opened and closed through one
// animation over a fixed period. The vessel's alarm drives every hatch:
// they open when it goes to alarm and close when it stands down.
class CNavalCannonHatch : public CNavalInteractiveComponent, public INavalHatch {
public:
    static const char TYPEID[];
    enum State : int { kOpening = 0, kClosing = 1, kOpened = 2, kClosed = 3, kStopped = 4 };
    // The vessel factory's "cannon_hatch".
    static void RegisterKind();

    explicit CNavalCannonHatch(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;

    // Start moving; the time the move will take.
    float Open();
    float Close();
    void Stop() { m_nState = kStopped; }
    bool IsOpened() const override { return m_nState == kOpened; }
    bool IsClosed() const { return m_nState == kClosed; }
    bool IsStopped() const { return m_nState == kStopped; }
    // At once, the mesh posed.
    void SwitchToOpened();
    void SwitchToClosed();
    // The position clamped into [0, 1]; a NaN closes.
    void SwitchToStopped(float fPosition);

    // The vessel's alarm.
    void ForceState(bool bOpen) override { bOpen ? SwitchToOpened() : SwitchToClosed(); }
    float StartToward(bool bOpen) override { return bOpen ? Open() : Close(); }

    // One step of the move over dt seconds of game time.
    void Animate(float dt);

    int GetState() const noexcept { return m_nState; }
    float GetOpening() const noexcept { return m_fPosition; }
    float GetPeriod() const noexcept { return m_fAnimationPeriod; }
    int GetAnimationIndex() const noexcept { return m_nAnimation; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }

private:
    void Pose();

    StringA m_sMesh;
    StringA m_sAnimation;
    float m_fAnimationPeriod = 0.0f;
    int m_nAnimation = -1;
    int m_nState = kClosed;
    float m_fPosition = 0.0f;
    // 1 / period; 0 for a period of 0 or less, which moves at once.
    float m_fSpeed = 0.0f;
    CGameObject* m_pMesh = nullptr;
};
