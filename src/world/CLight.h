#pragma once
#include "render/SemanticValues.h"
#include "world/CAbstract3DObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <cstring>

// A dynamic light in the scene: while enabled and attached it enrols itself
// every frame in the current scene root's light list, which the drawn objects
// read for the lights that touch their bounds.
class CLight : public CAbstract3DObject {
public:
    static constexpr const char* kPointLightTypeId = "CPointLight::TYPEID";

    CLight() = default;
    // An enabled light leaves the list it is in first.
    ~CLight() override;

    // The base state and "m_bEnabled".
    bool TransferState(SaveLoadSystem::State* pState) override;
    // Whether the light reaches a box placed by a matrix.
    virtual bool TouchesBox(const AABB& box, const float4x3& mWorld) const = 0;
    // The world record drawn objects copy (a spot light's is its spot record).
    virtual const API3DPOINTLIGHT& GetLightRecord() const = 0;
    // Enrolled from the next update on.
    virtual void Enable();
    // Disabled, and out of the list it enrolled in at once.
    virtual void RemoveFromScene();
    virtual bool IsEnabled() const { return m_bEnabled != 0; }
    // A point light by its type id (compared as text: ids are per class).
    bool IsPointLight() const
    {
        const TypeId pId = GetTypeId();
        return pId != kNoTypeId && pId && std::strcmp(pId, kPointLightTypeId) == 0;
    }

protected:
    // Enrols the light in the current root's list when it is enabled and
    // attached; false when it is not.
    bool Enrol();

    uint32_t m_bEnabled = 0;

private:
    // The root whose list holds the light, cleared when that root goes.
    ObjectPtr m_pEnrolledRoot;
};
