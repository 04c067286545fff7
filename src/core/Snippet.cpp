/*
 * Cuts a marked piece out of a text.
 */
#include "core/Snippet.h"

StringA ExtractSnippet(const StringA& marker, const StringA& text)
{
    static const StringA kClose("</SNIPPET>");
    if (marker.IsEmpty())
        return StringA();
    const int at = text.Find(marker);
    if (at < 0)
        return StringA();
    // Searching from the marker's end passes over closing tags that belong to earlier pieces.
    const int from = at + int(marker.GetLength());
    const int to = text.Find(kClose, from);
    if (to < 0)
        return StringA();
    return text.Substr(uint32_t(from), uint32_t(to - from));
}
