// The skin's tables from small skin files: full names, imports, fall-backs,
// tooltips, and the sizes of sprites over a real texture.
#include "Dx9ApiFixture.h"
#include "GameDataFolder.h"
#include "LevelLog.h"
#include "TempDir.h"

#include "gui/Skin.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "render/CAPID3D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Gui::Skin;

// These helpers build small skin files as strings, which the tests write to a temporary folder,
// load and question by name. A name that is not found yields a shared fall-back object and no
// error, so most checks compare addresses to learn whether an entry exists. The tests on
// SkinTables look at names, imports and fall-backs. Those on SkinOnDevice also have a graphics
// device, for real textures, and use the one shared skin, which they must release before the
// device goes.
std::string Sprite(const std::string& name, const std::string& texture = "")
{
    return "<sprite><name>" + name + "</name><texture>" + texture + "</texture></sprite>";
}

// The left margin serves as a mark: the tests give styles different margins and tell by the value
// which one was found.
std::string Style(const std::string& name, float leftMargin)
{
    return "<paragraph_style><name>" + name + "</name><left_margin val=\"" + std::to_string(leftMargin) +
           "\"/></paragraph_style>";
}

// The body may hold sprites, styles, imports and further families. Each level adds its name and a
// dot in front of the names inside it.
std::string Family(const std::string& name, const std::string& body)
{
    return "<family><name>" + name + "</name>" + body + "</family>";
}

// The atom is the dotted name of what to copy, a single entry or a whole family, and the alias is
// the name it gets in the importing family.
std::string Import(const std::string& alias, const std::string& atom)
{
    return "<import><alias>" + alias + "</alias><atom>" + atom + "</atom></import>";
}

class SkinTables : public ::testing::Test {
protected:
    // A skin read from a root element with the given name and body.
    Skin& Load(const std::string& rootName, const std::string& body)
    {
        const auto path = m_dir.write("skin.xml", "<root><name>" + rootName + "</name>" + body + "</root>");
        // A new skin replaces the last one, so references from an earlier Load in the same test
        // are no longer valid.
        m_pSkin = std::make_unique<Skin>();
        EXPECT_TRUE(m_pSkin->load(path.string().c_str()));
        return *m_pSkin;
    }
    // A missing name returns the very object that "none" returns, so different addresses mean a
    // sprite of its own. It also works in a skin without "none", as both lookups then end at the
    // default. Asked for "none" itself, it says false.
    bool Has(std::string_view name) const { return &m_pSkin->getSprite(name) != &m_pSkin->getSprite("none"); }

    testsupport::TempDir m_dir;
    std::unique_ptr<Skin> m_pSkin;
};

TEST_F(SkinTables, SpritesAreKnownByTheirFullDottedNames)
{
    Skin& skin = Load("", Sprite("none") + Family("Window", Family("Stroke", Sprite("Left") + Sprite("Right"))));
    EXPECT_TRUE(Has("Window.Stroke.Left"));
    EXPECT_TRUE(Has("Window.Stroke.Right"));
    // Only the complete path counts; the tail of a name is not enough for a sprite.
    EXPECT_FALSE(Has("Stroke.Left"));
    EXPECT_FALSE(Has("Left"));
    EXPECT_TRUE(skin.hasFamily("Window"));
    EXPECT_TRUE(skin.hasFamily("Window.Stroke"));
    // The beginning of a family's name is no family either.
    EXPECT_FALSE(skin.hasFamily("Win"));
    EXPECT_FALSE(skin.hasFamily(""));

    // A name on the root element goes in front of everything in the file, so Panel.Back alone is
    // unknown.
    Load("Hud", Sprite("none") + Family("Panel", Sprite("Back")));
    EXPECT_TRUE(Has("Hud.Panel.Back"));
    EXPECT_FALSE(Has("Panel.Back"));
}

TEST_F(SkinTables, AMissingSpriteIsNoneAndWithoutNoneTheDefault)
{
    Skin& skin = Load("", Sprite("none") + Sprite("Known"));
    EXPECT_EQ(&skin.getSprite("Unknown"), &skin.getSprite("none"));
    EXPECT_NE(&skin.getSprite("Known"), &skin.getSprite("none"));

    // From here on the first skin is gone, and only the new reference may be used.
    Skin& bare = Load("", Sprite("Known"));
    // With no "none" in the file, unknown names and "none" itself share the default sprite that
    // the empty name returns.
    EXPECT_EQ(&bare.getSprite("Unknown"), &bare.getSprite(""));
    EXPECT_EQ(&bare.getSprite("none"), &bare.getSprite(""));
}

TEST_F(SkinTables, ImportsCopyAtomsAndFamiliesUnderTheImportersNames)
{
    // The source of the imports holds one sprite, one style and a child family, so each kind of
    // copy can be checked.
    const std::string shared = Family("Shared", Sprite("Dot") + Style("Body", 3.0f) + Family("Edge", Sprite("Top")));
    // Empty alias: the family's atoms and children take the importer's prefix.
    const std::string merged = Family("Button", Import("", "Shared"));
    // From a child family the name is found by walking up the tree.
    const std::string nested = Family("Dialog", Family("Inner", Import("Mark", "Shared.Dot") + Import("Pane", "Shared")));
    // The import of Missing.Atom finds nothing. It must neither fail the load nor disturb the
    // import next to it.
    Skin& skin = Load("", Sprite("none") + shared + merged + nested +
                              Family("Text", Import("Para", "Shared.Body") + Import("", "Missing.Atom")));
    EXPECT_TRUE(Has("Button.Dot"));
    // The child family came along with its own name: Shared.Edge.Top became Button.Edge.Top, with
    // no trace of "Shared".
    EXPECT_TRUE(Has("Button.Edge.Top"));
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("Button.Body").leftMargin, 3.0f);
    EXPECT_TRUE(Has("Dialog.Inner.Mark"));
    // With an alias the family keeps a level of its own: Shared is now Pane, and Edge.Top follows
    // below it.
    EXPECT_TRUE(Has("Dialog.Inner.Pane.Edge.Top"));
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("Text.Para").leftMargin, 3.0f);
}

TEST_F(SkinTables, ImportingTheFamilyItselfOrAnAncestorIsRefusedAndLogged)
{
    // The log has to listen before the skin loads, since the refusals are written during the load.
    testsupport::LevelLog log;
    // Three imports that would never end: a family into itself, a parent into its child, and a
    // child into itself under an empty alias.
    Skin& skin = Load("", Sprite("none") +
                              Family("Loop", Sprite("A") + Import("Again", "Loop") +
                                                 Family("Child", Import("Up", "Loop") + Import("", "Child"))));
    // Only the import is left out. The family's own sprite and the family itself remain.
    EXPECT_TRUE(Has("Loop.A"));
    EXPECT_FALSE(Has("Loop.Again.A"));
    EXPECT_FALSE(Has("Loop.Child.Up.A"));
    EXPECT_TRUE(skin.hasFamily("Loop"));
    EXPECT_EQ(log.LevelOf("import of 'Loop' in family 'Loop' skipped"), Logger::Error);
    EXPECT_EQ(log.LevelOf("import of 'Loop' in family 'Child' skipped"), Logger::Error);
    EXPECT_EQ(log.LevelOf("import of 'Child' in family 'Child' skipped"), Logger::Error);
}

TEST_F(SkinTables, ImportsThatDoubleTheTreeAtEveryStepStopGrowing)
{
    // Each family holds two copies of the one before: a million records.
    testsupport::LevelLog log;
    std::string body = Sprite("none") + Family("F0", Sprite("s"));
    // F1 holds two copies of the sprite, F2 four, and F20 would hold 2 to the power of 20, which
    // is 1048576. None of the imports is circular, so the check against ancestors does not stop
    // this; a limit on the growth has to.
    for (int i = 1; i <= 20; ++i) {
        const std::string previous = "F" + std::to_string(i - 1);
        body += Family("F" + std::to_string(i), Import("X", previous) + Import("Y", previous));
    }
    Skin& skin = Load("", body);
    EXPECT_TRUE(Has("F1.X.s"));
    // The early, small families are still copied in full; the limit affects only what comes after
    // it is reached.
    EXPECT_TRUE(Has("F2.Y.X.s"));
    // Well above where a sensible limit lies and well below the full growth, so the test does not
    // fix the exact figure.
    EXPECT_LT(skin.spriteCount(), 200000u);
    EXPECT_EQ(log.LevelOf("grow the skin without end"), Logger::Error);
}

TEST_F(SkinTables, AStyleNameLosesItsLeadingComponentsUntilOneIsFound)
{
    Skin& skin = Load("", Sprite("none") + Style("C", 1.0f) + Family("B", Style("C", 2.0f)) + Style("Z", 9.0f));
    // A.B.C is not there, but B.C is, so the margin is 2 and not the 1 of the plain C, which would
    // come later.
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("A.B.C").leftMargin, 2.0f);
    // Neither A.X.C nor X.C exists, so the search ends at the plain C.
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("A.X.C").leftMargin, 1.0f);
    // When no shortened name fits either, the default style is returned, not some other entry of
    // the file such as Z.
    EXPECT_EQ(&skin.getParagraphStyle("A.B.D"), &skin.getParagraphStyle(""));
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("").leftMargin, 0.0f);
    // The default has factors of 1, so a text drawn with an unknown style keeps its normal size
    // and spacing.
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("").scale, 1.0f);
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("").spaceFactor, 1.0f);
}

TEST_F(SkinTables, ALaterEntryOfOneNameReplacesTheEarlier)
{
    // The second F is a family of the same name given again, and its entries replace those of the
    // first just as single styles do.
    Skin& skin = Load("", Style("Same", 1.0f) + Style("Same", 2.0f) + Family("F", Style("S", 3.0f)) +
                              Family("F", Style("S", 4.0f)));
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("Same").leftMargin, 2.0f);
    EXPECT_FLOAT_EQ(skin.getParagraphStyle("F.S").leftMargin, 4.0f);
}

TEST_F(SkinTables, TooltipsAreFoundWhateverTheCaseOfTheirId)
{
    Skin skin;
    // Two records lack a usable id. They must not make the load fail or spoil the good one.
    const auto path = m_dir.write("tooltips.xml", "<tooltips><record><id>Close</id><value>Shut it</value></record>"
                                                  "<record><id></id><value>no id</value></record>"
                                                  "<record><value>no id either</value></record></tooltips>");
    ASSERT_TRUE(skin.loadTooltips(path.string().c_str()));
    EXPECT_STREQ(skin.getTooltip("CLOSE").text.c_str(), "Shut it");
    EXPECT_STREQ(skin.getTooltip("close").text.c_str(), "Shut it");
    EXPECT_STREQ(skin.getTooltip("Open").text.c_str(), "");
    // An unknown id gives an empty text with a usable width, so callers need not test for a
    // missing tooltip.
    EXPECT_EQ(skin.getTooltip("Open").maxWidth, 20);
    // Tooltips and families are separate tables, so an id does not turn up as a family.
    EXPECT_TRUE(skin.hasFamily("close") == false);
}

TEST_F(SkinTables, WithoutFilesTheDefaultsStayAndTheLossIsLogged)
{
    testsupport::LevelLog log;
    Skin skin;
    // A failed load returns false and leaves a skin that still answers each lookup with its
    // defaults.
    EXPECT_FALSE(skin.load((m_dir.str() + "/missing.xml").c_str()));
    EXPECT_FALSE(skin.loadTooltips((m_dir.str() + "/missing_tips.xml").c_str()));
    EXPECT_EQ(&skin.getSprite("Anything"), &skin.getSprite(""));
    EXPECT_STREQ(skin.getTooltip("x").text.c_str(), "");
    // A missing skin is logged as an error, missing tooltips only as a warning.
    EXPECT_EQ(log.LevelOf("Can't load GUI skin!"), Logger::Error);
    EXPECT_EQ(log.LevelOf("Can't load tooltips xml"), Logger::Warning);
}

// Sprites over a real texture, and the game's own skin.
class SkinOnDevice : public testsupport::Dx9ApiFixture {
protected:
    void TearDown() override
    {
        // The shared skin holds textures of the device, so it must go before the base class takes
        // the device down.
        Skin::release();
        Dx9ApiFixture::TearDown();
    }
    testsupport::TempDir m_dir;
};

TEST_F(SkinOnDevice, UvShrinksByHalfATexelAndRelativeSizesReferToTheLargeScreen)
{
    gpu::Image image;
    image.info.width = 128;
    image.info.height = 64;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    ASSERT_TRUE(image.Allocate());
    const std::string texture = m_dir.str() + "/atlas.dds";
    ASSERT_TRUE(gpu::WriteDds(texture, image));
    const auto path = m_dir.write(
        "skin.xml", "<root><sprite><name>R</name><texture>" + texture +
                        "</texture><uv_right val=\"64\"/><uv_bottom val=\"32\"/><relative val=\"1\"/></sprite>"
                        "<sprite><name>S</name><texture>" + texture +
                        "</texture><uv_right val=\"64\"/><uv_bottom val=\"32\"/><technique>menuitemcolor</technique>"
                        "<tile val=\"1\"/></sprite></root>");
    Skin skin;
    ASSERT_TRUE(skin.load(path.string().c_str()));
    const Gui::Sprite& r = skin.getSprite("R");
    // Each edge moves inwards by half a texel, so that filtering does not pick up the neighbour in
    // the atlas. On 128 x 64 texels left is 0.5 / 128, top 0.5 / 64, right (64 - 0.5) / 128 and
    // bottom (32 - 0.5) / 64.
    EXPECT_FLOAT_EQ(r.uv.x, 0.00390625f);
    EXPECT_FLOAT_EQ(r.uv.y, 0.0078125f);
    EXPECT_FLOAT_EQ(r.uv.z, 0.49609375f);
    EXPECT_FLOAT_EQ(r.uv.w, 0.4921875f);
    // A relative size is the whole texture, not the part cut out by the uv, in hundredths of a
    // 1280 x 960 screen: 128 / 1280 is 10 and 64 / 960 is 6.67.
    EXPECT_FLOAT_EQ(r.texWidth, 10.0f);
    EXPECT_FLOAT_EQ(r.texHeight, 6.6666665f);
    EXPECT_FALSE(r.tile);
    // The file names no technique for R, yet the sprite must have one to be drawn.
    ASSERT_TRUE(r.technique);
    EXPECT_NE(std::string(r.technique->m_sName.c_str()).find("menuitem"), std::string::npos);
    // Without "relative" the texture is measured against the back buffer.
    const Gui::Sprite& s = skin.getSprite("S");
    EXPECT_FLOAT_EQ(s.texWidth, 128.0f * 100.0f / float(m_pApi->m_nBackBufferWidth));
    EXPECT_TRUE(s.tile);
    EXPECT_NE(std::string(s.technique->m_sName.c_str()).find("menuitemcolor"), std::string::npos);
}

TEST_F(SkinOnDevice, ALocalisedTextureInTheLocalesGuiFolderWinsWhileTheSkinLoads)
{
    testsupport::GameDataFolder data;
    // A failed ASSERT in here leaves only the lambda, and the test itself goes on.
    auto writeTexture = [&](const std::string& relative, uint32_t side) {
        gpu::Image image;
        image.info.width = image.info.height = side;
        image.info.mipLevels = 1;
        image.info.format = gpu::FMT_A8R8G8B8;
        ASSERT_TRUE(image.Allocate());
        // The second file lies one folder deeper, and writing it does not create the folder.
        std::filesystem::create_directories((data.GameData() / relative).parent_path());
        ASSERT_TRUE(gpu::WriteDds((data.GameData() / relative).string(), image));
    };
    writeTexture("GUI/flag.dds", 8);
    // Twice the side of the first, so the sprite's size tells which of the two files was taken.
    writeTexture("GUI/en/flag.dds", 16);
    data.Write("GUI/skin.xml", "<root><sprite><name>Flag</name><texture>flag.dds</texture><uv_right val=\"8\"/>"
                               "<uv_bottom val=\"8\"/><relative val=\"1\"/></sprite></root>");
    // The shared skin is loaded on this first call, so all files must be in place by now.
    const Gui::Sprite& flag = Skin::getInstance().getSprite("Flag");
    ASSERT_TRUE(flag.texture);
    // 16 texels of 1280 give 1.25. The plain texture would give 0.625.
    EXPECT_FLOAT_EQ(flag.texWidth, 16.0f * 100.0f / 1280.0f) << "the localised texture";
}

TEST_F(SkinOnDevice, TheGamesSkinHasItsPicturesStylesAndTooltips)
{
    Skin& skin = Skin::getInstance();
    // Repeated calls return the same object until it is released.
    EXPECT_EQ(&skin, &Skin::getInstance());
    const Gui::Sprite& green = skin.getSprite("GreenSprite");
    EXPECT_NE(&green, &skin.getSprite("none"));
    ASSERT_TRUE(green.texture);
    EXPECT_GT(green.naturalWidth(), 0.0f);
    EXPECT_NE(&skin.getSprite("BlinkImage"), &skin.getSprite("none"));
    EXPECT_TRUE(skin.getSprite("none").texture);
    EXPECT_TRUE(skin.getParagraphStyle("Text").font);
    EXPECT_EQ(skin.getParagraphStyle("Centered").alignment, 1u);
    EXPECT_STREQ(skin.getTooltip("close").text.c_str(), "Close this window");
    // This destroys the shared skin, so `skin` and `green` must not be used any more. The next
    // line fetches everything anew and thereby checks that the skin loads a second time.
    Skin::release();
    EXPECT_NE(&Skin::getInstance().getSprite("GreenSprite"), &Skin::getInstance().getSprite("none"));
}

} // namespace
