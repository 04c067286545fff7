#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>

class CGameObject;
class CHumanObject;

// A visible crewman of an aircraft part: the pilot seated in the cockpit
// with his canopy, or a gunner on a weapon socket of the same part. When
// the part has left the aircraft he bails out after his delay, if the part
// is still high enough for a parachute, and a parachutist takes his place.
class CCrewUnit : public CAirPlaneComponent {
public:
    enum UnitType : uint32_t { kSeated = 0, kGunner = 1 };
    // Lower than this the crew stays with the part.
    static constexpr float kMinJumpHeight = 150.0f;
    static constexpr const char* kParachutist = "\\Humans\\RusParashuter";

    CCrewUnit();
    ~CCrewUnit() override;

    void Transfer(EdaxArchive& ar) override;
    // Reads the description and builds the meshes; delays that are not
    // positive become 1 s.
    void LoadXml(XmlDocument& doc) override;
    // Seats the body (and canopy) on the part's mesh, or on the gun of the
    // named socket; a gunner naming no socket of the part stays inert.
    void AttachToPart(CAirPlane::CPart& part) override;
    bool Update(const float4x3& mxPartWorld) override;

    CGameObject* GetBodyMesh() const noexcept { return m_pBody; }
    CGameObject* GetGlassMesh() const noexcept { return m_pGlass; }
    float GetJumpStart() const noexcept { return m_fJumpStart; }
    float GetJumpWait() const noexcept { return m_fJumpWait; }
    // The parachutist the bail-out made; null before.
    CHumanObject* GetJumper() const noexcept { return m_pJumper; }

    uint32_t m_dwUnitType = kSeated;
    StringA m_sBodyMesh;
    StringA m_sGlassMesh;
    StringA m_sWeaponSocket;
    StringA m_sGlassLocator;
    float m_fJumpDelay = 0.0f;
    float m_fJumpRandomDelay = 0.0f;
    float3 m_vcJumpLocalPosition;

private:
    void AttachSeated(CAirPlane::CPart& part);
    void AttachGunner(CAirPlane::CPart& part);
    void ReleaseMeshes();
    void Jump();

    // Scene children once placed; ours until then.
    CGameObject* m_pBody = nullptr;
    CGameObject* m_pGlass = nullptr;
    float m_fJumpStart = 0.0f;
    float m_fJumpWait = 0.0f;
    CHumanObject* m_pJumper = nullptr;
};
