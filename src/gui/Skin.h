#pragma once
// The GUI's catalogue of looks. Widgets name pictures and text styles by
// dotted skin names ("Window.Stroke.Left"); the skin reads the family tree
// of "/GUI/skin.xml", resolves its imports and flattens it into tables
// sorted by full name, with the locale's tooltip texts beside them.

#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "gui/ParagraphStyle.h"
#include "gui/Sprite.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Gui {

class Skin : public EdaxStruct {
public:
    struct SpriteAtom : EdaxStruct {
        StringA name;
        StringA technique;
        StringA texture;
        uint32_t uv_left = 0;
        uint32_t uv_top = 0;
        uint32_t uv_right = 0;
        uint32_t uv_bottom = 0;
        bool tile = false;
        bool relative = false;
        StringA tooltip;
        void Transfer(EdaxArchive& ar) override;
    };

    struct ParagraphStyleAtom : EdaxStruct {
        StringA name;
        StringA texture;
        int32_t scaled_font = 0;
        float scale = 0.0f;
        float kerning = 0.0f;
        float line_spacing = 0.0f;
        float space_factor = 0.0f;
        float left_margin = 0.0f;
        float top_margin = 0.0f;
        float right_margin = 0.0f;
        float bottom_margin = 0.0f;
        float paragraph_indent = 0.0f;
        uint32_t alignment = 0;
        uint32_t vertical_alignment = 0;
        void Transfer(EdaxArchive& ar) override;
    };

    struct Family : EdaxStruct {
        struct Import : EdaxStruct {
            StringA alias;
            StringA atom;
            void Transfer(EdaxArchive& ar) override;
        };
        StringA name;
        LIST<SpriteAtom> sprite;
        LIST<ParagraphStyleAtom> paragraph_style;
        LIST<Family> family;
        LIST<Import> import;
        // Set while imports are resolved; null for the root.
        Family* parent = nullptr;
        void Transfer(EdaxArchive& ar) override;
    };

    struct Tooltip {
        // The widest a tooltip text is laid out, in GUI units.
        int32_t maxWidth = 20;
        StringA text;
        StringA background;
        StringA style;
    };

    // Built and loaded on the first call.
    static Skin& getInstance();
    static void release();

    // The defaults alone: the empty-name sprite, style and tooltip.
    Skin();
    ~Skin() override;

    // Reads a skin file; false (logged) when it cannot be read, leaving the
    // defaults.
    bool load(const StringA& sPath);
    // Reads a tooltip file; ids are kept in lower case.
    bool loadTooltips(const StringA& sPath);

    // A missing name gives "none"; without "none" the empty-name sprite.
    const Sprite& getSprite(std::string_view name) const;
    // A missing name is tried again without its first component, down to
    // the empty name's default style.
    const ParagraphStyle& getParagraphStyle(std::string_view name) const;
    const Tooltip& getTooltip(std::string_view id) const;
    bool hasFamily(std::string_view family) const;
    // Whether the sprite table holds the name itself (no "none" stand-in).
    bool hasSprite(std::string_view name) const;

    size_t spriteCount() const noexcept { return m_sprites.size(); }

private:
    template <class T>
    using Table = std::vector<std::pair<StringA, std::unique_ptr<T>>>;

    template <class T>
    static const T* find(const Table<T>& table, std::string_view name);

    struct Resources;
    void build(const Family& family, const StringA& prefix, Resources& resources);
    std::unique_ptr<Sprite> makeSprite(const SpriteAtom& atom, Resources& resources) const;
    std::unique_ptr<ParagraphStyle> makeStyle(const ParagraphStyleAtom& atom, Resources& resources) const;

    Table<Sprite> m_sprites;
    Table<ParagraphStyle> m_styles;
    Table<Tooltip> m_tooltips;
};

// Resolves the imports of a family tree in place; imports that would copy a
// family into itself or grow the tree without end are logged and skipped.
void ResolveSkinImports(Skin::Family& root);

} // namespace Gui
