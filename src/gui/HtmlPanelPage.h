#pragma once
// What the panel's page walk shares while one page loads: the laid-out
// document and the conversions between its pixels and the panel's units.

#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/HtmlPanel.h"
#include "platform/html/HtmlDocument.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Gui {

inline constexpr const char* kHtmlLog = "gui\\html";

struct HtmlPanel::Page {
    html::HtmlDocument& document;
    html::Element root = html::kNoElement;
    float2 scale;

    StringA attribute(html::Element element, std::string_view name) const;
};

// An element's rectangle in the panel's units.
struct HtmlPlace {
    float2 position;
    float2 size;
};
HtmlPlace PlaceOf(const html::ElementRect& location, const html::ElementRect& document, float2 panelSize);

// The start parameters' locale ("en" when none is known).
StringA HtmlLocale();
// The back buffer's width over its height (4:3 without a device).
float HtmlBackBufferAspect();

// A decimal integer with an optional sign, clamped to the 64-bit range;
// nothing for a text without digits.
std::optional<int64_t> ParseHtmlInteger(std::string_view text);
// A colour: "#" and up to six hexadecimal digits, or a decimal number taken
// modulo 2^32; nothing when neither reads.
std::optional<uint32_t> ParseHtmlColor(std::string_view text);
// An index below the limit, or nothing (logged as the page's error).
std::optional<uint32_t> ParseHtmlIndex(std::string_view text, uint32_t limit, const char* pszAttribute);

} // namespace Gui
