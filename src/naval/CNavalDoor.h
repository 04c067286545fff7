#pragma once
#include "naval/CNavalInteractiveComponent.h"
#include "world/SCALED_ANI.h"

#include <cstdint>

class CGameObject;

// A door of a hull part: it plays its animation on the hull part's mesh,
// backwards to open, forwards to close. The move ends by the game clock,
// after the animation's duration, not by the animation itself.
class CNavalDoor : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];
    enum State : uint32_t { kOpen = 0, kClosed = 1, kOpening = 2, kClosing = 3 };

    // The vessel factory's "door".
    static void RegisterKind();

    explicit CNavalDoor(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool Update(const float4x3& mParentWorld) override;

    // Accepted only at rest (open or closed); a moving door ignores them.
    virtual void Close();
    virtual void Open();
    virtual uint32_t GetState() const { return m_dwState; }

    float GetStateEndTime() const noexcept { return m_fStateEndTime; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    const SCALED_ANI& GetAnimation() const noexcept { return m_ani; }

private:
    void Start(uint32_t dwState, bool bBackwards);
    CGameObject* HullPartMesh() const;

    StringA m_sMesh;
    SCALED_ANI m_ani;
    // Read from the description (one without it reads 0: open).
    uint32_t m_dwState = kOpen;
    float m_fStateEndTime = 0.0f;
    CGameObject* m_pMesh = nullptr;
};
