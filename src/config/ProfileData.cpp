/*
 * Transfers a profile's saved fields under fixed names and keeps userRank long enough to be
 * indexed by side. The constructor pads the empty array to four zeros, and LoadXml pads again
 * after reading.
 */
#include "config/ProfileData.h"

#include "edax/RecordField.h"

sProfileData::sProfileData()
{
    PadRanks();
}

void sProfileData::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, profileGUID, "profileGUID");
    RecordField(ar, profileUIName, "profileUIName");
    RecordField(ar, profileNetworkLogin, "profileNetworkLogin");
    RecordField(ar, profileNetworkPasswordHash, "profileNetworkPasswordHash");
    RecordField(ar, userOptions, "userOptions");
    RecordField(ar, userRank, "userRank");
    RecordField(ar, aggregatedStats, "aggregatedStats");
    RecordField(ar, missionStats, "missionStats");
    RecordField(ar, multiplayerStats, "multiplayerStats");
}

void sProfileData::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // Has to follow the base load, which may leave fewer ranks than there are sides.
    PadRanks();
}

void sProfileData::PadRanks()
{
    while (userRank.GetSize() < kSides)
        userRank.Add(0);
}
