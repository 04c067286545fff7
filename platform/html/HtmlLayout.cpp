/*
 * Computes a box for each node of an HTML tree in several passes over flat arrays indexed by node.
 * Classify decides how each node flows, ResolveWidths works downwards from parents to children, a
 * backward loop then finds heights from the children up, and PlaceInDocument turns parent-relative
 * positions into page coordinates. The passes rely on a parent's index being lower than its
 * children's, and each reads what the earlier ones stored in m_boxes, so their order is fixed.
 * Word widths and image sizes are cached apart from the boxes and survive from one Run to the
 * next.
 */
#include "platform/html/HtmlLayout.h"

#include "platform/html/LineBuilder.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string_view>

namespace html {
namespace {

constexpr long long kMaxPixels = static_cast<long long>(kMaxLength);

// Margins may be negative, so lengths clamp on both sides, while sizes stop at zero.
long long ClampLength(long long v) { return std::clamp(v, -kMaxPixels, kMaxPixels); }
long long ClampSize(long long v) { return std::clamp(v, 0LL, kMaxPixels); }

// Half the int range on each side lets a caller subtract two coordinates, as in right - left,
// without overflow: 1073741823 + 1073741824 is exactly INT_MAX.
int ToCoordinate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); }

bool IsCollapsible(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

constexpr std::array<std::string_view, 9> kHiddenTags = {
    "head", "title", "script", "style", "meta", "link", "base", "template", "noscript"};
constexpr std::array<std::string_view, 44> kBlockTags = {
    "html", "body", "div", "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "dl", "dt",
    "dd", "table", "caption", "thead", "tbody", "tfoot", "tr", "td", "th", "center", "form", "pre",
    "blockquote", "hr", "address", "section", "article", "header", "footer", "nav", "aside", "main",
    "figure", "figcaption", "fieldset", "legend", "menu", "dir", "frameset"};

// Elements flow as the usual defaults give; anything unknown is text-level.
Display DefaultDisplay(const std::string& tag) {
    if (std::find(kHiddenTags.begin(), kHiddenTags.end(), tag) != kHiddenTags.end())
        return Display::None;
    if (std::find(kBlockTags.begin(), kBlockTags.end(), tag) != kBlockTags.end())
        return Display::Block;
    return Display::Inline;
}

} // namespace

HtmlLayout::HtmlLayout(const TextMetrics& metrics, const ImageSizeQuery& images)
    : m_metrics(metrics), m_images(images) {}

// Drops the cached words and image sizes as well as the boxes. These depend on the page and not on
// the view size, so Run clears only the boxes while the node count stays the same.
void HtmlLayout::Reset(size_t nodeCount) {
    m_boxes.assign(nodeCount, LayoutBox{});
    m_tokens.assign(nodeCount, {});
    m_tokensReady.assign(nodeCount, false);
    m_imageSizes.assign(nodeCount, ImageSize{});
    m_minHeight = 0;
}

void HtmlLayout::Run(const HtmlTree& tree, int width, int height) {
    if (m_boxes.size() != tree.Size())
        Reset(tree.Size());
    std::fill(m_boxes.begin(), m_boxes.end(), LayoutBox{});
    m_minHeight = 0;
    if (tree.Empty())
        return;
    m_spaceWidth = Measure(" ");
    Classify(tree);
    ResolveWidths(tree, ClampSize(width), ClampSize(height));
    // Backwards, so that each child has its final size before its container stacks it.
    for (size_t i = tree.Size(); i-- > 0;) {
        LayoutBox& b = m_boxes[i];
        if (b.kind == BoxKind::Container) {
            LayOutContainer(tree, static_cast<uint32_t>(i));
        } else if (b.kind == BoxKind::Replaced) {
            // For an image, ResolveImage has already put the final content height in
            // definiteHeight.
            b.w = b.contentWidth + b.padding[kLeft] + b.padding[kRight];
            b.h = b.definiteHeight + b.padding[kTop] + b.padding[kBottom];
        }
    }
    PlaceInDocument(tree);
    // The root fills at least the view it is measured for, as a page fills
    // its window; the height its content needs is kept apart.
    LayoutBox& root = m_boxes[tree.Root()];
    // Runs after PlaceInDocument so that m_minHeight does not include the stretch. A 600 pixel
    // view with root margins of 8 above and below gives a root height of at least 584.
    if (root.kind == BoxKind::Container)
        root.h = std::max(root.h, ClampSize(height) - root.margin[kTop] - root.margin[kBottom]);
}

// Works in two passes. The forward one passes hiding and text alignment from parent to child; the
// backward one promotes inline elements according to what they hold.
void HtmlLayout::Classify(const HtmlTree& tree) {
    for (uint32_t i = 0; i < tree.Size(); ++i) {
        const Node& n = tree.At(i);
        LayoutBox& b = m_boxes[i];
        const bool parentHidden = n.parent != kNoNode && m_boxes[n.parent].kind == BoxKind::Hidden;
        if (n.kind == NodeKind::Text) {
            b.kind = parentHidden ? BoxKind::Hidden : BoxKind::Text;
            continue;
        }
        // A display set by style outranks the tag's default, so a tag from kHiddenTags can be
        // shown and a block tag can be made inline.
        const Display display = n.style.display != Display::Default ? n.style.display : DefaultDisplay(n.tag);
        if (parentHidden || display == Display::None) {
            b.kind = BoxKind::Hidden;
        } else if (n.tag == "img" && n.parent != kNoNode) {
            b.kind = BoxKind::Replaced;
            b.blockLevel = display == Display::Block;
        } else if (display == Display::Block || n.parent == kNoNode) {
            // The root lands here whatever its tag or style, unless it is hidden, so there is a
            // container to start the layout from.
            b.kind = BoxKind::Container;
            b.blockLevel = true;
        } else {
            b.kind = BoxKind::InlineBox;
        }
        if (n.style.textAlign != TextAlign::Inherit)
            b.align = n.style.textAlign;
        else if (n.parent != kNoNode)
            b.align = m_boxes[n.parent].align;
    }
    // Children before parents: an inline element holding a block flows as a
    // block itself, and one given a width is placed whole, like an image.
    for (size_t i = tree.Size(); i-- > 0;) {
        LayoutBox& b = m_boxes[i];
        const Node& n = tree.At(static_cast<uint32_t>(i));
        if (b.kind != BoxKind::InlineBox || n.tag == "br")
            continue;
        // Looking at direct children is enough, because they were promoted first: with a div
        // inside a b inside a span, the b becomes a block and then the span sees a block child.
        const bool holdsBlock = std::any_of(n.elementChildren.begin(), n.elementChildren.end(), [&](uint32_t c) {
            return m_boxes[c].blockLevel && m_boxes[c].kind != BoxKind::Hidden;
        });
        if (holdsBlock) {
            b.kind = BoxKind::Container;
            b.blockLevel = true;
        } else if (!n.style.width.IsAuto() || !n.style.minWidth.IsAuto()) {
            // blockLevel stays false here, which makes LayOutContainer hand the box to a line and
            // FeedInline place it as one atomic piece.
            b.kind = BoxKind::Container;
        }
    }
}

// Goes forward because a child's percentages and automatic width need its parent's contentWidth,
// which must be resolved already.
void HtmlLayout::ResolveWidths(const HtmlTree& tree, long long width, long long height) {
    for (uint32_t i = 0; i < tree.Size(); ++i) {
        LayoutBox& b = m_boxes[i];
        if (b.kind == BoxKind::Hidden || b.kind == BoxKind::Text)
            continue;
        const Node& n = tree.At(i);
        if (n.parent == kNoNode) {
            b.cbWidth = width;
            b.cbHeight = height;
        } else {
            const LayoutBox& p = m_boxes[n.parent];
            // Only a container sets a new reference size. An inline parent passes on the one it
            // was given, so an image with width 50% in a span is measured against the block around
            // the span.
            const bool establishes = p.kind == BoxKind::Container;
            b.cbWidth = establishes ? p.contentWidth : p.cbWidth;
            b.cbHeight = establishes ? p.definiteHeight : p.cbHeight;
        }
        const Style& s = n.style;
        for (int side = 0; side < 4; ++side) {
            // Vertical margins and paddings resolve against the width too, as CSS defines it.
            b.margin[side] = ClampLength(s.margin[side].Resolve(b.cbWidth));
            b.padding[side] = ClampSize(s.padding[side].Resolve(b.cbWidth));
        }
        b.autoMargin[0] = s.margin[kLeft].IsAuto();
        b.autoMargin[1] = s.margin[kRight].IsAuto();
        if (b.kind == BoxKind::Replaced) {
            ResolveImage(tree, i);
            continue;
        }
        if (b.kind != BoxKind::Container)
            continue;
        const long long horizontal = b.padding[kLeft] + b.padding[kRight];
        long long content = 0;
        if (b.blockLevel && s.width.IsAuto())
            content = b.cbWidth - b.margin[kLeft] - b.margin[kRight] - horizontal;
        else
            content = s.width.Resolve(b.cbWidth);
        // This is the width inside the padding. An automatic block in a 400 pixel parent with no
        // margins and 10 pixels of padding on each side gets 380; min-width can then push it past
        // the parent.
        content = ClampSize(std::max(content, s.minWidth.Resolve(b.cbWidth)));
        b.contentWidth = content;
        if (b.blockLevel && !s.width.IsAuto() && (b.autoMargin[0] || b.autoMargin[1])) {
            // Auto side margins share what the width leaves free.
            const long long free =
                std::max(0LL, b.cbWidth - content - horizontal - b.margin[kLeft] - b.margin[kRight]);
            if (b.autoMargin[0] && b.autoMargin[1]) {
                // The right side takes the remainder so that no pixel is lost: 301 free pixels
                // split into 150 and 151.
                b.margin[kLeft] = free / 2;
                b.margin[kRight] = free - free / 2;
            } else if (b.autoMargin[0]) {
                b.margin[kLeft] = free;
            } else {
                b.margin[kRight] = free;
            }
        }
        // A negative cbHeight means the containing block's height is not known in advance. A
        // percentage then has nothing to refer to, and the height is left to the content.
        if (s.height.unit == Length::Unit::Px || (s.height.unit == Length::Unit::Percent && b.cbHeight >= 0))
            b.definiteHeight = ClampSize(s.height.Resolve(b.cbHeight));
    }
}

// Settles an image's size from its style, then its attributes, then its natural size, and stores
// it as contentWidth and definiteHeight.
void HtmlLayout::ResolveImage(const HtmlTree& tree, uint32_t e) {
    LayoutBox& b = m_boxes[e];
    const Style& s = tree.At(e).style;
    // The style outranks the element's own width and height attributes.
    auto given = [&](const Length& styled, const char* attribute, long long base, long long& out) {
        Length l = styled;
        if (l.IsAuto()) {
            const std::string* a = tree.FindAttribute(e, attribute);
            // A missing, unreadable or negative attribute counts as not given, which leaves that
            // side to the natural size.
            if (!a || !ParseLength(*a, false, l) || l.value < 0)
                return false;
        }
        if (l.unit == Length::Unit::Percent && base < 0)
            return false;
        out = ClampSize(l.Resolve(base));
        return true;
    };
    long long w = 0, h = 0;
    const bool hasW = given(s.width, "width", b.cbWidth, w);
    const bool hasH = given(s.height, "height", b.cbHeight, h);
    // With both sides given the picture is not looked up at all. With one given, a 200 by 100
    // picture at width 50 gets height 50 * 100 / 200 = 25; the divisor is tested first, so an
    // unknown size cannot divide by zero.
    if (!hasW || !hasH) {
        ImageSize& natural = m_imageSizes[e];
        if (!natural.asked) {
            // Set before the query so that a failed lookup is remembered too and not repeated on
            // each layout.
            natural.asked = true;
            const std::string* src = tree.FindAttribute(e, "src");
            int nw = 0, nh = 0;
            if (m_images && src && m_images(os::TextCodec::Utf8ToCp1251(*src), nw, nh)) {
                natural.known = true;
                natural.width = ClampSize(nw);
                natural.height = ClampSize(nh);
            }
        }
        // One side given keeps the picture's proportions when they are known.
        if (hasW)
            h = natural.width > 0 ? ClampSize(w * natural.height / natural.width) : natural.height;
        else if (hasH)
            w = natural.height > 0 ? ClampSize(h * natural.width / natural.height) : natural.width;
        else
            w = natural.width, h = natural.height;
    }
    // The minimums apply after the proportions, so a side raised by one does not rescale the
    // other.
    b.contentWidth = ClampSize(std::max(w, s.minWidth.Resolve(b.cbWidth)));
    b.definiteHeight = ClampSize(std::max(h, s.minHeight.Resolve(std::max(b.cbHeight, 0LL))));
}

// Stacks the children from top to bottom with a pen that marks the next free y inside this box.
// Consecutive inline children share one LineBuilder, and a block child ends that run. Adjacent
// margins add up and do not collapse: 10 below one block and 20 above the next leave a gap of 30.
void HtmlLayout::LayOutContainer(const HtmlTree& tree, uint32_t c) {
    LayoutBox& b = m_boxes[c];
    const LineBuilder::Frame frame{c,
                                   b.padding[kLeft],
                                   0,
                                   b.contentWidth,
                                   b.align,
                                   ClampSize(m_metrics.lineHeight),
                                   m_spaceWidth};
    long long pen = b.padding[kTop];
    std::optional<LineBuilder> line;
    for (uint32_t child : tree.At(c).children) {
        LayoutBox& k = m_boxes[child];
        if (k.kind == BoxKind::Hidden)
            continue;
        if (!k.blockLevel) {
            if (!line) {
                LineBuilder::Frame f = frame;
                // The shared frame has top 0 as a placeholder; each run of lines starts at the
                // pen's current position.
                f.top = pen;
                line.emplace(m_boxes, f);
            }
            FeedInline(tree, child, *line);
            continue;
        }
        if (line) {
            // Finish gives the y where the run of lines ends, so the block must be placed after
            // it.
            pen = line->Finish();
            line.reset();
        }
        // Positions are relative to the container's border box, whose own place is not known yet;
        // PlaceInDocument adds the offsets up.
        k.offsetParent = c;
        k.x = b.padding[kLeft] + k.margin[kLeft];
        k.y = pen + k.margin[kTop];
        pen = ClampLength(k.y + k.h + k.margin[kBottom]);
    }
    if (line)
        pen = line->Finish();
    long long content = std::max(0LL, pen - b.padding[kTop]);
    // A definite height replaces the content's height even when the content is taller, and the
    // children then run past the box. min-height can still raise the result.
    if (b.definiteHeight >= 0)
        content = b.definiteHeight;
    content = std::max(content, tree.At(c).style.minHeight.Resolve(std::max(b.cbHeight, 0LL)));
    b.w = b.contentWidth + b.padding[kLeft] + b.padding[kRight];
    b.h = ClampSize(content) + b.padding[kTop] + b.padding[kBottom];
}

// Feeds one inline child and its descendants to the line in document order. It walks with its own
// stack, so deeply nested markup does not deepen the call stack.
void HtmlLayout::FeedInline(const HtmlTree& tree, uint32_t first, LineBuilder& line) {
    // True when the walk goes on into the node's children.
    auto enter = [&](uint32_t n) {
        const LayoutBox& b = m_boxes[n];
        switch (b.kind) {
        case BoxKind::Hidden: return false;
        case BoxKind::Text:
            for (const Token& t : Tokens(tree, n)) {
                // A token of length zero stands for a run of white space.
                if (t.length == 0)
                    line.Space();
                else
                    line.Word(t.width);
            }
            return false;
        case BoxKind::Container:
        // The backward loop in Run has sized these boxes already, so the line places them whole
        // and the walk does not go inside.
        case BoxKind::Replaced: line.Atomic(n); return false;
        case BoxKind::InlineBox: break;
        }
        if (tree.At(n).tag == "br") {
            line.Break(n);
            return false;
        }
        line.Open(n);
        return true;
    };
    // The stack is a member so that its storage is reused between calls; it has to start empty
    // each time.
    m_walk.clear();
    if (enter(first))
        m_walk.emplace_back(first, 0);
    while (!m_walk.empty()) {
        // Node and child position are copied out because emplace_back below may move the stack's
        // entries.
        const uint32_t n = m_walk.back().first;
        const std::vector<uint32_t>& children = tree.At(n).children;
        const size_t next = m_walk.back().second++;
        if (next == children.size()) {
            // Reached once the children are used up, so each Open gets its Close in nested order.
            line.Close(n);
            m_walk.pop_back();
        } else if (enter(children[next])) {
            m_walk.emplace_back(children[next], 0);
        }
    }
}

// Forward order means that the offset parent's absolute position is ready when a box adds its own.
// A child at x 10 in a parent at 30 ends up at 40.
void HtmlLayout::PlaceInDocument(const HtmlTree& tree) {
    long long bottom = 0;
    for (uint32_t i = 0; i < tree.Size(); ++i) {
        LayoutBox& b = m_boxes[i];
        if (b.kind == BoxKind::Hidden || b.kind == BoxKind::Text)
            continue;
        if (tree.At(i).parent == kNoNode) {
            b.x = b.margin[kLeft];
            b.y = b.margin[kTop];
            bottom = b.y + b.h + b.margin[kBottom];
        }
        if (b.offsetParent != kNoNode) {
            b.ax = m_boxes[b.offsetParent].ax + b.x;
            b.ay = m_boxes[b.offsetParent].ay + b.y;
        } else {
            b.ax = b.x;
            b.ay = b.y;
        }
        // Descendants that run past a fixed-height ancestor still count towards the page's height.
        bottom = std::max(bottom, b.ay + b.h);
    }
    m_minHeight = ToCoordinate(std::max(0LL, bottom));
}

ElementRect HtmlLayout::Location(uint32_t e) const {
    if (e >= m_boxes.size())
        return {};
    const LayoutBox& b = m_boxes[e];
    // Text nodes have no rectangle of their own; an empty one is returned, as for a hidden node.
    if (b.kind == BoxKind::Hidden || b.kind == BoxKind::Text)
        return {};
    return {ToCoordinate(b.ax), ToCoordinate(b.ay), ToCoordinate(b.ax + b.w), ToCoordinate(b.ay + b.h)};
}

bool HtmlLayout::IsHidden(uint32_t e) const {
    return e < m_boxes.size() && m_boxes[e].kind == BoxKind::Hidden;
}

const std::vector<HtmlLayout::Token>& HtmlLayout::Tokens(const HtmlTree& tree, uint32_t text) {
    std::vector<Token>& tokens = m_tokens[text];
    // Words are split and measured once per page, so a new layout at another size reuses their
    // widths.
    if (m_tokensReady[text])
        return tokens;
    m_tokensReady[text] = true;
    const std::string& s = tree.At(text).text;
    for (size_t i = 0; i < s.size();) {
        size_t j = i;
        if (IsCollapsible(s[i])) {
            while (j < s.size() && IsCollapsible(s[j]))
                ++j;
            // The whole run becomes one token: "a", two spaces and "b" give a word at 0, a space
            // at 1 and a word at 3.
            tokens.push_back({static_cast<uint32_t>(i), 0, 0});
        } else {
            while (j < s.size() && !IsCollapsible(s[j]))
                ++j;
            tokens.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j - i),
                              Measure(std::string_view(s).substr(i, j - i))});
        }
        i = j;
    }
    return tokens;
}

long long HtmlLayout::Measure(std::string_view utf8) const {
    // Without a width callback all text measures zero, and a negative result from the callback is
    // raised to zero.
    return m_metrics.width ? ClampSize(m_metrics.width(utf8)) : 0;
}

} // namespace html
