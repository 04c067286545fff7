/*
 * Turns the text of a style attribute into fields of a Style, and a parsed Length into whole
 * pixels. ApplyDeclarations cuts the text at semicolons and at the first colon, and Apply matches
 * the name and sends the value through ParseLength, directly or by way of the two box helpers. A
 * length field is written only after its whole value has been accepted, so an unreadable
 * declaration leaves an earlier one standing. Declarations act in order, the later one
 * overwriting. The text is handled as views into the caller's buffer, and nothing keeps them
 * afterwards.
 */
#include "platform/html/HtmlStyle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace html {
namespace {

bool IsCssSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view TrimCss(std::string_view s) {
    while (!s.empty() && IsCssSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsCssSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only and without the locale, so bytes above 127 must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Splits a shorthand value into at most four lengths; false when any of
// them is unreadable or there are more than four.
bool ParseBoxValues(std::string_view value, bool allowAuto, bool allowNegative, Length (&out)[4]) {
    // Collected here first: a bad third value must not leave the first two already written to out.
    Length parts[4];
    int count = 0;
    while (true) {
        value = TrimCss(value);
        if (value.empty())
            break;
        size_t end = 0;
        while (end < value.size() && !IsCssSpace(value[end]))
            ++end;
        // The count is tested before parsing, so a fifth value is refused without touching
        // parts[4].
        if (count == 4 || !ParseLength(value.substr(0, end), allowAuto, parts[count]))
            return false;
        // Auto carries the value 0 and so passes this test.
        if (!allowNegative && parts[count].value < 0)
            return false;
        ++count;
        value.remove_prefix(end);
    }
    if (count == 0)
        return false;
    // top right bottom left, the missing ones copied from their opposite.
    out[kTop] = parts[0];
    // With "1px 2px" the top is 1, right 2, bottom 1 and left 2. Left falls back on out[kRight],
    // so right has to be filled first.
    out[kRight] = count > 1 ? parts[1] : parts[0];
    out[kBottom] = count > 2 ? parts[2] : parts[0];
    out[kLeft] = count > 3 ? parts[3] : out[kRight];
    return true;
}

// Handles names such as "margin-left" by comparing what follows the prefix with the four sides.
// True means the name was recognised, even if its value was unreadable and the box kept its old
// length.
bool ApplySide(std::string_view name, std::string_view prefix, std::string_view value, bool allowAuto,
               bool allowNegative, Length (&box)[4]) {
    if (name.size() <= prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix))
        return false;
    // Listed in the order of the Side enum, because the index found here is used directly on box.
    static constexpr std::string_view kSides[4] = {"top", "right", "bottom", "left"};
    const std::string_view side = name.substr(prefix.size());
    for (int i = 0; i < 4; ++i) {
        if (EqualsNoCase(side, kSides[i])) {
            Length l;
            if (ParseLength(value, allowAuto, l) && (allowNegative || l.value >= 0))
                box[i] = l;
            return true;
        }
    }
    return false;
}

} // namespace

// Rounds to the nearest pixel with halves going away from zero: 2.5px gives 3, -2.5px gives -3,
// and 50% of 301 gives 151.
long long Length::Resolve(long long base, long long fallback) const {
    switch (unit) {
    case Unit::Px: return std::llround(value);
    case Unit::Percent: return std::llround(static_cast<double>(base) * value / 100.0);
    case Unit::Auto: break;
    }
    return fallback;
}

// Strips the unit from the end, then requires the number to fill all that remains. A bare number
// counts as pixels, and out is untouched on failure.
bool ParseLength(std::string_view text, bool allowAuto, Length& out) {
    text = TrimCss(text);
    if (allowAuto && EqualsNoCase(text, "auto")) {
        out = Length{};
        return true;
    }
    Length::Unit unit = Length::Unit::Px;
    if (EndsWithNoCase(text, "px")) {
        text.remove_suffix(2);
    } else if (!text.empty() && text.back() == '%') {
        unit = Length::Unit::Percent;
        text.remove_suffix(1);
    }
    // from_chars does not accept a leading plus, so one is removed here; a second one is refused
    // below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    double v = 0;
    // The fixed format takes no exponent, so "1e3" stops at the "e" and fails the test that the
    // whole text was read. The same test refuses "10em" and "10 px".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return false;
    out.unit = unit;
    // The cut applies to the number whatever its unit: "5000000px" becomes 1048576 pixels.
    out.value = std::clamp(v, -kMaxLength, kMaxLength);
    return true;
}

void Style::ApplyDeclarations(std::string_view text) {
    while (!text.empty()) {
        // find gives npos when no semicolon is left; the minimum turns that into the text's end,
        // so the last declaration needs no terminator.
        const size_t end = std::min(text.find(';'), text.size());
        const std::string_view decl = text.substr(0, end);
        // Steps over the semicolon as well, but not past the end when there was none.
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t colon = decl.find(':');
        if (colon != std::string_view::npos)
            Apply(decl.substr(0, colon), decl.substr(colon + 1));
    }
}

void Style::Apply(std::string_view name, std::string_view value) {
    name = TrimCss(name);
    value = TrimCss(value);
    // The marker is removed but gives no priority: a later plain declaration still wins. "10px !
    // important" loses nine letters, then the "!", and leaves "10px". Without the "!" the value
    // stays whole and is judged as it is.
    if (EndsWithNoCase(value, "important")) {
        const std::string_view rest = TrimCss(value.substr(0, value.size() - 9));
        if (!rest.empty() && rest.back() == '!')
            value = TrimCss(rest.substr(0, rest.size() - 1));
    }

    // Ties a property name to the member it sets, so that properties holding one length share one
    // loop.
    struct Single {
        std::string_view name;
        Length Style::*field;
        bool allowAuto;
    };
    static constexpr Single kSingles[] = {
        {"width", &Style::width, true},
        {"min-width", &Style::minWidth, false},
        {"height", &Style::height, true},
        {"min-height", &Style::minHeight, false},
    };
    for (const Single& s : kSingles) {
        if (EqualsNoCase(name, s.name)) {
            Length l;
            // Negative sizes are ignored, while auto passes with its value of 0.
            if (ParseLength(value, s.allowAuto, l) && l.value >= 0)
                this->*s.field = l;
            return;
        }
    }
    if (EqualsNoCase(name, "margin")) {
        ParseBoxValues(value, true, true, margin);
    } else if (EqualsNoCase(name, "padding")) {
        ParseBoxValues(value, false, false, padding);
    } else if (ApplySide(name, "margin-", value, true, true, margin) ||
               ApplySide(name, "padding-", value, false, false, padding)) {
    } else if (EqualsNoCase(name, "display")) {
        // Any value starting with "inline", "inline-block" included, becomes Inline. An empty
        // value keeps the earlier setting.
        if (EqualsNoCase(value, "none"))
            display = Display::None;
        else if (value.size() >= 6 && EqualsNoCase(value.substr(0, 6), "inline"))
            display = Display::Inline;
        else if (!value.empty())
            display = Display::Block;  // block, list-item, table and the like flow as blocks
    } else if (EqualsNoCase(name, "text-align")) {
        // Justified text is set as left-aligned; values not listed here change nothing.
        if (EqualsNoCase(value, "left") || EqualsNoCase(value, "justify"))
            textAlign = TextAlign::Left;
        else if (EqualsNoCase(value, "right"))
            textAlign = TextAlign::Right;
        else if (EqualsNoCase(value, "center"))
            textAlign = TextAlign::Center;
    }
}

} // namespace html
