#pragma once
// Keeps the physics capsules of people on moving decks on their decks while
// the physics runs its fixed steps between frames. Per person it holds the
// matrices of the last frame and the carrier's placement; on every step it
// places each capsule at hips x local x the carrier's current placement.
// One sorted array of fixed-size entries: lookups are binary searches and
// the per-step pass allocates nothing. Main thread, except the per-step
// pass, which runs inside the physics step while no person updates.
#include "core/Matrix.h"

#include <sigc++/connection.h>

#include <vector>

class CHumanMesh;
class CHumanObject;
class CPhysActor;

struct HUMAN_CARRY_ENTRY {
    const CHumanObject* pKey = nullptr;
    float4x3 mxLocal = float4x3::Identity();
    float4x3 mxWorld = float4x3::Identity();
    float4x3 mxHips = float4x3::Identity();
    // The carrier's local matrix; null when the crew has no vessel.
    const float4x3* pCarrier = nullptr;
    const CHumanMesh* pActiveMesh = nullptr;
    const CHumanMesh* pFpMesh = nullptr;
    CPhysActor* pActor = nullptr;
};

class CarrySet {
public:
    // Made on first use and tied to the physics step.
    static CarrySet& GetCarrySet();
    // Null until first use.
    static CarrySet* GetIfAny() noexcept;
    // Empties the set and unties it from the physics step (the mission ends).
    static void Destroy();

    HUMAN_CARRY_ENTRY* Find(const CHumanObject* pHuman) noexcept;
    // The person's entry, inserted zeroed at its place when absent.
    HUMAN_CARRY_ENTRY& FindOrInsert(const CHumanObject* pHuman);
    void Remove(const CHumanObject* pHuman) noexcept;
    size_t GetSize() const noexcept { return m_entries.size(); }
    const std::vector<HUMAN_CARRY_ENTRY>& GetEntries() const noexcept { return m_entries; }

    void OnPhysicsStep(float fStep);
    static void PlaceCarriedCapsule(const float4x3* pCarrier, const float4x3& mxLocal, const float4x3& mxHips,
                                    const float4x3& mxWorld, const CHumanMesh* pActiveMesh,
                                    const CHumanMesh* pFpMesh, CPhysActor* pActor);

private:
    CarrySet();
    ~CarrySet();
    CarrySet(const CarrySet&) = delete;
    CarrySet& operator=(const CarrySet&) = delete;

    std::vector<HUMAN_CARRY_ENTRY> m_entries;
    sigc::connection m_step;
};
