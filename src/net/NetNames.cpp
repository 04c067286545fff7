/*
 * Checks and shapes names for network play: a peer's name is tested against a small ASCII set, an
 * environment name becomes a lower-case file name, and a player's name is taken from the current
 * profile or a fallback.
 */
#include "net/NetNames.h"

#include "config/ProfileManager.h"

namespace Net {

namespace {

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ' ' ||
           c == '.' || c == '-';
}

} // namespace

bool isSafeWireName(const StringA& sName)
{
    // Zero length is tested first in the condition below, so nLength - 1 cannot wrap around.
    const size_t nLength = sName.GetLength();
    // A name ends in no dot: ".xml" is put after it.
    if (nLength == 0 || nLength > kMaxWireNameLength || sName.Find(StringA("..")) >= 0 ||
        sName.c_str()[nLength - 1] == '.')
        return false;
    for (size_t i = 0; i < nLength; ++i)
        if (!IsNameCharacter(sName.c_str()[i]))
            return false;
    return true;
}

StringA environmentFileName(const StringA& sName)
{
    StringA sFile = sName;
    sFile.MakeLower();
    // Trimming comes before the suffix test: "Storm.XML " becomes "storm.xml" and gets no second
    // ".xml".
    sFile.Trim();
    if (!sFile.EndsWith(".xml"))
        sFile += ".xml";
    return sFile;
}

StringA capPlayerName(const StringA& sName)
{
    if (sName.GetLength() <= kMaxPlayerNameLength)
        return sName;
    return sName.Left(uint32_t(kMaxPlayerNameLength));
}

StringA profilePlayerName(const StringA& sFallback)
{
    StringA sName;
    if (CProfileManager::HasInstance())
        if (RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile()) {
            sName = pProfile->GetData().profileNetworkLogin;
            if (sName.IsEmpty())
                sName = pProfile->GetData().profileUIName;
        }
    // The cut covers the fallback as well as the profile's names.
    return capPlayerName(sName.IsEmpty() ? sFallback : sName);
}

} // namespace Net
