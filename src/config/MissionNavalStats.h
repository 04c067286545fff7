#pragma once
#include "core/Array.h"
#include "core/RefClass.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// The weapon categories of the hit and shot counters.
enum EWeaponCategory : uint32_t {
    WEAPON_CATEGORY_LIGHT_GUNS = 0,
    WEAPON_CATEGORY_HEAVY_GUNS = 1,
    WEAPON_CATEGORY_TORPEDOES = 2,
    WEAPON_CATEGORY_MINES = 3,
    WEAPON_CATEGORY_COUNT = 4,
};

// The category's name as the debriefing shows it; empty outside 0..3.
StringA GetWeaponCategoryName(uint32_t nIndex);

// One vessel that appeared in a mission, with its fate.
class CMissionNavalStats : public EdaxStruct, public RefClass<0> {
public:
    using RefClass<0>::Release;

    CMissionNavalStats();

    void Transfer(EdaxArchive& ar) override;
    // Counter arrays read short from a file are padded back to one counter
    // per category, so readers may index every category.
    void LoadXml(XmlDocument& doc) override;

    bool IsFriendly() const noexcept { return isFriendlyNaval != 0; }

    StringA navalName;
    int isFriendlyNaval = 0;
    float timeOfCreation = 0.0f;
    float timeOfDeath = 0.0f;
    ARRAY<uint32_t> bulletsHit;
    ARRAY<uint32_t> bulletsTotal;
    int survivedCrew = 0;
    int initialCrew = 0;
    int hitPointPrc = 0;
    StringA navalOwnerPlayer;
    StringA navalKillerPlayer;
    // Not saved: the vessel's object kind at registration (picks its icon).
    int m_nObjectType = 0;
    // Not saved: crew casualties by post kind (0 and 1), counted once per
    // member and state.
    uint32_t woundedByPost[2] = {};
    uint32_t killedByPost[2] = {};
};
