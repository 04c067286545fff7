// Import resolution of the skin's family tree: each import copies an atom
// or a family found by a dotted name, relative to the importing family and
// then up the tree, into the importing family.
#include "core/Logger.h"
#include "gui/Skin.h"

#include <algorithm>
#include <string_view>

namespace Gui {

namespace {

constexpr const char* kSkinImportLog = "GUI\\engine\\skin";
// Families nest no deeper than this; deeper imports are not resolved.
constexpr uint32_t kMaxDepth = 64;
// Records that imports may add to one tree.
constexpr uint64_t kMaxGrowth = 50000;

using Family = Skin::Family;

// At most one pointer is set, and none when nothing was found. They point into the tree itself, so
// Apply copies what they refer to.
struct Found {
    Family* family = nullptr;
    const Skin::SpriteAtom* sprite = nullptr;
    const Skin::ParagraphStyleAtom* style = nullptr;
};

// Down through the dotted components, up to the parent whenever a family
// holds nothing of the name.
Found Search(Family* pFamily, std::string_view name)
{
    while (pFamily) {
        // Atoms are compared with the whole remaining name before it is split at the dot, and they
        // win over a child family of the same name.
        for (const Skin::SpriteAtom& atom : pFamily->sprite)
            if (atom.name.View() == name)
                return {nullptr, &atom, nullptr};
        for (const Skin::ParagraphStyleAtom& atom : pFamily->paragraph_style)
            if (atom.name.View() == name)
                return {nullptr, nullptr, &atom};
        const size_t dot = name.find('.');
        const std::string_view first = name.substr(0, dot);
        Family* pChild = nullptr;
        for (Family& child : pFamily->family)
            if (child.name.View() == first) {
                pChild = &child;
                break;
            }
        if (pChild) {
            // No component is left, so the family itself is meant; a trailing dot, as in
            // "Window.", counts the same.
            if (dot == std::string_view::npos || dot + 1 == name.size())
                return {pChild, nullptr, nullptr};
            pFamily = pChild;
            name = name.substr(dot + 1);
            continue;
        }
        // Components already used up are not put back. If "A.B" leads into A and A has no B, the
        // search goes on for "B" alone in A's parent.
        pFamily = pFamily->parent;
    }
    return {};
}

// Relies on the parent links up to the root, which Resolve sets on its way down.
bool IsSelfOrAncestor(const Family* pCandidate, const Family* pFamily)
{
    for (; pFamily; pFamily = pFamily->parent)
        if (pFamily == pCandidate)
            return true;
    return false;
}

// Counts levels, the family itself included, so one without children gives 1.
uint32_t Depth(const Family& family)
{
    uint32_t deepest = 0;
    for (const Family& child : family.family)
        deepest = std::max(deepest, Depth(child));
    return deepest + 1;
}

// The family counts as one record beside its atoms and children: two sprites and one empty child
// give 1 + 2 + 1 = 4. Import entries are not counted.
uint64_t RecordCount(const Family& family)
{
    uint64_t n = 1 + family.sprite.GetSize() + family.paragraph_style.GetSize();
    for (const Family& child : family.family)
        n += RecordCount(child);
    return n;
}

void LogImport(const char* pszWhy, const Family& family, const StringA& sAtom)
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kSkinImportLog, __LINE__, "GUI skin: import of '%s' in family '%s' skipped: %s",
                sAtom.c_str(), family.name.c_str(), pszWhy);
}

// Works from the root down. A family's imports are applied before its children are visited, so
// families just copied in are visited too, and the imports they carry are resolved from their new
// place.
class Resolver {
public:
    void Resolve(Family& family, uint32_t depth)
    {
        // Search and IsSelfOrAncestor climb by these links, so they must be set before the first
        // import is applied.
        for (Family& child : family.family)
            child.parent = &family;
        // Depth 64 is still resolved; at 65 the whole branch is left as it is, with one log entry
        // naming its first import.
        if (depth > kMaxDepth) {
            if (!family.import.IsEmpty())
                LogImport("families nest too deep", family, family.import.begin()->atom);
            return;
        }
        for (const Family::Import& import : family.import)
            Apply(family, import, depth);
        for (Family& child : family.family)
            Resolve(child, depth + 1);
    }

private:
    // Called before anything is copied. A refusal leaves the total alone, so a smaller import may
    // still fit: at 49990, 20 records are refused but 10 are taken.
    bool Grow(uint64_t records, const Family& family, const StringA& sAtom)
    {
        if (m_grown + records > kMaxGrowth) {
            LogImport("the imports grow the skin without end", family, sAtom);
            return false;
        }
        m_grown += records;
        return true;
    }

    void Apply(Family& family, const Family::Import& import, uint32_t depth)
    {
        const Found found = Search(&family, import.atom.View());
        if (found.sprite) {
            if (Grow(1, family, import.atom))
                family.sprite.AddTail(*found.sprite)->value.name = import.alias;
        } else if (found.style) {
            if (Grow(1, family, import.atom))
                family.paragraph_style.AddTail(*found.style)->value.name = import.alias;
        } else if (found.family) {
            // A family copied into itself or below itself would hold the
            // same import again, for ever.
            if (IsSelfOrAncestor(found.family, &family)) {
                LogImport("it imports the family itself or one of its ancestors", family, import.atom);
                return;
            }
            // The source's own levels count too: at depth 60 a source of 68 levels just fits the
            // limit of 128, one of 69 does not.
            if (depth + Depth(*found.family) > 2 * kMaxDepth) {
                LogImport("families would nest too deep", family, import.atom);
                return;
            }
            if (!Grow(RecordCount(*found.family), family, import.atom))
                return;
            // With an alias the source becomes a child family of that name; without one its atoms
            // and children are merged into this family.
            if (!import.alias.IsEmpty()) {
                Family copy = *found.family;
                copy.name = import.alias;
                copy.parent = &family;
                family.family.AddTail(std::move(copy));
                return;
            }
            // Copies first: the source may be a child of this family.
            const Family source = *found.family;
            for (const Skin::SpriteAtom& atom : source.sprite)
                family.sprite.AddTail(atom);
            for (const Skin::ParagraphStyleAtom& atom : source.paragraph_style)
                family.paragraph_style.AddTail(atom);
            // The copied child still carries its old parent, so the link is set to its new owner.
            for (const Family& child : source.family)
                family.family.AddTail(child)->value.parent = &family;
        }
    }

    // Shared by the entire tree, since one Resolver serves a whole ResolveSkinImports call.
    uint64_t m_grown = 0;
};

} // namespace

void ResolveSkinImports(Skin::Family& root)
{
    // The null parent is what ends every climb through the tree.
    root.parent = nullptr;
    Resolver().Resolve(root, 0);
}

} // namespace Gui
