/*
 * Joins a parsed page, its layout and its text conversion behind opaque element handles. A handle
 * is the node's index plus one, which leaves 0 for "no element"; Index undoes this, and queries
 * answer a rejected handle with an empty value. A load fills the tree and clears the layout,
 * Measure records the view size and computes the boxes, and the geometry queries read the boxes of
 * the last run.
 */
#include "platform/html/HtmlDocument.h"

#include "platform/html/HtmlLayout.h"
#include "platform/html/HtmlTree.h"
#include "platform/os/TextCodec.h"

#include <optional>

namespace html {

struct HtmlDocument::Impl {
    Impl(TextMetrics m, ImageSizeQuery q) : metrics(std::move(m)), images(std::move(q)), layout(metrics, images) {}

    // Node index of a handle when it names an element of this document.
    std::optional<uint32_t> Index(Element e) const {
        // Zero is tested first because e - 1 would wrap around to the largest index.
        if (e == kNoElement || !tree.IsElement(e - 1))
            return std::nullopt;
        return e - 1;
    }

    // Members are initialised in declaration order, and layout is built from metrics and images,
    // so those two must stay above it.
    TextMetrics metrics;
    ImageSizeQuery images;
    HtmlTree tree;
    HtmlLayout layout;
    std::string baseUrl;
    std::string error;
    int width = 0, height = 0;
};

HtmlDocument::HtmlDocument(TextMetrics metrics, ImageSizeQuery images)
    : m_impl(std::make_unique<Impl>(std::move(metrics), std::move(images))) {}

HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::LoadFromMemory(std::string_view bytes, const std::string& baseUrl) {
    Impl& d = *m_impl;
    d.baseUrl = baseUrl;
    d.error.clear();
    d.width = d.height = 0;
    const bool parsed = d.tree.Parse(bytes, d.error);
    // Done even when parsing fails. HtmlLayout::Run resets itself only when the node count
    // changes, so a new page with as many nodes as the last would otherwise be laid out with the
    // old page's word widths and image sizes.
    d.layout.Reset(d.tree.Size());
    return parsed;
}

const std::string& HtmlDocument::BaseUrl() const { return m_impl->baseUrl; }
const std::string& HtmlDocument::Error() const { return m_impl->error; }

Element HtmlDocument::Root() const { return m_impl->tree.Empty() ? kNoElement : m_impl->tree.Root() + 1; }

void HtmlDocument::Measure(int width, int height) {
    m_impl->width = width;
    m_impl->height = height;
    m_impl->layout.Run(m_impl->tree, width, height);
}

int HtmlDocument::DocumentMinHeight() const { return m_impl->layout.MinHeight(); }

ElementRect HtmlDocument::Location(Element e) const {
    const auto i = m_impl->Index(e);
    return i ? m_impl->layout.Location(*i) : ElementRect{};
}

bool HtmlDocument::IsDisplayed(Element e) const {
    const auto i = m_impl->Index(e);
    return i && !m_impl->layout.IsHidden(*i);
}

std::string HtmlDocument::Tag(Element e) const {
    const auto i = m_impl->Index(e);
    return i ? m_impl->tree.At(*i).tag : std::string();
}

std::string HtmlDocument::Attribute(Element e, std::string_view name) const {
    const auto i = m_impl->Index(e);
    const std::string* value = i ? m_impl->tree.FindAttribute(*i, name) : nullptr;
    return value ? os::TextCodec::Utf8ToCp1251(*value) : std::string();
}

std::string HtmlDocument::InnerText(Element e) const {
    const auto i = m_impl->Index(e);
    if (!i)
        return {};
    // Descendants follow their element directly in the node array.
    const HtmlTree& tree = m_impl->tree;
    std::string text;
    for (uint32_t n = *i + 1; n < tree.At(*i).end; ++n)
        if (tree.At(n).kind == NodeKind::Text)
            text += tree.At(n).text;
    return os::TextCodec::Utf8ToCp1251(text);
}

void HtmlDocument::SetStyleAttribute(Element e, std::string_view name, std::string_view value) {
    // Changes only the style in the tree; boxes keep their old geometry until Update or Measure
    // runs.
    if (const auto i = m_impl->Index(e))
        m_impl->tree.At(*i).style.Apply(os::TextCodec::Cp1251ToUtf8(name), os::TextCodec::Cp1251ToUtf8(value));
}

// Lays out the whole page whichever element is passed. A load zeroes the stored size, so Measure
// has to come first.
void HtmlDocument::Update(Element) { m_impl->layout.Run(m_impl->tree, m_impl->width, m_impl->height); }

size_t HtmlDocument::ChildCount(Element e) const {
    const auto i = m_impl->Index(e);
    return i ? m_impl->tree.At(*i).elementChildren.size() : 0;
}

Element HtmlDocument::NthChild(Element e, size_t n) const {
    const auto i = m_impl->Index(e);
    if (!i || n >= m_impl->tree.At(*i).elementChildren.size())
        return kNoElement;
    return m_impl->tree.At(*i).elementChildren[n] + 1;
}

} // namespace html
