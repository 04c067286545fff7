#pragma once
// The command list as the control page's key table numbers it: every group
// takes three header rows (stripes, its name, stripes) before one row per
// command, and rows count over the whole table.
#include "config/InputCommandGroup.h"
#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>
#include <vector>

namespace Gui::CommandKeyRows {

constexpr uint32_t kHeaderRows = 3;

uint32_t RowCount(const ARRAY<InputCommandGroup>& groups);
// The command shown on a row; null for a group's header rows and past the end.
InputCommandRow* CommandAt(ARRAY<InputCommandGroup>& groups, int32_t row);
const InputCommandRow* CommandAt(const ARRAY<InputCommandGroup>& groups, int32_t row);
// Whether some command has no first key.
bool HasUnbound(const ARRAY<InputCommandGroup>& groups);

// Puts the key (a key name) on the row: in the second place when that is
// asked for and a first key exists, otherwise in the first place with the
// old first key moving to the second (the old second key is dropped). The
// key then leaves every other command: one that had it first moves its
// second key up, one that had it second loses it. Those rows are appended to
// takenFrom. False, and nothing changed, for a row without a command, an
// empty key or a key the row has already.
bool BindKey(ARRAY<InputCommandGroup>& groups, int32_t row, bool bSecondKey, const StringA& sKey,
             std::vector<int32_t>& takenFrom);

} // namespace Gui::CommandKeyRows
