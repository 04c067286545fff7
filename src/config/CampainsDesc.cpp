/*
 * Reads the campaign tree from the locale, and the briefing of a single mission in it. Each
 * level's Transfer names its own fields and passes its list of children to RecordField. An
 * episode's folder and a mission's file name together locate the file that ReadBriefing opens.
 */
#include "config/CampainsDesc.h"

#include "config/BriefingData.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "platform/os/PathResolver.h"

void CampainsDesc::Episod::Side::Mission::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sFileName, "file_name");
}

void CampainsDesc::Episod::Side::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_dwSideIdx, "side_idx");
    RecordField(ar, m_sLabelText, "label_text");
    RecordField(ar, m_lstMission, "mission");
}

void CampainsDesc::Episod::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sLabelText, "label_text");
    RecordField(ar, m_sFolder, "folder");
    RecordField(ar, m_lstSide, "side");
}

void CampainsDesc::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_lstEpisode, "episode");
}

bool CampainsDesc::LoadFromLocale() {
    const StringA sPath = GetLocalePath() + "missions/episodes.xml";
    if (!os::PathExists(sPath.View()))
        return false;
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen())
        return false;
    // LoadXml returns nothing, so true says that the document opened, not that it held any
    // episodes.
    LoadXml(doc);
    return true;
}

bool CampainsDesc::ReadBriefing(const Episod& episode, const Episod::Side& side, const Episod::Side::Mission& mission,
                               BriefingData& briefing) {
    // Folder "east" and file "m01" give "missions/east/m01.xml" after the locale path, which must
    // bring its own trailing separator.
    const StringA sPath = GetLocalePath() + "missions/" + episode.m_sFolder + "/" + mission.m_sFileName + ".xml";
    if (!os::PathExists(sPath.View()))
        return false;
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen())
        return false;
    briefing.LoadXml(doc);
    // Transfer does not cover these fields, so a reused briefing would otherwise keep the previous
    // mission's key and side.
    briefing.SetCampaignFields(episode.m_sFolder, mission.m_sFileName, static_cast<int32_t>(side.m_dwSideIdx),
                               side.m_sLabelText);
    return true;
}
