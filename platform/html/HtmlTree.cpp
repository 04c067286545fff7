/*
 * Parses a page with gumbo and copies the result into the flat node array. Parse checks size and
 * tag count on the raw bytes, converts them to UTF-8, and lets gumbo build its tree inside a
 * ParserArena. An explicit stack then walks that tree, so deep nesting costs heap and not call
 * stack, and a backward pass fills in where each subtree ends. Names, text and attribute values
 * are copied into the nodes, so nothing refers to the arena or the converted text once Parse
 * returns.
 */
#include "platform/html/HtmlTree.h"

#include "platform/os/TextCodec.h"

#include <gumbo.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>

namespace html {
namespace {

// Every block the parser takes comes from here: the total is capped, and
// the whole output is released at once without walking the parser's tree.
class ParserArena {
public:
    // The list is circular with m_head as its sentinel, so linking and unlinking need no case for
    // an empty list or its ends.
    explicit ParserArena(size_t limit) : m_limit(limit) { m_head.prev = m_head.next = &m_head; }
    ~ParserArena() {
        for (Block* b = m_head.next; b != &m_head;) {
            // The link lives inside the block, so it is read before the block is freed.
            Block* next = b->next;
            std::free(b);
            b = next;
        }
    }
    ParserArena(const ParserArena&) = delete;
    ParserArena& operator=(const ParserArena&) = delete;

    // Called by gumbo through options.allocator, with the arena as userdata. On failure it jumps
    // back into Parse instead of returning null; blocks handed out so far stay linked and are
    // freed by the destructor.
    static void* Allocate(void* self, size_t size) {
        auto* arena = static_cast<ParserArena*>(self);
        Block* b = nullptr;
        // m_used never exceeds m_limit, so the subtraction cannot wrap, whereas m_used + size
        // could.
        if (size <= arena->m_limit - arena->m_used)
            b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!b)
            std::longjmp(arena->m_overflow, 1);  // only C frames of the parser lie between
        arena->m_used += size;
        b->size = size;
        b->prev = &arena->m_head;
        b->next = arena->m_head.next;
        b->next->prev = b;
        arena->m_head.next = b;
        // The caller gets the memory just past the header; Deallocate steps back by one Block to
        // find it again.
        return b + 1;
    }

    static void Deallocate(void* self, void* p) {
        if (!p)
            return;
        auto* arena = static_cast<ParserArena*>(self);
        Block* b = static_cast<Block*>(p) - 1;
        // Freed bytes become available again, so the limit is on memory held at one time, headers
        // not counted.
        arena->m_used -= b->size;
        b->prev->next = b->next;
        b->next->prev = b->prev;
        std::free(b);
    }

    // Null when the parser ran past the limit.
    GumboOutput* Parse(std::string_view text) {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &ParserArena::Allocate;
        options.deallocator = &ParserArena::Deallocate;
        options.userdata = this;
        options.max_errors = 0;  // parse errors are not kept
        // The direct call gives 0 and goes on to parse; a jump from Allocate arrives here with 1.
        // The jump target is valid only while this method is running.
        if (setjmp(m_overflow) != 0)
            return nullptr;
        return gumbo_parse_with_options(&options, text.data(), text.size());
    }

private:
    // The alignment also rounds up the header's size, so the memory after it suits any ordinary
    // type.
    struct alignas(std::max_align_t) Block {
        Block* prev;
        Block* next;
        size_t size;
    };
    Block m_head{};
    size_t m_limit;
    size_t m_used = 0;
    std::jmp_buf m_overflow;
};

// Counts each "<" directly followed by a letter, without regard to context: "<p>a</p><b>" gives 2,
// and a tag written inside a comment counts too.
size_t CountStartTags(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i + 1];
        if (text[i] == '<' && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            ++count;
    }
    return count;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// Tags gumbo knows have a fixed name. For others the name is cut from the source text, so "<Foo
// a=1>" gives "foo"; this needs the parsed text to be still alive.
std::string TagName(const GumboElement& el) {
    if (el.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(el.tag);
    GumboStringPiece piece = el.original_tag;
    if (!piece.data || piece.length == 0)
        return {};
    gumbo_tag_from_original_text(&piece);
    return LowerAscii(std::string_view(piece.data, piece.length));
}

} // namespace

void HtmlTree::Clear() { m_nodes.clear(); }

// The old tree is cleared first, and a refusal at any stage leaves the tree empty.
bool HtmlTree::Parse(std::string_view page, std::string& error) {
    Clear();
    if (page.empty()) {
        error = "the page is empty";
        return false;
    }
    if (page.size() > kMaxPageBytes) {
        error = "the page is larger than " + std::to_string(kMaxPageBytes) + " bytes";
        return false;
    }
    if (CountStartTags(page) > kMaxStartTags) {
        error = "the page has more than " + std::to_string(kMaxStartTags) + " tags";
        return false;
    }
    const std::string utf8 = os::TextCodec::Cp1251ToUtf8(page);
    // Must outlive the walk below, since output and its nodes live in it.
    ParserArena arena(kMaxParserMemory);
    const GumboOutput* output = arena.Parse(utf8);
    if (!output || !output->root || output->root->type != GUMBO_NODE_ELEMENT) {
        error = "the page needs more memory than allowed to parse";
        return false;
    }

    // Children are pushed last first, so nodes come off the stack, and are
    // numbered, in document order.
    struct Pending {
        const GumboNode* node;
        uint32_t parent;
    };
    std::vector<Pending> stack{{output->root, kNoNode}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const GumboNode* g = p.node;
        // A skipped node is never pushed further, so its children, if any, are dropped with it.
        if (g->type == GUMBO_NODE_COMMENT || g->type == GUMBO_NODE_DOCUMENT)
            continue;
        if (m_nodes.size() >= kMaxNodes) {
            Clear();
            error = "the page has more than " + std::to_string(kMaxNodes) + " nodes";
            return false;
        }
        const auto index = static_cast<uint32_t>(m_nodes.size());
        // The reference holds for this round only: the next emplace_back may move the array.
        Node& n = m_nodes.emplace_back();
        n.parent = p.parent;
        if (p.parent != kNoNode) {
            m_nodes[p.parent].children.push_back(index);
        }
        // White space and CDATA nodes also land here and are kept as text.
        if (g->type != GUMBO_NODE_ELEMENT && g->type != GUMBO_NODE_TEMPLATE) {
            n.kind = NodeKind::Text;
            n.text = g->v.text.text ? g->v.text.text : "";
            continue;
        }
        if (p.parent != kNoNode)
            m_nodes[p.parent].elementChildren.push_back(index);
        const GumboElement& el = g->v.element;
        n.tag = TagName(el);
        n.attributes.reserve(el.attributes.length);
        for (unsigned i = 0; i < el.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(el.attributes.data[i]);
            n.attributes.emplace_back(LowerAscii(a->name ? a->name : ""), a->value ? a->value : "");
        }
        // Works only once the attributes are stored, as the lookup reads them from the node
        // itself.
        if (const std::string* style = FindAttribute(index, "style"))
            m_nodes[index].style.ApplyDeclarations(*style);
        for (unsigned i = el.children.length; i-- > 0;)
            stack.push_back({static_cast<const GumboNode*>(el.children.data[i]), index});
    }
    // Descendants have higher indices than their ancestors, so going backwards finds the last
    // child's end already set. If node 0 has children 1 and 3, and 1 has child 2, the ends are 4
    // for node 3, 3 for nodes 2 and 1, and 4 for node 0.
    for (size_t i = m_nodes.size(); i-- > 0;) {
        Node& n = m_nodes[i];
        n.end = n.children.empty() ? static_cast<uint32_t>(i + 1) : m_nodes[n.children.back()].end;
    }
    return true;
}

// Stored names are already lower-case, so only the requested name is folded. An index out of
// range, kNoNode included, or a text node gives null. The pointer leads into the node and lasts
// only while its attributes stay unchanged.
const std::string* HtmlTree::FindAttribute(uint32_t e, std::string_view name) const {
    if (!IsElement(e))
        return nullptr;
    for (const auto& [key, value] : m_nodes[e].attributes) {
        if (key.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i) {
            const char c = name[i];
            same = key[i] == ((c >= 'A' && c <= 'Z') ? c + 32 : c);
        }
        if (same)
            return &value;
    }
    return nullptr;
}

} // namespace html
