/*
 * Normalises choice texts and splits them into label and number pairs or into plain pieces. Both
 * splitters walk the text with Cut, which moves their position forward, and stop at the first
 * empty piece.
 */
#include "editors/EdaxChoiceList.h"

#include <cstdlib>

std::string EdaxNormaliseChoiceList(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // All-blank text would make find_last_not_of useless as an end, so it becomes an empty string
    // and then ";".
    std::string s = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(blanks) - first + 1);
    if (s.empty() || s.back() != ';')
        s += ';';
    return s;
}

namespace {
// The text from pos up to the separator (or the end); pos moves past it.
std::string Cut(const std::string& text, size_t& pos, char separator) {
    if (pos >= text.size())
        return {};
    size_t end = text.find(separator, pos);
    if (end == std::string::npos)
        end = text.size();
    std::string piece = text.substr(pos, end - pos);
    // Without a separator pos ends one past the size, and the check at the top then makes the next
    // call return an empty piece.
    pos = end + 1;
    return piece;
}
} // namespace

std::vector<std::pair<std::string, int>> EdaxChoiceEntries(const std::string& normalised) {
    std::vector<std::pair<std::string, int>> entries;
    size_t pos = 0;
    for (;;) {
        // "On:1;Off:0;" is cut into On, 1, Off and 0; the next cut is empty and ends the loop.
        std::string label = Cut(normalised, pos, ':');
        if (label.empty())
            break;
        const std::string value = Cut(normalised, pos, ';');
        entries.emplace_back(std::move(label), std::atoi(value.c_str()));
    }
    return entries;
}

std::vector<std::string> EdaxChoicePieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (;;) {
        std::string piece = Cut(text, pos, ';');
        if (piece.empty())
            break;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}
