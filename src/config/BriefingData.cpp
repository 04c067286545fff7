/*
 * Moves a mission's briefing between its records and memory and builds the key for its statistics.
 * Transfer names the saved fields, and LoadXml lets the base class read before it cleans the
 * texts. The campaign fields take no part in Transfer, so SetCampaignFields has to be called
 * separately for a campaign mission.
 */
#include "config/BriefingData.h"

#include "edax/EdaxArchive.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"

namespace {

void StripCarriageReturns(StringA& sText) {
    // Texts without a carriage return skip the replacement.
    if (sText.Find('\r') >= 0)
        sText.Replace("\r", "");
}

void StripCarriageReturns(LIST<StringA>& lst) {
    for (StringA& sText : lst)
        StripCarriageReturns(sText);
}

} // namespace

// Clear does not touch the result comments, so the six slots are added here and indexes 1 to 5 are
// valid from the start.
BriefingData::BriefingData() {
    Clear();
    for (uint32_t i = 0; i < kCommentSlots; ++i)
        m_aResultComments.Add(StringA());
}

BriefingData::~BriefingData() = default;

void BriefingData::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    // A read starts from six empty slots and fills 1..5 only; any other
    // transfer (a write among them) keeps the comments it finds.
    if (ar.IsData() && ar.Has(EDAX_READ))
        m_aResultComments.SetSize(0);
    // The fields below index slots 1 to 5 directly, so six items must exist first: an emptied
    // array gains six here, one holding four gains two.
    while (m_aResultComments.GetSize() < kCommentSlots)
        m_aResultComments.Add(StringA());
    RecordField(ar, m_sPhotograph, "photograph");
    RecordField(ar, m_sName, "name");
    RecordField(ar, m_sInformation, "information");
    RecordField(ar, m_sLocation, "location");
    RecordField(ar, m_lstDescription, "description");
    RecordField(ar, m_lstObjective, "objective");
    RecordField(ar, m_lstSecondaryObjective, "secondary_objective");
    RecordField(ar, m_aResultComments[1], "mission_result_comment_1");
    RecordField(ar, m_aResultComments[2], "mission_result_comment_2");
    RecordField(ar, m_aResultComments[3], "mission_result_comment_3");
    RecordField(ar, m_aResultComments[4], "mission_result_comment_4");
    RecordField(ar, m_aResultComments[5], "mission_result_comment_5");
    RecordField(ar, m_sDate, "date");
}

void BriefingData::LoadXml(XmlDocument& doc) {
    EdaxStruct::LoadXml(doc);
    StripCarriageReturns(m_sName);
    StripCarriageReturns(m_sInformation);
    StripCarriageReturns(m_sLocation);
    StripCarriageReturns(m_lstDescription);
    StripCarriageReturns(m_lstObjective);
    StripCarriageReturns(m_lstSecondaryObjective);
    for (StringA& sComment : m_aResultComments)
        StripCarriageReturns(sComment);
    StripCarriageReturns(m_sDate);
}

// Of the campaign fields only the side index is reset; folder, file name, side label, mission key,
// m_sLoadedFor and the result comments stay.
void BriefingData::Clear() {
    m_sPhotograph = StringA();
    m_sName = StringA();
    m_sInformation = StringA();
    m_sLocation = StringA();
    m_sDate = StringA();
    m_lstDescription.Clear();
    m_lstObjective.Clear();
    m_lstSecondaryObjective.Clear();
    m_nSideIndex = 0;
}

// The side is not compared, and two briefings without campaign fields match because both strings
// are empty.
bool BriefingData::IsSameMission(const BriefingData& other) const {
    return m_sEpisodeFolder == other.m_sEpisodeFolder && m_sMissionFileName == other.m_sMissionFileName;
}

void BriefingData::SetCampaignFields(const StringA& sFolder, const StringA& sFileName, int32_t nSideIndex,
                                     const StringA& sSideLabel) {
    m_sEpisodeFolder = sFolder;
    m_sMissionFileName = sFileName;
    m_nSideIndex = nSideIndex;
    m_sSideLabel = sSideLabel;
    m_sMissionKey = MissionKey(sFolder, nSideIndex, sFileName);
}

StringA BriefingData::MissionKey(const StringA& sFolder, int32_t nSideIndex, const StringA& sFileName) {
    // Folder "east", side 1 and file "m01" give "east(1),m01".
    return FormatString("%s(%i),%s", sFolder.c_str(), nSideIndex, sFileName.c_str());
}
