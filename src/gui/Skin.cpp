// The skin's loading, its tables and their look-ups.
#include "gui/Skin.h"

#include "config/StartParameters.h"
#include "config/InitialParams.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

namespace Gui {

namespace {

constexpr const char* kSkinLog = "GUI\\engine\\skin";
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 960.0f;
// Deeper element nesting is refused before the records are read.
constexpr uint32_t kMaxElementDepth = 400;

// Made by the first getInstance() and destroyed by release(). The look-ups hand out references
// into its tables, so none of them may be kept past release().
std::unique_ptr<Skin> s_pInstance;

void LogSkin(int nLevel, int nLine, const char* pszFormat, const char* pszArg = "")
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(nLevel))
        log.Log(nLevel, kSkinLog, nLine, pszFormat, pszArg);
}

// Depth of the deepest node below root, with root itself at 0, so a child of a child gives 2. A
// root without children, or an empty one, also gives 0.
uint32_t ElementDepth(const pugi::xml_node& root)
{
    uint32_t deepest = 0;
    pugi::xml_node node = root;
    uint32_t depth = 0;
    // Iterative walk: a hostile file may nest far deeper than the stack.
    while (node) {
        deepest = std::max(deepest, depth);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climb until a node has an unvisited sibling. Stopping at root keeps the walk off root's
        // own siblings, and depth falls with each step up so that it stays true for the next
        // sibling.
        while (node && !node.next_sibling() && node != root) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root)
            break;
        node = node.next_sibling();
    }
    return deepest;
}

// The locale's GUI folder above the game data while the skin loads, so
// that a localised texture there wins over the common one.
class LocaleGuiFolder {
public:
    // Without start parameters, or with an empty locale in them, the English folder is used.
    LocaleGuiFolder()
    {
        const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
        StringA sLocale = pParams && !pParams->locale.IsEmpty() ? pParams->locale : StringA("en");
        CFileSystem::Instance().PushSearchPath(ProgramFolder + "gamedata/GUI/" + sLocale + "/");
    }
    // The pop names no path, so pushes and pops made during the guard's life have to pair up.
    ~LocaleGuiFolder() { CFileSystem::Instance().PopSearchPath(); }
    LocaleGuiFolder(const LocaleGuiFolder&) = delete;
    LocaleGuiFolder& operator=(const LocaleGuiFolder&) = delete;
};

// Sorted by name; of entries with one name the last one stays.
template <class Table>
void SortKeepingLast(Table& table)
{
    // The sort has to be stable: entries of one name must stay in the order they were added for
    // the step below to find the last one.
    std::stable_sort(table.begin(), table.end(),
                     [](const auto& a, const auto& b) { return a.first.View() < b.first.View(); });
    // Seen from the back, unique keeps the first of each run, which is the last one added, and
    // packs the survivors against the table's end. For a1, a2, b it keeps a2 and b, last.base()
    // points at a2, and the erase drops the single slot before it.
    auto last = std::unique(table.rbegin(), table.rend(),
                            [](const auto& a, const auto& b) { return a.first.View() == b.first.View(); });
    table.erase(table.begin(), last.base());
}

// Only the prefix is tested, so children of a nameless root get no leading dot: "" and "Window"
// give "Window", then "Window" and "Left" give "Window.Left".
StringA FullName(const StringA& prefix, const StringA& name)
{
    return prefix.IsEmpty() ? name : prefix + "." + name;
}

// Null without a device; makeSprite then reckons with a texture of 1 by 1.
RefPtr<API3DBaseTexture> Texture(const StringA& sName)
{
    RefPtr<API3DBaseTexture> pTexture;
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(pTexture, sName, TextureLoadParams());
    return pTexture;
}

RefPtr<API3DEffect> Effect(const StringA& sName)
{
    return g_pAPI3D ? g_pAPI3D->GetEffect(sName, nullptr, 0) : RefPtr<API3DEffect>();
}

// An atom without a font name takes the default font.
RefPtr<API3DFont> Font(const StringA& sName)
{
    RefPtr<API3DFont> pFont;
    if (g_pAPI3D && sName.IsEmpty())
        pFont = g_pAPI3D->m_pDefaultFont;
    else if (g_pAPI3D)
        g_pAPI3D->GetFont(pFont, sName);
    return pFont;
}

} // namespace

// What the skin's atoms share, fetched once per name while loading.
struct Skin::Resources {
    // The transparent std::less<> lets get() search by string view without building a std::string
    // first.
    std::map<std::string, RefPtr<API3DBaseTexture>, std::less<>> textures;
    std::map<std::string, RefPtr<API3DEffect>, std::less<>> effects;
    std::map<std::string, RefPtr<API3DFont>, std::less<>> fonts;

    // Calls fetch only for a name not yet in the map. A null result is stored as well, so a
    // resource that could not be had is not asked for again during this load.
    template <class Map, class Fetch>
    static auto get(Map& map, const StringA& name, Fetch&& fetch)
    {
        const auto it = map.find(name.View());
        if (it != map.end())
            return it->second;
        return map.emplace(std::string(name.View()), fetch(name)).first->second;
    }
};

// The results of both loads are ignored because the constructor's defaults already make every
// look-up work. A failed load is not repeated until release() clears the instance. Textures,
// effects and fonts are fetched here, so the device should exist before the first call; without it
// they stay null.
Skin& Skin::getInstance()
{
    if (!s_pInstance) {
        s_pInstance = std::make_unique<Skin>();
        s_pInstance->load("/GUI/skin.xml");
        s_pInstance->loadTooltips(GetLocalePath() + "tooltips.xml");
    }
    return *s_pInstance;
}

void Skin::release()
{
    s_pInstance.reset();
}

// These three empty-name entries are what the look-ups fall back to. The empty name sorts before
// all others, so each table is in order from the start and find() works even if no file is ever
// loaded.
Skin::Skin()
{
    auto sprite = std::make_unique<Sprite>(Effect("Gui/menuitem"), Texture("GUI/empty.dds"), float4(), 1.0f, 1.0f,
                                           false);
    m_sprites.emplace_back(StringA(), std::move(sprite));
    auto style = std::make_unique<ParagraphStyle>();
    if (g_pAPI3D)
        style->font = g_pAPI3D->m_pDefaultFont;
    m_styles.emplace_back(StringA(), std::move(style));
    m_tooltips.emplace_back(StringA(), std::make_unique<Tooltip>());
}

Skin::~Skin() = default;

// The order matters: imports are resolved before build(), which reads only atoms and child
// families, and the tables are sorted last because find() needs them in order. Loading a second
// file adds to the tables, and its entries replace earlier ones of the same name.
bool Skin::load(const StringA& sPath)
{
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen()) {
        LogSkin(Logger::Error, __LINE__, "Can't load GUI skin!");
        return false;
    }
    if (ElementDepth(doc.GetCursor()) > kMaxElementDepth) {
        LogSkin(Logger::Error, __LINE__, "Can't load GUI skin! '%s' nests its elements too deep", sPath.c_str());
        return false;
    }
    Family root;
    root.LoadXml(doc);
    ResolveSkinImports(root);
    {
        // The guard must live through build(), since that is where the textures are fetched.
        LocaleGuiFolder localeFolder;
        Resources resources;
        build(root, StringA(), resources);
    }
    // Sorting drops only earlier entries of a name, never its last one, so the empty-name defaults
    // that getSprite and getParagraphStyle dereference cannot vanish.
    SortKeepingLast(m_sprites);
    SortKeepingLast(m_styles);
    return true;
}

std::unique_ptr<Sprite> Skin::makeSprite(const SpriteAtom& atom, Resources& resources) const
{
    const StringA technique = atom.technique.IsEmpty() ? StringA("gui/menuitem") : "gui/" + atom.technique;
    const RefPtr<API3DBaseTexture> pTexture = Resources::get(resources.textures, atom.texture, Texture);
    API3DLevelDesc desc;
    // An absent texture or one without a size counts as 1 by 1, which keeps the divisions by w and
    // h below away from zero.
    if (!pTexture || !pTexture->GetDesc(desc) || desc.Width == 0 || desc.Height == 0)
        desc.Width = desc.Height = 1;
    const float w = float(desc.Width), h = float(desc.Height);
    // Half a texel in from every edge, so filtering never reaches a neighbour.
    const float4 uv((float(atom.uv_left) + 0.5f) / w, (float(atom.uv_top) + 0.5f) / h,
                    (float(atom.uv_right) - 0.5f) / w, (float(atom.uv_bottom) - 0.5f) / h);
    // A relative sprite is measured against the fixed reference screen, any other against the back
    // buffer as it is now, at load time. A texture 128 wide gives 128 * 100 / 1280 = 10 when
    // relative, but 5 when not relative on a back buffer 2560 wide.
    float refWidth = kReferenceWidth, refHeight = kReferenceHeight;
    if (!atom.relative && g_pAPI3D && g_pAPI3D->m_nBackBufferWidth > 0 && g_pAPI3D->m_nBackBufferHeight > 0) {
        refWidth = float(g_pAPI3D->m_nBackBufferWidth);
        refHeight = float(g_pAPI3D->m_nBackBufferHeight);
    }
    // The size comes from the whole texture, not from the part that uv cuts out.
    return std::make_unique<Sprite>(Resources::get(resources.effects, technique, Effect), pTexture, uv, w * 100.0f / refWidth, h * 100.0f / refHeight,
                                    atom.tile);
}

std::unique_ptr<ParagraphStyle> Skin::makeStyle(const ParagraphStyleAtom& atom, Resources& resources) const
{
    auto style = std::make_unique<ParagraphStyle>();
    // The atom's texture field holds the font's name here.
    style->font = Resources::get(resources.fonts, atom.texture, Font);
    style->scaledFont = atom.scaled_font;
    // A record that leaves the scale out keeps the atom's default of 0, which stands for 1; the
    // space factor below works the same way.
    style->scale = atom.scale == 0.0f ? 1.0f : atom.scale;
    style->kerning = atom.kerning;
    style->lineSpacing = atom.line_spacing;
    style->spaceFactor = atom.space_factor == 0.0f ? 1.0f : atom.space_factor;
    style->leftMargin = atom.left_margin;
    style->topMargin = atom.top_margin;
    style->rightMargin = atom.right_margin;
    style->bottomMargin = atom.bottom_margin;
    style->paragraphIndent = atom.paragraph_indent;
    style->alignment = atom.alignment;
    style->verticalAlignment = atom.vertical_alignment;
    return style;
}

// Adds a family's own atoms, then its children with the full name as their prefix. Sprite "Left"
// in "Stroke" in "Window" under a nameless root becomes "Window.Stroke.Left". Entries are only
// appended, so the tables are out of order until load() sorts them.
void Skin::build(const Family& family, const StringA& prefix, Resources& resources)
{
    const StringA full = FullName(prefix, family.name);
    for (const SpriteAtom& atom : family.sprite)
        m_sprites.emplace_back(FullName(full, atom.name), makeSprite(atom, resources));
    for (const ParagraphStyleAtom& atom : family.paragraph_style)
        m_styles.emplace_back(FullName(full, atom.name), makeStyle(atom, resources));
    for (const Family& child : family.family)
        build(child, full, resources);
}

bool Skin::loadTooltips(const StringA& sPath)
{
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen()) {
        LogSkin(Logger::Warning, __LINE__, "Can't load tooltips xml '%s'", sPath.c_str());
        return false;
    }
    for (pugi::xml_node record : doc.GetCursor().children("record")) {
        std::string id = record.child("id").text().get();
        // Skipping empty ids keeps the constructor's default the only empty-name tooltip, and so
        // the front entry that getTooltip falls back to.
        if (id.empty())
            continue;
        // The cast is needed because tolower is undefined for negative char values, which bytes
        // above 127 can be.
        for (char& c : id)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto tooltip = std::make_unique<Tooltip>();
        tooltip->text = record.child("value").text().get();
        m_tooltips.emplace_back(StringA(id.c_str(), uint32_t(id.size())), std::move(tooltip));
    }
    SortKeepingLast(m_tooltips);
    return true;
}

// Binary search, so the table must be sorted by name. The result points at the object behind the
// unique_ptr, which stays put when the vector grows but dies when a later load replaces the entry.
template <class T>
const T* Skin::find(const Table<T>& table, std::string_view name)
{
    const auto it = std::lower_bound(table.begin(), table.end(), name,
                                     [](const auto& entry, std::string_view key) { return entry.first.View() < key; });
    return it != table.end() && it->first.View() == name ? it->second.get() : nullptr;
}

const Sprite& Skin::getSprite(std::string_view name) const
{
    if (const Sprite* pSprite = find(m_sprites, name))
        return *pSprite;
    if (const Sprite* pNone = find(m_sprites, "none"))
        return *pNone;
    return *find(m_sprites, "");
}

const ParagraphStyle& Skin::getParagraphStyle(std::string_view name) const
{
    // "Window.Title.Text" is tried first, then "Title.Text", then "Text". Each round shortens the
    // name, so the loop ends.
    for (;;) {
        if (const ParagraphStyle* pStyle = find(m_styles, name))
            return *pStyle;
        const size_t dot = name.find('.');
        if (dot == std::string_view::npos)
            break;
        name.remove_prefix(dot + 1);
    }
    return *find(m_styles, "");
}

const Skin::Tooltip& Skin::getTooltip(std::string_view id) const
{
    char lower[256];
    // The id is lowered into a stack buffer to match the stored ids without allocating; one longer
    // than 256 characters goes straight to the default.
    if (id.size() <= sizeof(lower)) {
        for (size_t i = 0; i < id.size(); ++i)
            lower[i] = char(std::tolower(static_cast<unsigned char>(id[i])));
        if (const Tooltip* pTooltip = find(m_tooltips, std::string_view(lower, id.size())))
            return *pTooltip;
    }
    return *m_tooltips.front().second;
}

bool Skin::hasSprite(std::string_view name) const
{
    return find(m_sprites, name) != nullptr;
}

// True if some sprite, style or tooltip name continues the family with a dot; an entry named
// exactly like the family is not enough. Tooltip ids are stored in lower case, so they match only
// a lower-case family.
bool Skin::hasFamily(std::string_view family) const
{
    if (family.empty())
        return false;
    auto within = [&](const auto& table) {
        const auto it = std::lower_bound(table.begin(), table.end(), family, [](const auto& entry, std::string_view key) {
            return entry.first.View() < key;
        });
        // The first name with the prefix cannot decide: "Window" and "Window-Old" both sort before
        // "Window.Left", so the scan runs on until the prefix ends.
        for (auto i = it; i != table.end() && i->first.View().substr(0, family.size()) == family; ++i)
            if (i->first.View().size() > family.size() && i->first.View()[family.size()] == '.')
                return true;
        return false;
    };
    return within(m_sprites) || within(m_styles) || within(m_tooltips);
}

} // namespace Gui
