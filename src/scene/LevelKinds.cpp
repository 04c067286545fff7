/*
 * Keeps a process-wide list of names and masks, searched from the front, so the first registration
 * of a name wins.
 */
#include "scene/LevelKinds.h"

#include <vector>

namespace {

struct LevelKind {
    StringA sName;
    uint32_t dwMask;
};

std::vector<LevelKind>& LevelKindTable()
{
    // Built on first use, so registrations made during static initialisation already find a table.
    static std::vector<LevelKind> s_kinds;
    return s_kinds;
}

} // namespace

void RegisterLevelKind(const char* pszName, uint32_t dwMask)
{
    if (!pszName)
        return;
    if (FindLevelKindMask(pszName) != 0xFFFFFFFFu)
        return;
    LevelKindTable().push_back({pszName, dwMask});
}

uint32_t FindLevelKindMask(const StringA& sName)
{
    for (const LevelKind& kind : LevelKindTable())
        if (kind.sName.CompareNoCase(sName.c_str()) == 0)
            return kind.dwMask;
    return 0xFFFFFFFFu;
}

void ClearLevelKinds()
{
    LevelKindTable().clear();
}
