/*
 * Splits a one-line text command into its first word, the slash-separated path in that word and
 * the comma-separated arguments after it, and reads arguments as numbers. The path and argument
 * functions are built on GetFirstWord, and GetPathRest and GetCommandArguments use the length of
 * an extracted part as an offset into the given line. Missing parts come back as empty text, which
 * the number parsers read as 0.
 */
#include "world/ObjectCommands.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace ObjectCommands {

namespace detail {

bool IsWhiteSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

locale_t CLocale()
{
    // Created on the first call and kept for the life of the process. The result can be null,
    // which ParseFloatC checks for.
    static const locale_t s_commandCLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_commandCLocale;
}

} // namespace detail

StringA GetFirstWord(const StringA& sLine)
{
    StringA sWord = sLine;
    sWord.TrimLeft();
    for (uint32_t i = 0; i < sWord.GetLength(); ++i) {
        if (detail::IsWhiteSpace(sWord[i]))
            return sWord.Left(i);
    }
    return sWord;
}

StringA GetCommandPath(const StringA& sLine)
{
    const StringA sWord = GetFirstWord(sLine);
    const std::string_view view = sWord.View();
    const size_t nSlash = view.rfind('/');
    // In "boat/hull/translate" the last slash is at 9, which gives "boat/hull"; "/translate" has
    // it at 0 and gives an empty path.
    if (nSlash == std::string_view::npos || nSlash == 0)
        return StringA();
    return sWord.Left(static_cast<uint32_t>(nSlash));
}

bool HasNoCommandPath(const StringA& sLine) { return GetCommandPath(sLine).IsEmpty(); }

StringA GetFirstPathPart(const StringA& sLine)
{
    const StringA sWord = GetFirstWord(sLine);
    const int nSlash = sWord.Find('/');
    return nSlash < 0 ? StringA() : sWord.Left(static_cast<uint32_t>(nSlash));
}

StringA GetPathRest(const StringA& sLine)
{
    // For "boat/hull/translate 0" the first part has length 4, so the rest starts at 5 and reads
    // "hull/translate 0".
    const uint32_t nStart = GetFirstPathPart(sLine).GetLength() + 1;
    return nStart >= sLine.GetLength() ? StringA() : sLine.Substr(nStart);
}

StringA GetCommandArguments(const StringA& sLine)
{
    const uint32_t nStart = GetFirstWord(sLine).GetLength();
    StringA sArguments = nStart >= sLine.GetLength() ? StringA() : sLine.Substr(nStart);
    sArguments.Trim();
    return sArguments;
}

uint32_t GetArgumentCount(const StringA& sLine)
{
    const StringA sArguments = GetCommandArguments(sLine);
    if (sArguments.IsEmpty())
        return 0;
    // Empty items count too: "0, 2.5, 0" has three arguments and a lone "," has two.
    uint32_t nCommas = 0;
    for (uint32_t i = 0; i < sArguments.GetLength(); ++i)
        nCommas += sArguments[i] == ',' ? 1 : 0;
    return nCommas + 1;
}

StringA GetListItem(const StringA& sText, uint32_t nIndex)
{
    // Walks the commas instead of recursing, so a long list costs no stack.
    uint32_t nStart = 0;
    for (uint32_t n = 0;; ++n) {
        // Item 1 of "0, 2.5, 0": the comma at 1 moves the start to 2, the next comma is at 6, and
        // the four characters between them trim to "2.5".
        const int nComma = sText.Find(',', static_cast<int>(nStart));
        if (nComma < 0) {
            // No comma is left, so this is the last item; any other index lies past the end of the
            // list.
            if (n != nIndex)
                return StringA();
            return nStart >= sText.GetLength() ? StringA() : sText.Substr(nStart);
        }
        if (n == nIndex) {
            StringA sItem = sText.Substr(nStart, static_cast<uint32_t>(nComma) - nStart);
            sItem.Trim();
            return sItem;
        }
        nStart = static_cast<uint32_t>(nComma) + 1;
    }
}

StringA GetArgument(const StringA& sLine, uint32_t nIndex)
{
    return GetListItem(GetCommandArguments(sLine), nIndex);
}

float GetArgumentFloat(const StringA& sLine, uint32_t nIndex)
{
    // The temporary text lives until the whole expression ends, so the pointer stays valid while
    // it is parsed.
    return ParseFloatC(GetArgument(sLine, nIndex).c_str());
}

int32_t GetArgumentInt(const StringA& sLine, uint32_t nIndex)
{
    // Through a float, as the commands always read numbers; 2^31 no longer fits.
    const float f = static_cast<float>(ParseIntC(GetArgument(sLine, nIndex).c_str()));
    // INT32_MAX itself rounds up to 2^31 as a float, and casting that to int32_t would be
    // undefined. Large values lose low digits on the way: 16777217 comes back as 16777216.
    return f >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(f);
}

float ParseFloatC(const char* pszText)
{
    if (!pszText)
        return 0.0f;
    const locale_t c = detail::CLocale();
    // Without the "C" locale the process's current one decides the decimal sign. Parsing stops at
    // the first character that does not fit, so "2.5m" reads as 2.5.
    const double d = c ? strtod_l(pszText, nullptr, c) : std::strtod(pszText, nullptr);
    return static_cast<float>(d);
}

int32_t ParseIntC(const char* pszText)
{
    if (!pszText)
        return 0;
    // strtoll stops at its own limits on overflow, so digit strings of any length still end in the
    // clamps below. "2.5" reads as 2.
    const long long n = std::strtoll(pszText, nullptr, 10);
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(n);
}

} // namespace ObjectCommands
