// The particle editor's pages: the particle page's fields, combos and boxes
// read back into a layer, the effect page and its play commands, and the
// colour page's choosers and alpha slider.
#include "EditorFixture.h"

#include "editors/CPEColorDlg.h"
#include "editors/CPEEmitterDlg.h"
#include "editors/CPEParticleDlg.h"
#include "editors/ColorHls.h"

#include "view/ParticleDesc.h"
#include "view/ParticleEffectDesc.h"

#include <string>
#include <vector>

namespace {

// The effects offered to the page's two effect combos. The sample layer's trail and death effects
// are both in the list; a later test uses a name that isn't.
const std::vector<StringA> kPEEffectNames = {"smoke", "spark", "splash"};

// A layer with a distinct value in most fields. The fractions are exact in binary and fit the
// decimals the page shows, so they survive the way through text. It has three textures although
// the page has fields for two, and its camera mask sets the main and reflection groups but not the
// flare group.
ParticleDesc SampleParticle()
{
    ParticleDesc p;
    p.name = "flame";
    p.type = ParticleDesc::FLOATING;
    p.area = ParticleDesc::SPHERE_S;
    p.camera_mask = 0x0FF;
    p.behaviour = ParticleDesc::ENABLED | ParticleDesc::USES_SIZE | ParticleDesc::DEATH_EFFECT;
    p.priority = 1.5f;
    p.max_container_size = 2.25f;
    p.random_skip = 0.125f;
    p.mesh = "quad.vq";
    for (const char* pszName : {"a.dds", "b.dds", "c.dds"})
        p.texture_names.Add(StringA(pszName));
    p.texture_sequence_period = 0.5f;
    p.far_distance = 800.0f;
    p.max_global = 77;
    p.waterplane_offset = -0.5f;
    p.parent_speed_inheritance = 0.75f;
    p.trail_effect = "spark";
    p.death_effect = "splash";
    return p;
}

class ParticlePagesTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(page.Create(&parent));
    }
    // The field typed and committed with Enter.
    void Type(int nId, const std::string& text)
    {
        page.Field(nId).SetText(text);
        page.Field(nId).NotifyChange();
    }
    // Shows the layer and reads it back into a copy of itself. The copy matters: whatever the page
    // has no control for must keep the shown layer's value, and starting from an empty layer would
    // lose it.
    ParticleDesc RoundTrip(const ParticleDesc& shown)
    {
        page.ShowParticle(shown, kPEEffectNames);
        ParticleDesc read = shown;
        page.ReadParticle(read);
        return read;
    }

    CPEParticleDlg page;
};

TEST_F(ParticlePagesTest, FieldsShowInTheirFormatsAndReadBack)
{
    const ParticleDesc p = SampleParticle();
    page.ShowParticle(p, kPEEffectNames);
    // Most numbers are shown with four decimals, the sequence period with two and the global limit
    // as an integer.
    const std::vector<std::pair<int, std::string>> shown = {
        {CPEParticleDlg::kNameId, "flame"},          {CPEParticleDlg::kPriorityId, "1.5000"},
        {CPEParticleDlg::kDivideSizeId, "2.2500"},   {CPEParticleDlg::kSkipId, "0.1250"},
        {CPEParticleDlg::kMeshId, "quad.vq"},        {CPEParticleDlg::kTex1Id, "a.dds"},
        {CPEParticleDlg::kTex2Id, "b.dds"},          {CPEParticleDlg::kSequencePeriodId, "0.50"},
        {CPEParticleDlg::kFarDistanceId, "800.0000"}, {CPEParticleDlg::kMaxGlobalId, "77"},
        {CPEParticleDlg::kWaterLevelId, "-0.5000"},  {CPEParticleDlg::kSpeedInheritanceId, "0.7500"}};
    for (const auto& [id, text] : shown)
        EXPECT_EQ(text, page.Field(id).GetWindowText()) << id;
    EXPECT_EQ("FLOATING", page.Combo(CPEParticleDlg::kTypeId).GetSelectedText());
    EXPECT_EQ("SPHERE_S", page.Combo(CPEParticleDlg::kAreaId).GetSelectedText());
    // The combo's rows have a fixed order that the test depends on below: row 3 has to be CUBE_V
    // when it is chosen by index.
    const std::vector<std::string> areas = {"POINT", "LINE", "QUAD_S", "CUBE_V",
                                            "CIRCLE_L", "SPHERE_S", "CIRCLE_S", "SPHERE_V"};
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_EQ(areas[i], page.Combo(CPEParticleDlg::kAreaId).GetText(int(i)));
    EXPECT_EQ("spark", page.Combo(CPEParticleDlg::kInLifeEffectId).GetSelectedText());
    EXPECT_EQ("splash", page.Combo(CPEParticleDlg::kAfterDeathEffectId).GetSelectedText());
    // The mask 0x0FF ticks the main and reflection boxes, four bits each, and leaves the flare
    // box, 0xF00, empty. The visible and after-death boxes follow the ENABLED and DEATH_EFFECT
    // bits.
    EXPECT_TRUE(page.Check(CPEParticleDlg::kMainId).GetCheck());
    EXPECT_TRUE(page.Check(CPEParticleDlg::kReflectId).GetCheck());
    EXPECT_FALSE(page.Check(CPEParticleDlg::kFlareId).GetCheck());
    EXPECT_TRUE(page.Check(CPEParticleDlg::kVisibleId).GetCheck());
    EXPECT_TRUE(page.Check(CPEParticleDlg::kAfterDeathId).GetCheck());
    EXPECT_FALSE(page.Check(CPEParticleDlg::kReservedId).IsVisible());

    // The page is filled a second time here, so this also checks that showing a layer over an
    // earlier one leaves nothing behind.
    const ParticleDesc read = RoundTrip(p);
    EXPECT_EQ(p.name, read.name);
    EXPECT_EQ(p.type, read.type);
    EXPECT_EQ(p.area, read.area);
    EXPECT_EQ(p.camera_mask, read.camera_mask);
    EXPECT_EQ(p.behaviour, read.behaviour);
    EXPECT_EQ(p.mesh, read.mesh);
    EXPECT_FLOAT_EQ(p.priority, read.priority);
    EXPECT_FLOAT_EQ(p.max_container_size, read.max_container_size);
    EXPECT_FLOAT_EQ(p.random_skip, read.random_skip);
    EXPECT_FLOAT_EQ(p.texture_sequence_period, read.texture_sequence_period);
    EXPECT_FLOAT_EQ(p.far_distance, read.far_distance);
    EXPECT_EQ(p.max_global, read.max_global);
    EXPECT_FLOAT_EQ(p.waterplane_offset, read.waterplane_offset);
    EXPECT_FLOAT_EQ(p.parent_speed_inheritance, read.parent_speed_inheritance);
    EXPECT_EQ(p.trail_effect, read.trail_effect);
    EXPECT_EQ(p.death_effect, read.death_effect);

    // Edits typed into the fields.
    Type(CPEParticleDlg::kMaxGlobalId, "3.7");
    Type(CPEParticleDlg::kNameId, "ember");
    page.Combo(CPEParticleDlg::kTypeId).Choose(1);
    page.Combo(CPEParticleDlg::kAreaId).Choose(3);
    // Two typed fields and two combo choices make four messages. The two earlier calls of
    // ShowParticle added none, so filling the page is not taken for an edit.
    EXPECT_EQ(4, parent.Count(CPEParticleDlg::s_msgDataChanged));
    ParticleDesc edited = p;
    page.ReadParticle(edited);
    EXPECT_EQ(3, edited.max_global) << "a fraction is cut";
    EXPECT_EQ(StringA("ember"), edited.name);
    EXPECT_EQ(ParticleDesc::BILLBOARD, edited.type);
    EXPECT_EQ(ParticleDesc::CUBE_V, edited.area);
}

TEST_F(ParticlePagesTest, DistorterDisablesFourBoxesAndKeepsOnlyTheMainCameras)
{
    ParticleDesc p = SampleParticle();
    // All three camera groups are set, so it can be seen which ones the distorter suppresses.
    p.camera_mask = 0xFFF;
    p.behaviour |= ParticleDesc::DISTORTION;
    page.ShowParticle(p, kPEEffectNames);
    const int ruled[] = {CPEParticleDlg::kAdditiveBlendId, CPEParticleDlg::kHdrId, CPEParticleDlg::kReflectId,
                         CPEParticleDlg::kFlareId};
    for (int nId : ruled)
        EXPECT_FALSE(page.Check(nId).IsWindowEnabled()) << nId;
    // Disabling a box doesn't untick it. The reflection tick has to stay, because it counts again
    // once the distorter is switched off.
    EXPECT_TRUE(page.Check(CPEParticleDlg::kReflectId).GetCheck());
    // With the distorter on, only the main group is read: 0xFFF becomes 0x00F, whatever the
    // reflection and flare boxes show.
    EXPECT_EQ(0x00F, RoundTrip(p).camera_mask);
    // A disabled box ignores clicks.
    page.Check(CPEParticleDlg::kHdrId).OnLButtonDown({2, 2});
    page.Check(CPEParticleDlg::kHdrId).OnLButtonUp({2, 2});
    EXPECT_FALSE(page.Check(CPEParticleDlg::kHdrId).GetCheck());

    // This unticks the main cameras, the one group still counted, and so the mask falls to 0. The
    // single message also shows that the clicks on the disabled box sent nothing.
    page.Check(CPEParticleDlg::kMainId).Click();
    EXPECT_EQ(1, parent.Count(CPEParticleDlg::s_msgDataChanged));
    ParticleDesc read = p;
    page.ReadParticle(read);
    EXPECT_EQ(0, read.camera_mask);

    // Switching the distorter off frees the four boxes and brings their ticks back into the mask:
    // reflection 0x0F0 and flare 0xF00 give 0xFF0. The main box stays unticked from before.
    page.Check(CPEParticleDlg::kDistorterId).Click();
    for (int nId : ruled)
        EXPECT_TRUE(page.Check(nId).IsWindowEnabled()) << nId;
    page.ReadParticle(read);
    EXPECT_EQ(0xFF0, read.camera_mask);
    EXPECT_EQ(0u, read.behaviour & ParticleDesc::DISTORTION);
}

TEST_F(ParticlePagesTest, WhatThePageCannotShowSurvivesAnApply)
{
    ParticleDesc p = SampleParticle();
    // All 32 bits are set, so a bit that the page drops because it has no box for it would show up
    // as a zero.
    p.behaviour = 0xFFFFFFFFu;
    // This name is not in the list of effects. The combo must still show it, or applying the page
    // would wipe a reference to an effect that just isn't loaded.
    p.trail_effect = "not_loaded";
    p.death_effect = "";
    page.ShowParticle(p, kPEEffectNames);
    EXPECT_EQ("not_loaded", page.Combo(CPEParticleDlg::kInLifeEffectId).GetSelectedText());
    const ParticleDesc read = RoundTrip(p);
    EXPECT_EQ(0xFFFFFFFFu, read.behaviour) << "bits without a box stay";
    EXPECT_EQ(StringA("not_loaded"), read.trail_effect);
    EXPECT_EQ(StringA(""), read.death_effect);
    ASSERT_EQ(3u, read.texture_names.GetSize());
    EXPECT_EQ(StringA("c.dds"), read.texture_names[2]) << "the third texture";
    // Reading keeps the list of textures as long as the list of names, so the same index can be
    // used in both.
    EXPECT_EQ(read.texture_names.GetSize(), read.textures.GetSize());

    // Unchecking a box clears its bit only.
    page.Check(CPEParticleDlg::kWindId).Click();
    ParticleDesc edited = p;
    page.ReadParticle(edited);
    // Compared with the full mask less one bit, which shows that the click cleared the wind bit
    // and that the bits without a box were still taken from the layer passed in.
    EXPECT_EQ(0xFFFFFFFFu & ~uint32_t(ParticleDesc::RESISTANCE_TO_WIND), edited.behaviour);

    // A layer with one texture shows an empty second field, so applying it
    // adds nothing from the layer shown before.
    ParticleDesc one = SampleParticle();
    // Keeps a.dds and cuts the other two names.
    one.texture_names.SetSize(1);
    const ParticleDesc readOne = RoundTrip(one);
    EXPECT_TRUE(page.Field(CPEParticleDlg::kTex2Id).GetWindowText().empty());
    ASSERT_EQ(1u, readOne.texture_names.GetSize());
    // An emptied first field drops that name and keeps the second.
    page.ShowParticle(p, kPEEffectNames);
    // No NotifyChange is needed: ReadParticle takes the text that is in the field now, announced
    // or not.
    page.Field(CPEParticleDlg::kTex1Id).SetText("");
    ParticleDesc dropped = p;
    page.ReadParticle(dropped);
    // Emptying the first of a, b and c leaves b and c. The later names move up, and no empty name
    // stays in the list.
    ASSERT_EQ(2u, dropped.texture_names.GetSize());
    EXPECT_EQ(StringA("b.dds"), dropped.texture_names[0]);
}

TEST_F(ParticlePagesTest, UnknownTypeAndAreaSelectNothingAndReadAsZero)
{
    ParticleDesc p = SampleParticle();
    // One value lies above the known types and the other below zero, so both ends of the range are
    // tried.
    p.type = 9;
    p.area = -2;
    page.ShowParticle(p, kPEEffectNames);
    EXPECT_EQ(CPEComboBox::kNone, page.Combo(CPEParticleDlg::kTypeId).GetCurSel());
    EXPECT_EQ(CPEComboBox::kNone, page.Combo(CPEParticleDlg::kAreaId).GetCurSel());
    // Unlike an unknown effect name, an unknown type or area does not survive: with no row
    // selected, the page reads it as 0 and overwrites the layer's value.
    const ParticleDesc read = RoundTrip(p);
    EXPECT_EQ(0, read.type);
    EXPECT_EQ(0, read.area);
}

TEST_F(EditorTest, EffectPageShowsReadsAndSendsPlayCommandsToTheMainWindow)
{
    // Two windows lie above the page, and the recording one is the outermost. A play command that
    // stopped at the host would therefore not be recorded.
    RecordingParent main;
    main.CreateWnd(nullptr, {0, 0, 500, 500}, 0);
    dialogs::Wnd host;
    host.CreateWnd(&main, {0, 0, 400, 400}, 102);
    CPEEmitterDlg page;
    ASSERT_TRUE(page.Create(&host));
    ParticleEffectDesc effect;
    effect.name = "smoke";
    effect.period_time = 2.5f;
    effect.periods = -1;
    page.ShowEffect(effect);
    EXPECT_EQ("smoke", page.Field(CPEEmitterDlg::kNameId).GetWindowText());
    EXPECT_EQ("2.500000", page.Field(CPEEmitterDlg::kLifeTimeId).GetWindowText());
    EXPECT_EQ("-1", page.Field(CPEEmitterDlg::kPeriodsId).GetWindowText());
    // The fields are set without a notification and read directly. The number of periods is an
    // integer, so 4.9 is cut to 4.
    page.Field(CPEEmitterDlg::kPeriodsId).SetText("4.9");
    page.Field(CPEEmitterDlg::kLifeTimeId).SetText("0.25");
    page.Field(CPEEmitterDlg::kNameId).SetText("smoke2");
    ParticleEffectDesc read;
    page.ReadEffect(read);
    EXPECT_EQ(StringA("smoke2"), read.name);
    EXPECT_FLOAT_EQ(0.25f, read.period_time);
    EXPECT_EQ(4, read.periods);

    // Pairs each button with the message it must send, so that two swapped commands would be
    // noticed.
    const std::pair<int, unsigned> buttons[] = {{CPEEmitterDlg::kLoopId, CPEEmitterDlg::s_msgPlayLoop},
                                                {CPEEmitterDlg::kEmitId, CPEEmitterDlg::s_msgPlayEmit},
                                                {CPEEmitterDlg::kEmitOnceId, CPEEmitterDlg::s_msgPlayEmitOnce},
                                                {CPEEmitterDlg::kStopId, CPEEmitterDlg::s_msgStopPlay}};
    for (const auto& [id, msg] : buttons) {
        page.Button(id).Click();
        ASSERT_FALSE(main.received.empty());
        EXPECT_EQ(msg, main.received.back().msg) << id;
        EXPECT_EQ(0, main.received.back().param);
    }
    // One message per click and no others: showing the effect and setting the fields did not reach
    // the main window.
    EXPECT_EQ(4u, main.received.size());
}

class ColorPageTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(page.Create(&parent));
        ParticleColorModifier curve;
        curve.rgb.m_keys[0] = RGBModifier::Key{0.0f, 255, 0, 0};
        curve.rgb.m_keys[1] = RGBModifier::Key{1.0f, 0, 0, 255};
        // The keys are written directly, so the count is set by hand and Prepare follows, before
        // the page gets the curve.
        curve.rgb.m_nCount = 2;
        curve.rgb.Prepare();
        curve.alpha.m_keys[0] = AlphaModifier::Key{0.0f, 51};
        curve.alpha.m_keys[1] = AlphaModifier::Key{1.0f, 255};
        curve.alpha.m_nCount = 2;
        curve.alpha.Prepare();
        page.SetModifier(curve);
    }
    // A left click at one of the curve's own keys, which selects it; on free space the same click
    // would add a key.
    void SelectKey(CPEStripCtrl& strip, int x)
    {
        strip.OnMouseMove({x, 10}, 0);
        strip.OnLButtonDown({x, 10});
        strip.OnLButtonUp({x, 10});
    }
    // Reads the strip's first key, the one the slider test selects. It is the last level set, not
    // the level of the last key.
    int LastAlpha() { return page.Alpha().GetModifier().m_keys[0].value; }

    CPEColorDlg page;
};

TEST_F(ColorPageTest, SliderSetsTheSelectedAlphaKeyAndShowsIt)
{
    // The strips are 240 pixels wide: their keys at 4 and 235.
    SelectKey(page.Alpha(), 4);
    ASSERT_EQ(0, page.Alpha().GetSelected());
    EXPECT_EQ(20, page.Slider().GetPos()) << "51 x 100 / 255";
    // A level is position x 255 / 100 with the fraction cut: 50 gives 127.5 and so 127, 1 gives
    // 2.55 and so 2, and 99 gives 252.45 and so 252.
    const std::pair<int, int> cases[] = {{100, 255}, {50, 127}, {0, 0}, {1, 2}, {99, 252}};
    for (const auto& [position, level] : cases) {
        page.Slider().SetPos(position);
        // SetPos moves the slider without telling the page. The scroll message, with the slider as
        // its sender, is what makes the page take the new position.
        page.SendMessage(dialogs::kWmHScroll, &page.Slider(), 0);
        EXPECT_EQ(level, LastAlpha()) << position;
    }
    // One message for each of the five positions; selecting the key had sent none.
    EXPECT_EQ(5, parent.Count(CPEColorDlg::s_msgDataChanged));
}

TEST_F(ColorPageTest, ChoosersShowAndColourTheSelectedKey)
{
    SelectKey(page.Rgb(), 4);
    ASSERT_EQ(0, page.Rgb().GetSelected());
    int h = 0, l = 0, s = 0;
    // The conversion gives whole numbers up to 240, while the page holds hue, lightness and
    // saturation as fractions of 1, hence the division by 240.
    ColorRGBToHLS(dialogs::Rgb(255, 0, 0), h, l, s);
    EXPECT_DOUBLE_EQ(h / 240.0, page.Hue());
    EXPECT_DOUBLE_EQ(l / 240.0, page.Lum());
    EXPECT_DOUBLE_EQ(s / 240.0, page.Sat());
    EXPECT_DOUBLE_EQ(page.Lum(), page.LumChooser().GetLum());
    EXPECT_DOUBLE_EQ(page.Sat(), page.HueSat().GetSat());

    // A hue chosen in the field becomes the key's colour at the lightness shown.
    page.HueSat().SetHue(120.0 / 240.0);
    page.SendMessage(dialogs::kWmNotify, &page.HueSat(), 0);
    const RGBModifier::Key& key = page.Rgb().GetModifier().m_keys[0];
    // Lightness and saturation are those of the red key, so the expected colour differs from it in
    // hue alone.
    const dialogs::ColorRef expected = ColorHLSToRGB(120, l, s);
    EXPECT_EQ(dialogs::RedOf(expected), key.red);
    EXPECT_EQ(dialogs::GreenOf(expected), key.green);
    EXPECT_EQ(dialogs::BlueOf(expected), key.blue);
    // Guards against a conversion that returns the old red for both sides, in which case the
    // comparisons above would still agree.
    EXPECT_GT(key.blue, key.red);
    EXPECT_EQ(1, parent.Count(CPEColorDlg::s_msgDataChanged));
    ParticleColorModifier read;
    page.GetModifier(read);
    EXPECT_EQ(key.blue, read.rgb.m_keys[0].blue);
    // The page returns both parts of the curve, and the alpha keys are not touched by colouring an
    // RGB key.
    EXPECT_EQ(2, read.alpha.GetCount());

    // Removing an alpha key with the right button is announced at once.
    page.Alpha().OnMouseMove({235, 10}, 0);
    page.Alpha().OnRButtonDown({235, 10});
    EXPECT_EQ(2, parent.Count(CPEColorDlg::s_msgDataChanged));
}

} // namespace
