#pragma once
#include "core/StringA.h"

#include <cstdint>

// Tokenisers of one-line object commands such as "boat/hull/translate 0, 2.5, 0":
// a first word (a property name, or an object path whose last component is the
// property), then comma-separated arguments. Positions count on the line as
// given; callers that accept lines with leading blanks trim them first.
// Numbers are read in the "C" locale. Shared by every object that takes text
// commands (people on deck parse their own command words with them).
namespace ObjectCommands {

// The line without leading blanks, up to its first white-space character.
StringA GetFirstWord(const StringA& sLine);
// The first word's part before its last "/"; empty when no "/" follows its
// first character (a leading "/" is not a separator).
StringA GetCommandPath(const StringA& sLine);
bool HasNoCommandPath(const StringA& sLine);
// The first word's part before its first "/"; empty when it has none.
StringA GetFirstPathPart(const StringA& sLine);
// The line after the first path part and its slash.
StringA GetPathRest(const StringA& sLine);
// The line from the first word's length on, blanks trimmed on both ends.
StringA GetCommandArguments(const StringA& sLine);
// 0 for an empty argument text, else its commas plus one.
uint32_t GetArgumentCount(const StringA& sLine);
// Item N of a comma-separated text: items before the last are trimmed, the
// last is kept as it stands; empty when the text has fewer items.
StringA GetListItem(const StringA& sText, uint32_t nIndex);
StringA GetArgument(const StringA& sLine, uint32_t nIndex);
// 0 for text that is no number.
float GetArgumentFloat(const StringA& sLine, uint32_t nIndex);
int32_t GetArgumentInt(const StringA& sLine, uint32_t nIndex);

// Text to number in the "C" locale, leading blanks skipped; 0 for no number.
float ParseFloatC(const char* pszText);
int32_t ParseIntC(const char* pszText);

} // namespace ObjectCommands
