/*
 * Fills the statistics table of the team mode, ordered by the summed frags of the sides.
 * fillStatTable sorts the players into two sides and the spectators, picks the side that heads the
 * table, then pushes each group that has members as one header row followed by its players' rows.
 * The groups hold pointers into m_players, so that list must not change while the table is being
 * filled.
 */
#include "net/TeamDeathmatch.h"

#include "gui/GenericContainer.h"
#include "net/MatchDisplay.h"

namespace Net {

namespace {

constexpr const char* kGroupStyle = "Menu.MainBar.Hints";

struct Group {
    std::vector<const NetPlayer*> members;
    uint32_t nSide = 0;
    int32_t nFrags = 0;
    bool bOwn = false;
};

void WriteHeader(Gui::TableBox& table, uint32_t nRow, const StringA& sText)
{
    Gui::GenericContainer* pCell = table.getEntryCont(nRow, 0);
    if (!pCell)
        return;
    RefPtr<Gui::Label> label = Gui::Label::create();
    label->setStyle(kGroupStyle);
    label->setText(sText.c_str());
    label->switchPickable(false);
    pCell->addChild(label.Get(), {0.0f, 0.0f}, 1.0f, false);
}

} // namespace

void TeamDeathmatch::fillStatTable(Gui::TableBox& table)
{
    table.clearRows();
    if (m_players.empty())
        return;
    const NetPlayer* pOwn = getLocalPlayer();
    Group first, other, spectators;
    first.nSide = kFirstSide;
    for (const NetPlayer& player : m_players) {
        const uint32_t nSide = getSide(player);
        // Any side other than kFirstSide and 0 falls into the second group, which takes its number
        // for the heading.
        Group& group = nSide == kFirstSide ? first : nSide == 0 ? spectators : other;
        if (&group == &other)
            other.nSide = nSide;
        group.members.push_back(&player);
        group.nFrags += player.nFrags;
        group.bOwn = group.bOwn || &player == pOwn;
    }
    // The larger sum heads the table; the first side on equal sums.
    Group* pLead = &first;
    Group* pNext = &other;
    // Sums of 7 and 9 put the second side on top; a side without players gives way whatever the
    // sums.
    if (first.members.empty() || (!other.members.empty() && other.nFrags > first.nFrags))
        std::swap(pLead, pNext);
    // A lone side is not even with anyone, so it gets the winners' heading.
    const bool bEven = !first.members.empty() && !other.members.empty() && first.nFrags == other.nFrags;
    pLead->members = playersByFrags(std::move(pLead->members));
    pNext->members = playersByFrags(std::move(pNext->members));

    int32_t nSelected = -1;
    auto write = [&](const Group& group, const StringA& sHeader) {
        if (group.members.empty())
            return;
        const int32_t nHeader = table.pushRows(uint32_t(group.members.size() + 1), -1.0f);
        if (nHeader < 0)
            return;
        WriteHeader(table, uint32_t(nHeader), sHeader);
        for (size_t i = 0; i < group.members.size(); ++i)
            writeStatRow(table, uint32_t(nHeader) + 1 + uint32_t(i), *group.members[i]);
        if (group.bOwn)
            nSelected = nHeader;
    };
    const StringA sLead = sideName(pLead->nSide);
    const StringA sNext = sideName(pNext->nSide);
    write(*pLead, bEven ? sLead : FormatString(TranslatedFormat("%s - winners").c_str(), sLead.c_str()));
    write(*pNext, bEven ? sNext : FormatString(TranslatedFormat("%s - loosers").c_str(), sNext.c_str()));
    write(spectators, TranslatedFormat("Spectators"));
    // Without an own player in the list the first row is selected.
    if (table.getRowCount() > 0)
        table.selectRow(uint32_t(nSelected < 0 ? 0 : nSelected));
}

} // namespace Net
