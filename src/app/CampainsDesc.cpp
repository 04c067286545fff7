/*
 * Reads the campaign tree from the locale's missions/episodes.xml: episodes hold sides and sides
 * hold missions, and each level's Transfer names its own fields and any list below it.
 */
#include "app/CampainsDesc.h"

#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/FieldName.h"
#include "platform/os/PathResolver.h"

namespace {

// One name serves as both labels and as the source of the field id, so renaming a field here
// changes what the file must contain.
template <class T>
void Field(EdaxArchive& ar, T& value, const char* pszName) {
    const StringA sName(pszName);
    transport(ar, value, sName, sName, EdaxFieldId(pszName));
}

} // namespace

void CampainsDesc::Episod::Side::Mission::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    Field(ar, m_sName, "name");
    Field(ar, m_sFileName, "file_name");
}

void CampainsDesc::Episod::Side::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    Field(ar, m_sName, "name");
    Field(ar, m_dwSideIdx, "side_idx");
    Field(ar, m_sLabelText, "label_text");
    Field(ar, m_lstMission, "mission");
}

void CampainsDesc::Episod::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    Field(ar, m_sName, "name");
    Field(ar, m_sLabelText, "label_text");
    Field(ar, m_sFolder, "folder");
    Field(ar, m_lstSide, "side");
}

void CampainsDesc::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    Field(ar, m_lstEpisode, "episode");
}

bool CampainsDesc::LoadFromLocale() {
    const StringA sPath = GetLocalePath() + "missions/episodes.xml";
    // A missing or unopened file returns false and leaves the description as it was.
    if (!os::PathExists(sPath.View()))
        return false;
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen())
        return false;
    LoadXml(doc);
    return true;
}
