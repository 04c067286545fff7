#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// The player-facing description of one mission. The saved fields come from
// the mission's description file or from the locale's campaign folder; the
// campaign fields are set only by the campaign menu and give the mission's
// statistics their key and side.
class BriefingData : public EdaxStruct {
public:
    static constexpr uint32_t kCommentSlots = 6;   // slot 0 is never used

    BriefingData();
    BriefingData(const BriefingData& other) = default;
    BriefingData& operator=(const BriefingData& other) = default;
    ~BriefingData() override;

    void Transfer(EdaxArchive& ar) override;
    // Reads the fields, then drops every carriage return from the texts
    // (the photograph's file name excepted).
    void LoadXml(XmlDocument& doc) override;
    // Empties the saved texts, the lists and the side index.
    void Clear();
    // Same episode folder and same mission file name.
    bool IsSameMission(const BriefingData& other) const;
    // Sets the campaign fields and the mission key "<folder>(<side>),<file>".
    void SetCampaignFields(const StringA& sFolder, const StringA& sFileName, int32_t nSideIndex, const StringA& sSideLabel);
    // The key under which a profile keeps a campaign mission's statistics.
    static StringA MissionKey(const StringA& sFolder, int32_t nSideIndex, const StringA& sFileName);

    StringA m_sPhotograph;
    StringA m_sName;
    StringA m_sInformation;
    StringA m_sLocation;
    LIST<StringA> m_lstDescription;
    LIST<StringA> m_lstObjective;
    LIST<StringA> m_lstSecondaryObjective;
    ARRAY<StringA> m_aResultComments;   // items 1..5
    StringA m_sDate;

    // Not saved.
    StringA m_sEpisodeFolder;
    StringA m_sMissionFileName;
    int32_t m_nSideIndex = 0;
    StringA m_sSideLabel;
    StringA m_sMissionKey;
    // The mission name a briefing read from a mission's own description
    // file was loaded for; such briefings have no campaign fields, so the
    // cache tells them apart by this name.
    StringA m_sLoadedFor;
};
