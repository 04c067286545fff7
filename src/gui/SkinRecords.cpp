// The fields of the skin file's records.
#include "edax/RecordField.h"
#include "gui/Skin.h"

namespace Gui {

// The quoted names tie the members to the fields of the skin file and must match it. The uv values
// are texel positions, which makeSprite divides by the texture's size.
void Skin::SpriteAtom::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, technique, "technique");
    RecordField(ar, texture, "texture");
    RecordField(ar, uv_left, "uv_left");
    RecordField(ar, uv_top, "uv_top");
    RecordField(ar, uv_right, "uv_right");
    RecordField(ar, uv_bottom, "uv_bottom");
    RecordField(ar, tile, "tile");
    RecordField(ar, relative, "relative");
    RecordField(ar, tooltip, "tooltip");
}

// The "texture" field carries the font's name, which makeStyle passes to the font look-up.
void Skin::ParagraphStyleAtom::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, texture, "texture");
    RecordField(ar, scaled_font, "scaled_font");
    RecordField(ar, scale, "scale");
    RecordField(ar, kerning, "kerning");
    RecordField(ar, line_spacing, "line_spacing");
    RecordField(ar, space_factor, "space_factor");
    RecordField(ar, left_margin, "left_margin");
    RecordField(ar, top_margin, "top_margin");
    RecordField(ar, right_margin, "right_margin");
    RecordField(ar, bottom_margin, "bottom_margin");
    RecordField(ar, paragraph_indent, "paragraph_indent");
    RecordField(ar, alignment, "alignment");
    RecordField(ar, vertical_alignment, "vertical_alignment");
}

// The atom is the dotted name that Search follows; the alias is the name the copy gets.
void Skin::Family::Import::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, alias, "alias");
    RecordField(ar, atom, "atom");
}

// Families hold families, so reading one reads its whole subtree. The parent link is no field of
// the file: ResolveSkinImports sets it afterwards.
void Skin::Family::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, sprite, "sprite");
    RecordField(ar, paragraph_style, "paragraph_style");
    RecordField(ar, family, "family");
    RecordField(ar, import, "import");
}

} // namespace Gui
