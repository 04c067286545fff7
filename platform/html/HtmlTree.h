#pragma once
#include "platform/html/HtmlStyle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace html {

constexpr uint32_t kNoNode = UINT32_MAX;

enum class NodeKind : uint8_t { Element, Text };

struct Node {
    NodeKind kind = NodeKind::Element;
    std::string tag;   // lower-case; empty for text
    std::string text;  // UTF-8 content of a text node
    std::vector<std::pair<std::string, std::string>> attributes;  // UTF-8, names lower-case
    uint32_t parent = kNoNode;
    std::vector<uint32_t> children;         // elements and text in order
    std::vector<uint32_t> elementChildren;  // elements only
    Style style;                            // from the "style" attribute, then changes made later
    uint32_t end = 0;                       // index past the node's last descendant
};

// A parsed page as a flat array of nodes (comments dropped) in document
// order: each node comes before its descendants, the root first, so walks
// over the whole tree are plain loops. Pages past the
// limits below are refused as a whole, so that hostile input costs bounded
// time and memory.
class HtmlTree {
public:
    static constexpr size_t kMaxPageBytes = 1 << 20;
    // The parser's time grows with the square of the nesting depth.
    static constexpr size_t kMaxStartTags = 8192;
    // Formatting elements the parser re-opens can multiply a small page.
    static constexpr size_t kMaxParserMemory = 32u << 20;
    static constexpr size_t kMaxNodes = 1 << 16;

    // Parses a Windows-1251 page (kept as UTF-8); false with a reason when
    // the page is refused.
    bool Parse(std::string_view page, std::string& error);
    void Clear();

    bool Empty() const { return m_nodes.empty(); }
    uint32_t Root() const { return m_nodes.empty() ? kNoNode : 0; }
    size_t Size() const { return m_nodes.size(); }
    const Node& At(uint32_t i) const { return m_nodes[i]; }
    Node& At(uint32_t i) { return m_nodes[i]; }
    bool IsElement(uint32_t i) const { return i < m_nodes.size() && m_nodes[i].kind == NodeKind::Element; }
    // The value of an attribute named without regard to case, or null.
    const std::string* FindAttribute(uint32_t e, std::string_view name) const;

private:
    std::vector<Node> m_nodes;
};

} // namespace html
