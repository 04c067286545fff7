// The particle editor's main window over a particle system read from a
// game-data folder: the tree of effects, layers and curves, the pages shown
// per level, applying pages, the tree menu's structural edits (every item
// stays valid after them) and saving and reloading the files.
#include "EditorFixture.h"

#include "editors/CPEMainDlg.h"
#include "editors/ParticleParameters.h"

#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleServices.h"
#include "view/ParticleSystem.h"

#include "config/FrameValues.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The smallest layer the tests need, with one HDR key and the main cameras' mask 15. The name goes
// in unescaped, so it must not contain characters that mean something in XML.
std::string PELayer(const std::string& name, float fPriority)
{
    return "<particle><type val=\"1\"/><name>" + name + "</name><priority val=\"" + std::to_string(fPriority) +
           "\"/><camera_mask val=\"15\"/><hdr_color><node><t val=\"0\"/><v val=\"1\"/></node></hdr_color></particle>";
}

// Writes the layers in the order given, two of the same name included. The effect's own name isn't
// in the text: it comes from the file name, so alpha.xml is found as "alpha".
std::string PEEffect(const std::vector<std::pair<std::string, float>>& layers)
{
    std::string s = "<root><period_time val=\"1\"/><periods val=\"1\"/>";
    for (const auto& [name, priority] : layers)
        s += PELayer(name, priority);
    return s + "</root>";
}

// Maps each file's name to its contents. The map sorts by name, so two readings can be compared
// whatever order the directory is listed in.
std::map<std::string, std::string> ReadFolder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode keeps line ends as they are on disk, so the comparison is one of bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files[entry.path().filename().string()] = text.str();
    }
    return files;
}

class ParticleEditorTreeTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        CurrentFrame().Unbind();
        // The files have to exist before Load, and the library has to be loaded before the window
        // is created, because Create fills the tree from it. Three layers in alpha give a middle
        // one to delete; the two twins in beta differ in priority only.
        m_data.Write("PARTICLES/alpha.xml", PEEffect({{"a", 1.0f}, {"b", 2.0f}, {"c", 3.0f}}));
        m_data.Write("PARTICLES/beta.xml", PEEffect({{"twin", 1.0f}, {"twin", 2.0f}}));
        m_system.Load();
        ParticleServices::Set(&m_system);
        ASSERT_TRUE(m_dlg.Create(&m_system));
        dialogs::Desktop::Instance().SetMenuHandler(
            [this](const std::vector<dialogs::MenuItem>& items, dialogs::Point, dialogs::Desktop::MenuAnswer answer) {
                m_menu = items;
                m_answer = std::move(answer);
            });
    }
    void TearDown() override
    {
        // The global pointer is cleared here because m_system, to which it points, is destroyed
        // with the fixture right after TearDown.
        ParticleServices::Set(nullptr);
        CurrentFrame().Unbind();
        EditorTest::TearDown();
    }

    // FindEffect hands out a const pointer, and the tests edit through it. The result is
    // dereferenced unchecked, so the name has to be in the library. The reference must be fetched
    // again after a reload.
    ParticleEffectDesc& Effect(const char* pszName) { return *const_cast<ParticleEffectDesc*>(m_system.FindEffect(pszName)); }
    void Select(const void* pData)
    {
        // Items are found by the address of the effect, layer or curve they stand for, not by
        // their text, so layers of the same name can be told apart.
        CMETreeCtrl::Item* pItem = m_dlg.FindItem(pData);
        ASSERT_NE(pItem, nullptr);
        m_dlg.Tree().SelectItem(pItem);
    }
    // The menu of the item's right click, answered with the command.
    void Menu(const void* pData, int nCommand)
    {
        CMETreeCtrl::Item* pItem = m_dlg.FindItem(pData);
        ASSERT_NE(pItem, nullptr);
        m_dlg.OnTreeRightClick(pItem);
        ASSERT_TRUE(m_answer);
        m_answer(nCommand);
        // An answer left over from an earlier menu would hide a right click that opens none.
        m_answer = nullptr;
    }
    std::vector<std::string> LayerNames(const ParticleEffectDesc& effect)
    {
        std::vector<std::string> names;
        for (const ParticleDesc& p : effect.particles)
            names.push_back(p.name.c_str());
        return names;
    }
    // Every item's data is what the tree shows: effects of the library, their
    // layers and the curves inside them (ASan reads each).
    void ExpectTreeMatchesLibrary()
    {
        const auto& roots = m_dlg.Tree().Roots();
        ASSERT_EQ(roots.size(), m_system.GetEffects().size());
        size_t e = 0;
        for (ParticleEffectDesc& effect : m_system.GetEffects()) {
            const CMETreeCtrl::Item& item = *roots[e++];
            // Addresses are compared and not just names: an edit that moves layers in memory
            // leaves an item with the right text but an old pointer.
            ASSERT_EQ(item.pData, &effect);
            EXPECT_EQ(item.text, effect.name.c_str());
            ASSERT_EQ(item.children.size(), effect.particles.GetSize());
            for (uint32_t i = 0; i < effect.particles.GetSize(); ++i) {
                const CMETreeCtrl::Item& layer = *item.children[i];
                ASSERT_EQ(layer.pData, &effect.particles[i]);
                // The name is read through the item's own pointer, so that the item's data is
                // really accessed and not only compared.
                EXPECT_EQ(layer.text, static_cast<const ParticleDesc*>(layer.pData)->name.c_str());
                ASSERT_EQ(layer.children.size(), size_t(particleparams::kCount));
                for (int k = 0; k < particleparams::kCount; ++k) {
                    EXPECT_EQ(layer.children[k]->pData, particleparams::CurveOf(effect.particles[i], k));
                    EXPECT_EQ(layer.children[k]->text, particleparams::RowAt(k).text);
                }
            }
        }
    }

    // Members are destroyed in reverse order, so the window goes before the library it shows, and
    // the library before the folder its files are in. Keep this order when adding members.
    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    ParticleSystem m_system;
    CPEMainDlg m_dlg;
    std::vector<dialogs::MenuItem> m_menu;
    dialogs::Desktop::MenuAnswer m_answer;
};

TEST_F(ParticleEditorTreeTest, TheTreeListsEffectsLayersAndTheirCurvesAndPagesFollowTheLevel)
{
    ExpectTreeMatchesLibrary();
    EXPECT_EQ(CPEMainDlg::kNoLevel, m_dlg.SelectedLevel());
    ParticleEffectDesc& alpha = Effect("alpha");
    Select(&alpha);
    EXPECT_EQ(&m_dlg.EffectPage(), m_dlg.Host().GetPage());
    EXPECT_EQ("alpha", m_dlg.EffectPage().Field(CPEEmitterDlg::kNameId).GetWindowText());
    Select(&alpha.particles[1]);
    EXPECT_EQ(&m_dlg.ParticlePage(), m_dlg.Host().GetPage());
    EXPECT_EQ("b", m_dlg.ParticlePage().Field(CPEParticleDlg::kNameId).GetWindowText());
    // The layer page's effect combos are filled from the library itself, and alpha is its first
    // effect.
    EXPECT_EQ("alpha", m_dlg.ParticlePage().Combo(CPEParticleDlg::kInLifeEffectId).GetText(0));
    // The page depends on the kind of curve: scalar curves share one page, three-component curves
    // and colours have their own. The last row returns to the scalar page after two others.
    const std::pair<void*, dialogs::Wnd*> curves[] = {{&alpha.particles[1].life_time, &m_dlg.CurvePage()},
                                                      {&alpha.particles[1].size, &m_dlg.Curve3Page()},
                                                      {&alpha.particles[1].shadow_color, &m_dlg.ColorPage()},
                                                      {&alpha.particles[1].distortion_intensity, &m_dlg.CurvePage()}};
    for (const auto& [pCurve, pPage] : curves) {
        Select(pCurve);
        EXPECT_EQ(pPage, m_dlg.Host().GetPage());
        EXPECT_EQ(0, m_dlg.Host().GetScrollPos());
    }
    // The three-component page is taller than the panel: it scrolls.
    Select(&alpha.particles[1].gravity);
    ASSERT_GT(m_dlg.Host().GetScrollRange(), 0);
    // Scrolled to the end on purpose, so that the next selection has something to reset. Without
    // that reset, the shorter effect page would open shifted up.
    m_dlg.Host().OnVScroll(CPEBaseDlg::Scroll::Bottom);
    EXPECT_EQ(m_dlg.Host().GetScrollRange(), m_dlg.Host().GetScrollPos());
    Select(&alpha);
    EXPECT_EQ(0, m_dlg.Host().GetScrollPos());
    EXPECT_EQ(0, m_dlg.EffectPage().GetWindowRect().top);
    // No menu below the layers, nor without an item.
    m_dlg.OnTreeRightClick(m_dlg.FindItem(&alpha.particles[0].color));
    EXPECT_FALSE(m_answer);
    m_dlg.OnTreeRightClick(nullptr);
    EXPECT_FALSE(m_answer);
}

TEST_F(ParticleEditorTreeTest, PagesApplyToTheSelectedItem)
{
    ParticleEffectDesc& alpha = Effect("alpha");
    Select(&alpha);
    m_dlg.EffectPage().Field(CPEEmitterDlg::kNameId).SetText("gamma");
    m_dlg.EffectPage().Field(CPEEmitterDlg::kPeriodsId).SetText("7");
    // One notification applies the whole page, so the number of periods set just before arrives
    // together with the name.
    m_dlg.EffectPage().Field(CPEEmitterDlg::kNameId).NotifyChange();
    EXPECT_EQ(StringA("gamma"), alpha.name);
    EXPECT_EQ(7, alpha.periods);
    // The item is found by the effect's address, which renaming doesn't change, and its text has
    // to follow the new name.
    EXPECT_EQ("gamma", m_dlg.FindItem(&alpha)->text);

    ParticleDesc& b = alpha.particles[1];
    Select(&b);
    m_dlg.ParticlePage().Field(CPEParticleDlg::kNameId).SetText("bee");
    m_dlg.ParticlePage().Field(CPEParticleDlg::kPriorityId).SetText("4.5");
    m_dlg.ParticlePage().Field(CPEParticleDlg::kPriorityId).NotifyChange();
    EXPECT_EQ(StringA("bee"), alpha.particles[1].name);
    EXPECT_FLOAT_EQ(4.5f, alpha.particles[1].priority);
    EXPECT_EQ("bee", m_dlg.FindItem(&alpha.particles[1])->text);

    // HDR and distortion keys below 0 are stored at 0, at the ends too.
    for (KeyCurve* pCurve : {&b.hdr_color, &b.distortion_intensity}) {
        Select(pCurve);
        KeyCurve edited;
        edited.AddKey(0.0f, -1.0f);
        edited.AddKey(0.5f, 2.0f);
        edited.AddKey(1.0f, -0.25f);
        m_dlg.CurvePage().SetModifier(edited);
        // y 150 is below the graph's middle line, so the added fourth key is negative as well and
        // has to be raised to 0 like the other two.
        m_dlg.CurvePage().Ctrl().OnMouseMove({200, 150}, 0);
        m_dlg.CurvePage().Ctrl().OnLButtonUp({200, 150});
        ASSERT_EQ(4, pCurve->GetCount());
        for (int i = 0; i < pCurve->GetCount(); ++i)
            EXPECT_GE(pCurve->m_keys[i].value, 0.0f) << i;
        EXPECT_FLOAT_EQ(0.0f, pCurve->m_keys[0].time);
        EXPECT_FLOAT_EQ(0.0f, pCurve->m_keys[0].value);
        EXPECT_FLOAT_EQ(0.0f, pCurve->Evaluate(1.0f));
    }
    // Other scalar curves keep negative keys; a curve coming into use sets its bit.
    Select(&b.spin);
    EXPECT_FALSE(b.Has(ParticleDesc::USES_SPIN));
    // Starts from an empty curve, so the key that the same click adds is the curve's first. It is
    // negative, and for spin it must stay so.
    m_dlg.CurvePage().SetModifier(KeyCurve{});
    m_dlg.CurvePage().Ctrl().OnMouseMove({200, 150}, 0);
    m_dlg.CurvePage().Ctrl().OnLButtonUp({200, 150});
    ASSERT_EQ(1, b.spin.GetCount());
    EXPECT_LT(b.spin.m_keys[0].value, 0.0f);
    EXPECT_TRUE(b.Has(ParticleDesc::USES_SPIN));

    Select(&b.gravity);
    // y 50 in the second graph adds a key to the y component; x has to stay empty, which shows
    // that the edit reached the right component.
    m_dlg.Curve3Page().Ctrl(1).OnMouseMove({200, 50}, 0);
    m_dlg.Curve3Page().Ctrl(1).OnLButtonUp({200, 50});
    EXPECT_EQ(0, b.gravity.x.GetCount());
    EXPECT_EQ(1, b.gravity.y.GetCount());

    Select(&b.color);
    m_dlg.ColorPage().Rgb().OnMouseMove({120, 10}, 0);
    m_dlg.ColorPage().Rgb().OnLButtonUp({120, 10});
    EXPECT_EQ(1, b.color.rgb.GetCount());
}

TEST_F(ParticleEditorTreeTest, DeletingTheMiddleLayerMovesTheLastIntoItsPlace)
{
    ParticleEffectDesc& alpha = Effect("alpha");
    // The array closes the gap with its last element, so c now lies at the address where b was,
    // and the item for c has to point there.
    Menu(&alpha.particles[1], CPEMainDlg::kCmdDelete);
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), LayerNames(alpha));
    ExpectTreeMatchesLibrary();
    // The deleted layer was the selected item's data, so the selection goes up to its effect
    // instead of staying on something that is gone.
    EXPECT_EQ(&alpha, m_dlg.Tree().GetSelectedItem()->pData);
    // Index 0 both times: after the first deletion the remaining layer is at 0 again. Its address
    // is worked out anew for each call. An effect without layers stays in the library and in the
    // tree.
    Menu(&alpha.particles[0], CPEMainDlg::kCmdDelete);
    Menu(&alpha.particles[0], CPEMainDlg::kCmdDelete);
    EXPECT_TRUE(alpha.particles.IsEmpty());
    ExpectTreeMatchesLibrary();
}

TEST_F(ParticleEditorTreeTest, OfTwoLayersWithOneNameTheClickedOneGoes)
{
    ParticleEffectDesc& beta = Effect("beta");
    Menu(&beta.particles[1], CPEMainDlg::kCmdDelete);
    ASSERT_EQ(1u, beta.particles.GetSize());
    // The name can't tell which twin is left, but the priority can: 1 belongs to the first, so the
    // clicked second one was removed.
    EXPECT_FLOAT_EQ(1.0f, beta.particles[0].priority);
    ExpectTreeMatchesLibrary();
}

TEST_F(ParticleEditorTreeTest, AppendAndDuplicateKeepEveryItemValid)
{
    ParticleEffectDesc& alpha = Effect("alpha");
    Menu(&alpha.particles[2], CPEMainDlg::kCmdDuplicate);
    Menu(&alpha.particles[0], CPEMainDlg::kCmdAppend);
    // Both new layers go to the end, wherever the clicked layer was: the duplicate of c first,
    // then the appended one.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "c copy", "Rename Me!"}), LayerNames(alpha));
    ExpectTreeMatchesLibrary();
    EXPECT_EQ(&alpha.particles[4], m_dlg.Tree().GetSelectedItem()->pData);
    // This reference holds only until the next append, which may move the array. All checks of the
    // new layer therefore come before the loop below.
    const ParticleDesc& fresh = alpha.particles[4];
    EXPECT_EQ(ParticleDesc::BILLBOARD, fresh.type);
    EXPECT_EQ(ParticleDesc::POINT, fresh.area);
    EXPECT_EQ(0xFFFFFFFFu, fresh.behaviour);
    EXPECT_EQ(StringA("Enter mesh here"), fresh.mesh);
    ASSERT_EQ(1u, fresh.texture_names.GetSize());
    EXPECT_EQ(StringA("Enter texture here"), fresh.texture_names[0]);
    EXPECT_EQ(StringA("Enter PartEmi2 here"), fresh.trail_effect);
    EXPECT_EQ(StringA("Enter PartEmi3 here"), fresh.death_effect);
    // Many appends reallocate the layers; the tree follows.
    for (int i = 0; i < 12; ++i)
        Menu(&alpha.particles[0], CPEMainDlg::kCmdAppend);
    ExpectTreeMatchesLibrary();

    // On an effect's item the same two commands work on whole effects. The duplicate is added
    // first and the new effect after it, so they are the last two in the library.
    Menu(&alpha, CPEMainDlg::kCmdDuplicate);
    Menu(&alpha, CPEMainDlg::kCmdAppend);
    const ParticleEffectDesc& added = m_system.GetEffects().back();
    EXPECT_EQ(StringA("Rename me!"), added.name);
    EXPECT_FLOAT_EQ(1.0f, added.period_time);
    EXPECT_EQ(-1, added.periods);
    ASSERT_EQ(1u, added.particles.GetSize());
    EXPECT_EQ(StringA("Rename Me!"), added.particles[0].name);
    EXPECT_EQ(StringA("alpha copy"), (++m_system.GetEffects().rbegin())->name);
    // Five layers and twelve more from the loop make 17, and the duplicate has to take them all.
    EXPECT_EQ(17u, (++m_system.GetEffects().rbegin())->particles.GetSize());
    ExpectTreeMatchesLibrary();

    Menu(&Effect("beta"), CPEMainDlg::kCmdDelete);
    for (const ParticleEffectDesc& effect : m_system.GetEffects())
        EXPECT_NE(StringA("beta"), effect.name);
    ExpectTreeMatchesLibrary();
    // An effect has no parent item to fall back to, so deleting one leaves nothing selected.
    EXPECT_EQ(CPEMainDlg::kNoLevel, m_dlg.SelectedLevel());
}

TEST_F(ParticleEditorTreeTest, ReloadRestoresTheFilesAndSavedEditsSurviveIt)
{
    ParticleEffectDesc& alpha = Effect("alpha");
    // An effect is added and a priority changed in memory only. Neither is on disk, so the reload
    // has to undo both.
    Menu(&alpha, CPEMainDlg::kCmdAppend);
    alpha.particles[0].priority = 9.0f;
    m_dlg.ReloadAll();
    EXPECT_EQ(2u, m_system.GetEffects().size()) << "the unsaved effect is gone";
    // The effect is looked up again because the reload has read the library anew, and the earlier
    // reference must not be used after it.
    EXPECT_FLOAT_EQ(1.0f, Effect("alpha").particles[0].priority);
    ExpectTreeMatchesLibrary();

    Effect("alpha").particles[0].priority = 9.0f;
    Menu(&Effect("beta"), CPEMainDlg::kCmdDuplicate);
    m_dlg.SaveAll();
    m_dlg.ReloadAll();
    EXPECT_FLOAT_EQ(9.0f, Effect("alpha").particles[0].priority);
    EXPECT_EQ(3u, m_system.GetEffects().size());
    // The file takes its name from the effect, spaces included.
    EXPECT_TRUE(fs::exists(m_data.GameData() / "PARTICLES" / "beta copy.xml"));
    ExpectTreeMatchesLibrary();

    // A name that is no file name is not written anywhere.
    Effect("alpha").name = "../escape";
    m_dlg.SaveAll();
    EXPECT_FALSE(fs::exists(m_data.GameData() / "escape.xml"));
    EXPECT_TRUE(m_log.Contains("not saved"));
}

TEST_F(ParticleEditorTreeTest, ShippedEffectsSaveReloadAndSaveAgainTheSame)
{
    // The environment variable names the folder that holds gamedata; without it the working
    // directory is used. The test fails, rather than skips, if the shipped effects are not there.
    const char* bin = std::getenv("KORVANE_BIN");
    const fs::path shipped = fs::path(bin ? bin : ".") / "gamedata" / "PARTICLES";
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    const fs::path folder = m_data.GameData() / "PARTICLES";
    // Removes the fixture's own alpha and beta, which would otherwise be counted among the shipped
    // effects.
    fs::remove_all(folder);
    fs::create_directories(folder);
    size_t nFiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") {
            fs::copy_file(entry.path(), folder / entry.path().filename());
            ++nFiles;
        }
    // Without this check, an empty folder would pass all the comparisons below.
    ASSERT_GT(nFiles, 10u);
    m_dlg.ReloadAll();
    ASSERT_EQ(nFiles, m_system.GetEffects().size());
    m_dlg.SaveAll();
    // The first save is the reference, not the shipped files, so saving may lay out their text
    // differently. What has to hold is that a saved file, read and saved again, comes out the
    // same.
    const std::map<std::string, std::string> first = ReadFolder(folder);
    EXPECT_EQ(nFiles, first.size()) << "every effect goes back to its own file";
    m_dlg.ReloadAll();
    ExpectTreeMatchesLibrary();
    m_dlg.SaveAll();
    const std::map<std::string, std::string> second = ReadFolder(folder);
    // Equal counts together with the lookup of each name below show that both folders hold the
    // same set of files.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, text] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_EQ(text, second.at(name)) << name;
    }
    EXPECT_FALSE(m_log.Contains("not saved"));
}

TEST_F(ParticleEditorTreeTest, ATreeLeftOverFromAClearedLibraryIsFilledAgain)
{
    // The game reads its library anew between missions.
    CMETreeCtrl::Item* pStale = m_dlg.FindItem(&Effect("alpha").particles[1]);
    ASSERT_NE(pStale, nullptr);
    m_system.Clear();
    m_system.Load();
    // The selection must notice that the library has changed before it reads the item's data. It
    // fills the tree again instead of showing a page, so pStale is not used after this line.
    m_dlg.Tree().SelectItem(pStale);
    EXPECT_EQ(nullptr, m_dlg.Host().GetPage());
    EXPECT_EQ(CPEMainDlg::kNoLevel, m_dlg.SelectedLevel());
    ExpectTreeMatchesLibrary();
    // With the new items a selection works as usual, so the refill has left the window in order.
    Select(&Effect("alpha").particles[1]);
    EXPECT_EQ(&m_dlg.ParticlePage(), m_dlg.Host().GetPage());
}

} // namespace
