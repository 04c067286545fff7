#pragma once
#include "config/ReleaseNotifier.h"
#include "core/StringA.h"

class CMissionNavalStats;

// What the mission statistics read and write of a vessel; the naval vessel
// implements it. The record pointer refers into the current mission's
// vessel list: the mission sets it at registration and clears it at the
// vessel's death or when its statistics end.
class IMissionStatsVessel : public virtual ReleaseNotifier {
public:
    static constexpr int kRelationEnemy = 1;

    virtual bool IsExcludedFromStats() const = 0;
    // Set by the vessel after its first report.
    virtual bool IsStatsRegistered() const = 0;
    // May be empty; the object name stands in then.
    virtual StringA GetDisplayName() const = 0;
    virtual StringA GetObjectName() const = 0;
    // Relation to the player: friend 0, enemy 1, neutral 2.
    virtual int GetRelation() const = 0;
    // The kind of object ("object_type" index).
    virtual int GetObjectType() const = 0;
    virtual bool HasCrew() const = 0;
    // The crew's two counters summed.
    virtual int GetCrewCount() const = 0;
    // The crew's three survivor counters summed.
    virtual int GetCrewSurvivors() const = 0;

    virtual CMissionNavalStats* GetStatsRecord() const = 0;
    virtual void SetStatsRecord(CMissionNavalStats* pRecord) = 0;
    // Writes the surviving crew and the hit points into the record.
    virtual void UpdateMissionStats() = 0;

protected:
    ~IMissionStatsVessel() = default;
};
