#pragma once
#include "platform/html/HtmlStyle.h"
#include "platform/html/HtmlTree.h"

#include <cstdint>

namespace html {

enum class BoxKind : uint8_t {
    Hidden,     // display:none, inside one, or never laid out
    Container,  // lays out its own children: blocks, and inline elements given a width
    Replaced,   // an image: its size comes from outside its content
    InlineBox,  // a run of text-level content inside its container's lines
    Text,
};

// One node's layout. Positions are of the border box, in pixels, relative
// to the border box of the container that placed it (offsetParent), and
// then in document coordinates (ax, ay).
struct LayoutBox {
    BoxKind kind = BoxKind::Hidden;
    bool blockLevel = false;
    TextAlign align = TextAlign::Left;
    long long margin[4] = {};
    long long padding[4] = {};
    bool autoMargin[2] = {};  // left, right
    long long cbWidth = 0;    // width of the containing block's content
    long long cbHeight = -1;  // its height when definite, else -1
    long long contentWidth = 0;
    long long definiteHeight = -1;  // content height fixed by the style (or an image), else -1
    uint32_t offsetParent = kNoNode;
    long long x = 0, y = 0, w = 0, h = 0;
    long long ax = 0, ay = 0;
    bool placed = false;  // inline boxes: a first line fragment has been taken

    bool IsAtomic() const { return !blockLevel && (kind == BoxKind::Container || kind == BoxKind::Replaced); }
};

} // namespace html
