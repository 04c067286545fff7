#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

class BriefingData;

#include <cstdint>

// The campaign description: the episodes the game offers, the sides that
// can be played in each and the missions each side plays, in file order.
// Read by the campaign menu from the locale's "missions/episodes.xml".
class CampainsDesc : public EdaxStruct {
public:
    class Episod : public EdaxStruct {
    public:
        class Side : public EdaxStruct {
        public:
            class Mission : public EdaxStruct {
            public:
                void Transfer(EdaxArchive& ar) override;

                StringA m_sName;       // display name
                StringA m_sFileName;   // within the episode folder, no extension
            };

            void Transfer(EdaxArchive& ar) override;

            StringA m_sName;
            StringA m_sLabelText;
            uint32_t m_dwSideIdx = 0;
            LIST<Mission> m_lstMission;
        };

        void Transfer(EdaxArchive& ar) override;

        StringA m_sName;
        StringA m_sLabelText;
        StringA m_sFolder;   // under the locale's "missions/"; first part of mission names
        LIST<Side> m_lstSide;
    };

    void Transfer(EdaxArchive& ar) override;
    // Reads GetLocalePath() + "missions/episodes.xml"; a missing file
    // leaves the description as it was.
    bool LoadFromLocale();
    // Reads the localised briefing of one campaign mission (the locale's
    // "missions/<folder>/<file>.xml") and gives it its campaign fields;
    // false, with the briefing untouched, when the file cannot be opened.
    static bool ReadBriefing(const Episod& episode, const Episod::Side& side, const Episod::Side::Mission& mission,
                             BriefingData& briefing);

    LIST<Episod> m_lstEpisode;
};
