/*
 * Saves and loads one vessel's record and keeps its hit and shot counters at no fewer than one
 * slot per weapon category. The constructor pads the empty arrays with zeros, and loading pads
 * again because a file may hold fewer counters.
 */
#include "config/MissionNavalStats.h"

#include "edax/RecordField.h"

namespace {

constexpr const char* kCategoryNames[WEAPON_CATEGORY_COUNT] = {"Light guns", "Heavy guns", "Torpedoes", "Mines"};

void PadCounters(ARRAY<uint32_t>& counters)
{
    // Only grows the array: two counters read from a file get two zeros added, while five stay
    // five.
    while (counters.GetSize() < WEAPON_CATEGORY_COUNT)
        counters.Add(0);
}

} // namespace

StringA GetWeaponCategoryName(uint32_t nIndex)
{
    // Index 4 and above gives an empty string instead of reading past the table.
    return nIndex < WEAPON_CATEGORY_COUNT ? StringA(kCategoryNames[nIndex]) : StringA();
}

CMissionNavalStats::CMissionNavalStats()
{
    PadCounters(bulletsHit);
    PadCounters(bulletsTotal);
}

void CMissionNavalStats::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, navalName, "navalName");
    RecordField(ar, isFriendlyNaval, "isFriendlyNaval");
    RecordField(ar, navalOwnerPlayer, "navalOwnerPlayer");
    RecordField(ar, navalKillerPlayer, "navalKillerPlayer");
    RecordField(ar, timeOfCreation, "timeOfCreation");
    RecordField(ar, timeOfDeath, "timeOfDeath");
    RecordField(ar, bulletsHit, "bulletsHit");
    RecordField(ar, bulletsTotal, "bulletsTotal");
    RecordField(ar, initialCrew, "initialCrew");
    RecordField(ar, survivedCrew, "survivedCrew");
    RecordField(ar, hitPointPrc, "hitPointPrc");
}

void CMissionNavalStats::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    PadCounters(bulletsHit);
    PadCounters(bulletsTotal);
}
