/*
 * Lets layout tests check where an element ends up by its id, with text widths that can be worked
 * out by hand. Monospace supplies the text measurer for a document. Once the document is measured,
 * ExpectRect looks the element up through FindById and compares its four edges, labelling each
 * failure with the id.
 */
#pragma once
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace htmltest {

// Monospaced text: every character (not byte) is 10 pixels wide, lines 12.
inline int CharCount(std::string_view utf8) {
    // UTF-8 continuation bytes have the top bits 10 and are skipped: "é" is 0xC3 0xA9, so only
    // 0xC3 counts.
    int n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

inline html::TextMetrics Monospace() { return {[](std::string_view s) { return 10 * CharCount(s); }, 12}; }

// The first element, in document order, whose "id" is `id`.
inline html::Element FindById(const html::HtmlDocument& doc, const std::string& id) {
    std::vector<html::Element> stack{doc.Root()};
    while (!stack.empty()) {
        const html::Element e = stack.back();
        stack.pop_back();
        if (e == html::kNoElement)
            continue;
        if (doc.Attribute(e, "id") == id)
            return e;
        // Children are pushed last to first so that the first child is popped next, which keeps
        // document order.
        for (size_t i = doc.ChildCount(e); i-- > 0;)
            stack.push_back(doc.NthChild(e, i));
    }
    return html::kNoElement;
}

struct Rect {
    int left, top, right, bottom;
};

inline void ExpectRect(const html::HtmlDocument& doc, const std::string& id, Rect r) {
    const html::Element e = FindById(doc, id);
    ASSERT_NE(e, html::kNoElement) << id;
    const html::ElementRect got = doc.Location(e);
    EXPECT_EQ(got.left, r.left) << id;
    EXPECT_EQ(got.top, r.top) << id;
    EXPECT_EQ(got.right, r.right) << id;
    EXPECT_EQ(got.bottom, r.bottom) << id;
}

} // namespace htmltest
