#pragma once
#include "ai/AttackType.h"
#include "core/Vector.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>

#include <array>
#include <cstdint>

class CAbstractInteractiveObject;
class CSearchlightObject;

namespace NAI {

// How a ship fights.
enum AIBattleBehavior : int32_t {
    BattleNone = 0,
    BattleSleep = 1,
    BattleAttackEnemy = 2,
    BattleAttackTarget = 3,
    BattleDefendNaval = 4,
    BattleReturnAttack = 5,
};

// A ship alone, a member of a group or a group's leader.
enum NavalAIStatus : int32_t { StatusCommon = 0, StatusChild = 1, StatusLeader = 2 };

enum NavalSearchLightBehavior : int32_t { SearchLightNone = 0, SearchLightSleep = 1, SearchLightStandart = 2 };

// What a ship is ordered to do (the behaviour numbers scripts and saves use).
enum NavalAIBehavior : int32_t {
    BehaviorLedByLeader = 0,
    BehaviorControlLocked = 1,
    BehaviorStay = 2,
    BehaviorWaypoints = 3,
    BehaviorMoveToPoint = 4,
    BehaviorKeepHeading = 5,
    BehaviorFollow = 6,
    BehaviorRetreat = 7,
    BehaviorGroupAttack = 8,
    BehaviorCover = 9,
    BehaviorDefend = 10,
    BehaviorTorpedoEvasion = 11,
    BehaviorDepthChargeRun = 12,
    BehaviorPursue = 13,
    BehaviorFreeAttack = 14,
    BehaviorDocking = 15,
    BehaviorPlayerAI = 16,
    BehaviorTurn = 17,
    BehaviorCount = 18,
};

// The object when it is a live world object, else null.
CAbstractInteractiveObject* LiveObject(const CAbstract3DObject* pObject);

// One enemy a ship engages. The object is held by a tracking pointer; the
// connection is the entry's own link to the object's release signal.
struct EnemyEntry {
    ObjectPtr pObject;
    uint32_t m_dwEnemyObjectID = 0;
    sigc::connection connRelease;
    float m_fPrioritet = 0.0f;
    AttackType m_ePriorWeaponToAttack = AttackNone;
    bool bRecognized = false;

    CAbstractInteractiveObject* Get() const;
};

// The parameters of one behaviour.
struct NavalAIBehaviorParams {
    static constexpr uint32_t kTableSize = 20;

    ObjectPtr m_pTarget;
    ObjectPtr m_pSecondaryTarget;
    uint32_t m_dwTargetID = 0;
    uint32_t m_dwSecondaryTargetID = 0;
    AttackType m_eTargetAttackType = AttackNone;
    sigc::connection m_cTargetConnection;
    sigc::connection m_cSecondaryTargetConnection;
    float2 m_vPosition{0.0f, 0.0f};
    float2 m_vFinalPosition{0.0f, 0.0f};
    float2 m_vDirection{0.0f, 1.0f};
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
    float m_fEnemyDistance = 0.0f;
    float m_fMaxSpeed = 100.0f;
    bool m_bGroupBehavior = false;
    bool m_bStart = false;
    bool m_bBehaviorFlag = false;
    bool m_bOperationFlag = false;
    float m_fTimer = 0.0f;
    float m_fPhase = 0.0f;
    int32_t m_ePriorAttackTargetsType = 0;
    std::array<EnemyEntry, kTableSize> m_dAttackedEnemyes;
    float m_fTorpedoLaunchWaitingTime = 40.0f;

    NavalAIBehaviorParams() = default;
    // A copy takes the same targets with connections of its own.
    NavalAIBehaviorParams(const NavalAIBehaviorParams& other);
    NavalAIBehaviorParams& operator=(const NavalAIBehaviorParams& other);
    ~NavalAIBehaviorParams();
    // Drops every connection (the pointers stay tracked).
    void DisconnectAll();
};

// How a ship chooses weapons and whom it guards.
struct AIBattleBehaviorParams {
    // Entries 0..6 per naval type, entry 7 against aircraft.
    std::array<AttackType, 8> m_dPrioritetsTable{AttackLightGun, AttackTorpedo, AttackHeavyGun, AttackHeavyGun,
                                                 AttackLightGun, AttackTorpedo, AttackTorpedo, AttackFlakGun};
    std::array<AttackType, 8> m_dFarAttackPrioritetsTable{AttackHeavyGun, AttackTorpedo, AttackHeavyGun,
                                                          AttackHeavyGun, AttackLightGun, AttackHeavyGun,
                                                          AttackTorpedo, AttackFlakGun};
    ObjectPtr m_pPriorTarget;
    ObjectPtr m_pDefendedTarget;
    sigc::connection m_cDefendedConnection;
    uint32_t m_dwPriorTargetID = 0;
    uint32_t m_dwDefendedTargetID = 0;
    int32_t m_iCurrentAmmoCount = 0;
    bool m_bStartAttack = false;

    ~AIBattleBehaviorParams() { m_cDefendedConnection.disconnect(); }
};

// How a group shapes up at a point of its leader's route.
struct WayPointFormationParams {
    float m_fFormationRelativeSize = 0.0f;
    float m_fFormationAngle = 0.0f;
    float m_fFormationDistance = 0.0f;
    int32_t m_bStayAtWayPoint = 0;
};

// A point of a ship's route with what the ship does on the leg to it. The
// defaults are those of a point given by an order: full speed, guns free.
struct WayPoint {
    float2 m_vPosition{0.0f, 0.0f};
    float m_fSpeed = 100.0f;
    bool m_bZigZag = false;
    bool m_bHide = false;
    bool m_bSmoking = false;
    bool m_bDepthBomb = false;
    bool m_bTorpeding = false;
    bool m_bLightGunAttacking = true;
    bool m_bHeavyGunAttacking = true;
    int32_t m_eFormationType = 0;
    WayPointFormationParams m_FormationParams;
};

// A torpedo the torpedo watch follows.
struct TorpedoEntry {
    ObjectPtr pTorpedo;
    uint32_t dwId = 0;
    sigc::connection connRelease;
};

// A searchlight the ship works, with its sweep bookkeeping.
struct SearchlightEntry {
    int32_t nSweepDirection = 0;
    float fSweepTimer = 0.0f;
    ObjectPtr pSearchlight;

    CSearchlightObject* Get() const;
};

// One of the enemy ships nearest to the ship.
struct NearestEnemy {
    bool bValid = false;
    bool bSecond = false;
    float3 vPosition{0.0f, 0.0f, 0.0f};
    float3 vDirection{0.0f, 0.0f, 0.0f};
    float fMaxSpeed = 0.0f;
    int32_t eObjectType = 0;
};

} // namespace NAI
