/*
 * Translates between the row numbers of the key table and the commands inside their groups, and
 * moves keys between commands. Lookup, the unbound check and binding share one walk,
 * ForEachCommand, while RowCount adds up the group sizes by itself, so both must count the same
 * header rows.
 */
#include "menu/CommandKeyRows.h"

#include <utility>

namespace Gui::CommandKeyRows {

namespace {

// Visits every command with its row number until the visitor returns true.
template <class Groups, class Visit>
void ForEachCommand(Groups& groups, Visit&& visit)
{
    int32_t row = 0;
    for (auto& group : groups) {
        // With groups of two and one commands, the commands land on rows 3, 4 and 8, and RowCount
        // gives 9.
        row += int32_t(kHeaderRows);
        for (auto& command : group.m_aRows) {
            if (visit(row, command))
                return;
            ++row;
        }
    }
}

} // namespace

uint32_t RowCount(const ARRAY<InputCommandGroup>& groups)
{
    uint32_t count = 0;
    for (const InputCommandGroup& group : groups)
        count += kHeaderRows + group.m_aRows.GetSize();
    return count;
}

const InputCommandRow* CommandAt(const ARRAY<InputCommandGroup>& groups, int32_t row)
{
    const InputCommandRow* pFound = nullptr;
    ForEachCommand(groups, [&](int32_t at, const InputCommandRow& command) {
        if (at == row)
            pFound = &command;
        // Row numbers only grow, so the walk ends at the first command on or past the wanted row;
        // in that example header row 5 stops at 8 with nothing found.
        return at >= row;
    });
    return pFound;
}

InputCommandRow* CommandAt(ARRAY<InputCommandGroup>& groups, int32_t row)
{
    // The list is not const here, so taking const off the result is allowed.
    return const_cast<InputCommandRow*>(CommandAt(std::as_const(groups), row));
}

bool HasUnbound(const ARRAY<InputCommandGroup>& groups)
{
    bool unbound = false;
    ForEachCommand(groups, [&](int32_t, const InputCommandRow& command) {
        unbound = command.m_sKey1.IsEmpty();
        return unbound;
    });
    return unbound;
}

bool BindKey(ARRAY<InputCommandGroup>& groups, int32_t row, bool bSecondKey, const StringA& sKey,
             std::vector<int32_t>& takenFrom)
{
    InputCommandRow* pTarget = CommandAt(groups, row);
    if (!pTarget || sKey.IsEmpty() || pTarget->m_sKey1 == sKey || pTarget->m_sKey2 == sKey)
        return false;
    if (bSecondKey && !pTarget->m_sKey1.IsEmpty()) {
        pTarget->m_sKey2 = sKey;
    } else {
        // The old first key has to be copied before the next line overwrites it.
        pTarget->m_sKey2 = pTarget->m_sKey1;
        pTarget->m_sKey1 = sKey;
    }
    ForEachCommand(groups, [&](int32_t at, InputCommandRow& command) {
        // The target is skipped, or it would lose the key it has just been given.
        if (&command == pTarget)
            return false;
        if (command.m_sKey1 == sKey) {
            // A command with W and Up that loses W ends with Up first and no second key.
            command.m_sKey1 = command.m_sKey2;
            command.m_sKey2 = StringA();
            takenFrom.push_back(at);
        } else if (command.m_sKey2 == sKey) {
            command.m_sKey2 = StringA();
            takenFrom.push_back(at);
        }
        return false;
    });
    return true;
}

} // namespace Gui::CommandKeyRows
