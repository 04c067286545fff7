#pragma once
#include "core/Matrix.h"
#include "core/Saveable.h"
#include "core/TrackedPtr.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CAbstractInteractiveObject;

// What a camera policy follows or looks from: a tracked object (optionally
// at one of its mesh nodes) with a local offset, or a fixed frame when there
// is no object. Saved by the vessel that carries the object, so a loaded
// game binds it to the live vessel again.
class CPolicyTarget : public SaveLoadSystem::Saveable {
public:
    static constexpr uint32_t kNoVessel = 0xffff;

    CPolicyTarget() = default;
    // Both tracked pointers follow the same objects as the other's.
    CPolicyTarget(const CPolicyTarget& other);
    CPolicyTarget& operator=(const CPolicyTarget& other);
    ~CPolicyTarget() override = default;

    // "mxLocal", "mxWorld", "upObjectId", "needSetupFocusComponent".
    bool TransferState(SaveLoadSystem::State* pState) override;

    // The target's current world frame (game coordinates), kept as mxWorld.
    const float4x3& GetWorldMatrix();
    bool IsEmpty() const { return !m_object && !m_bKeepLastFrame; }

    // A fixed point: the identity frame at the point.
    void SetPoint(const float3& vcPoint);
    void SetObject(CAbstract3DObject* pObject, CRootObject* pRoot);

    ObjectPtr m_object;
    TrackedPtr<CRootObject> m_root;
    // A mesh node of a game-object target; -1 or past the node count is none.
    int32_t m_nLocator = -1;
    float4x3 mxLocal = float4x3::Identity();
    float4x3 mxWorld = float4x3::Identity();
    uint32_t upObjectId = kNoVessel;
    bool needSetupFocusComponent = false;
    // The camera's rotation and height 0 instead of the target's.
    bool m_bFlatten = false;
    // Without an object, answer with the last world frame.
    bool m_bKeepLastFrame = false;

private:
    void RecordCarrier();
    void BindCarrier();
};
