// The value dialogs opened through a record's EditItem: which dialog each
// kind and flag gets, what it shows, what it gives back, and the pop-up
// around it.
#include "FieldRecords.h"

#include "editors/CEdaxBoolDlg.h"
#include "editors/CEdaxColor3Dlg.h"
#include "editors/CEdaxColor4Dlg.h"
#include "editors/CEdaxColor4ModifierDlg.h"
#include "editors/CEdaxDwordFlagsDlg.h"
#include "editors/CEdaxEnumIntDlg.h"
#include "editors/CEdaxFilenameDlg.h"
#include "editors/CEdaxFloatDlg.h"
#include "editors/CEdaxIntDlg.h"
#include "editors/CEdaxMatrix44Dlg.h"
#include "editors/CEdaxModifier2Dlg.h"
#include "editors/CEdaxModifier4Dlg.h"
#include "editors/CEdaxModifierDlg.h"
#include "editors/CEdaxPopupDlg.h"
#include "editors/CEdaxStringDlg.h"
#include "editors/CEdaxStringEnumDlg.h"
#include "editors/CEdaxVector3Dlg.h"
#include "editors/EdaxEditorDialogs.h"

#include <memory>
#include <string>
#include <typeinfo>

using namespace fieldtest;

namespace {

class ValueDialogTest : public FieldEditorTest {
protected:
    // The caller owns the pop-up, which goes when the pointer does. When the record opens nothing,
    // the pointer is null.
    std::unique_ptr<CEdaxPopupDlg> Open(EdaxStruct& record, uint32_t dwItem) {
        return std::unique_ptr<CEdaxPopupDlg>(static_cast<CEdaxPopupDlg*>(record.EditItem(dwItem)));
    }
    template <class D>
    D* DialogOf(const std::unique_ptr<CEdaxPopupDlg>& popup) {
        // Gives null both for a missing pop-up and for a dialog of another class, so tests assert
        // the result before they use it.
        return popup ? dynamic_cast<D*>(popup->GetValueDialog()) : nullptr;
    }
    // Joins the rows in the order shown, with a semicolon after each, the last one included.
    static std::string Items(dialogs::ListBox& list) {
        std::string s;
        for (int i = 0; i < list.GetCount(); ++i)
            s += list.GetText(i) + ";";
        return s;
    }

    // Pop-ups are locals of the test bodies and so are destroyed before this record, which their
    // dialogs write to.
    AllKinds record;
};

TEST_F(ValueDialogTest, EachKindAndFlagOpensItsDialog) {
    struct Case {
        const char* field;
        const std::type_info& dialog;
    };
    const Case cases[] = {
        {"on", typeid(CEdaxBoolDlg)},         {"name", typeid(CEdaxStringDlg)},
        {"file", typeid(CEdaxFilenameDlg)},   {"plain", typeid(CEdaxStringDlg)},
        {"count", typeid(CEdaxIntDlg)},       {"word", typeid(CEdaxIntDlg)},
        {"state", typeid(CEdaxEnumIntDlg)},   {"bits", typeid(CEdaxDwordFlagsDlg)},
        {"speed", typeid(CEdaxFloatDlg)},     {"v3", typeid(CEdaxVector3Dlg)},
        {"color", typeid(CEdaxColor3Dlg)},    {"color4", typeid(CEdaxColor4Dlg)},
        {"matrix", typeid(CEdaxMatrix44Dlg)}, {"curve", typeid(CEdaxModifierDlg)},
        {"curve2", typeid(CEdaxModifier2Dlg)}, {"curve4", typeid(CEdaxModifier4Dlg)},
    };
    for (const Case& c : cases) {
        auto popup = Open(record, Id(c.field));
        ASSERT_TRUE(popup) << c.field;
        ASSERT_TRUE(popup->GetValueDialog()) << c.field;
        // Compares the exact class of the object; a dialog derived from the expected one would
        // fail here, though a dynamic_cast would accept it.
        EXPECT_EQ(c.dialog, typeid(*popup->GetValueDialog())) << c.field;
        EXPECT_EQ(c.field, popup->GetWindowText());
        // The pop-up's client area is the value dialog's.
        EXPECT_EQ(popup->GetValueDialog()->GetClientRect(), popup->GetClientRect()) << c.field;
        EXPECT_EQ(popup.get(), popup->GetValueDialog()->GetParent());
    }
    // A list element opens the dialog of its element type, captioned with its number.
    record.m_names.AddTail("first");
    // The upper 16 bits carry the element's number, counted from 1, and the lower 16 the field's
    // id. With 0 in the upper half the id means the list itself.
    auto element = Open(record, (1u << 16) | Id("names"));
    ASSERT_TRUE(DialogOf<CEdaxStringDlg>(element));
    EXPECT_EQ("[ 1] names", element->GetWindowText());
    EXPECT_EQ("first", DialogOf<CEdaxStringDlg>(element)->GetValue());
    // No pop-up for a list itself, an element past the end or an unknown id.
    EXPECT_EQ(nullptr, record.EditItem(Id("names")));
    // Only one name was added, so element 2 is already past the end.
    EXPECT_EQ(nullptr, record.EditItem((2u << 16) | Id("names")));
    // Removing the bits of an id from 0x7FFF can never give that same id back. The check also
    // relies on no other field having the resulting number.
    EXPECT_EQ(nullptr, record.EditItem(0x7FFF & ~Id("speed")));
}

TEST_F(ValueDialogTest, FlagsCheckTheirMasksAndReadBackTheChecked) {
    auto popup = Open(record, Id("bits"));
    auto* flags = DialogOf<CEdaxDwordFlagsDlg>(popup);
    ASSERT_TRUE(flags);
    ASSERT_EQ(2, flags->GetCount());
    EXPECT_EQ("Detail bump", flags->Check(0).GetWindowText());
    EXPECT_TRUE(flags->Check(0).GetCheck());
    EXPECT_TRUE(flags->Check(1).GetCheck());
    flags->Check(0).Click();
    // A click writes to the record at once: with the first box cleared, only the second one's mask
    // is left.
    EXPECT_EQ(2u, record.m_dwBits);
    // 36 pixels plus 20 for each box, so two boxes make 76.
    EXPECT_EQ(36 + 20 * 2, flags->GetClientRect().Height());

    // Three boxes make 96 pixels; a mask of 0 is always checked.
    CEdaxPopupDlg host;
    host.Create();
    // 5 is 1 + 4, so the first and third boxes start checked and the second does not.
    auto three = EdaxEditorCreateIntDlg({&record, 1, &host}, 5, EDAX_F_FLAGS, "Foam:1;Items:2;Trees:4");
    auto* dlg = dynamic_cast<CEdaxDwordFlagsDlg*>(three.get());
    ASSERT_TRUE(dlg);
    EXPECT_EQ(96, dlg->GetClientRect().Height());
    EXPECT_TRUE(dlg->Check(0).GetCheck());
    EXPECT_FALSE(dlg->Check(1).GetCheck());
    EXPECT_TRUE(dlg->Check(2).GetCheck());
    auto zero = EdaxEditorCreateIntDlg({&record, 1, &host}, 0, EDAX_F_FLAGS, " None:0 ");
    ASSERT_EQ(1, dynamic_cast<CEdaxDwordFlagsDlg&>(*zero).GetCount());
    EXPECT_TRUE(dynamic_cast<CEdaxDwordFlagsDlg&>(*zero).Check(0).GetCheck());
    // A list whose first label is empty makes no boxes and reads 0.
    auto none = EdaxEditorCreateIntDlg({&record, 1, &host}, 3, EDAX_F_FLAGS, ":1;A:2");
    EXPECT_EQ(0, dynamic_cast<CEdaxDwordFlagsDlg&>(*none).GetCount());
    EXPECT_EQ(0u, dynamic_cast<CEdaxDwordFlagsDlg&>(*none).GetValue());
    // These dialogs were created straight from the factory under the host, so the test takes their
    // windows down itself while the host still exists.
    zero->DestroyWindow();
    none->DestroyWindow();
    three->DestroyWindow();
}

TEST_F(ValueDialogTest, EnumerationListsSortedAndSelectsByValue) {
    auto popup = Open(record, Id("state"));
    auto* dlg = DialogOf<CEdaxEnumIntDlg>(popup);
    ASSERT_TRUE(dlg);
    // Rows are sorted by label, so a row number is not a value: Locked is row 2 but stands for 0.
    EXPECT_EQ("Free;Limited;Locked;", Items(dlg->List()));
    EXPECT_EQ("Free", dlg->List().GetText(dlg->List().GetCurSel()));
    struct Case {
        uint32_t value;
        const char* shown;
    };
    for (const Case& c : {Case{1, "Limited"}, Case{0, "Locked"}, Case{7, "Free"}}) {
        record.m_dwState = c.value;
        // WriteToEditor carries the field into the dialog and ReadFromEditor carries it back. The
        // field was changed behind the dialog's back, so the list follows only after this call.
        record.WriteToEditor(Id("state"), dlg->AsTarget());
        EXPECT_EQ(c.shown, dlg->List().GetText(dlg->List().GetCurSel())) << c.value;
    }
    // The record holds 7 from the last case, so the 1 read next can only come from this click on
    // Limited.
    dlg->List().ClickRow(1);
    EXPECT_EQ(1u, record.m_dwState);
    // Of equal values the entry nearest the end is chosen.
    CEdaxPopupDlg host;
    host.Create();
    auto same = EdaxEditorCreateIntDlg({&record, 1, &host}, 4, EDAX_F_ENUM, "B:4;A:4");
    auto& twin = dynamic_cast<CEdaxEnumIntDlg&>(*same);
    // Sorting puts A in row 0 and B in row 1; both stand for 4, and row 1 wins.
    EXPECT_EQ(1, twin.List().GetCurSel());
    same->DestroyWindow();
}

TEST_F(ValueDialogTest, ColourScalesBrightValuesAndClampsNegatives) {
    auto popup = Open(record, Id("color"));
    auto* dlg = DialogOf<CEdaxColor3Dlg>(popup);
    ASSERT_TRUE(dlg);
    EXPECT_EQ("1.000", dlg->GetEdit(CEdaxColorDlg::kR).GetWindowText());
    EXPECT_EQ("0.500", dlg->GetEdit(CEdaxColorDlg::kG).GetWindowText());
    EXPECT_EQ("0.250", dlg->GetEdit(CEdaxColorDlg::kB).GetWindowText());
    // X holds the brightness taken out of the colour. The largest part of (2, 1, 0.5) is 2, so the
    // boxes show 2/2, 1/2 and 0.5/2, and multiplying them by X gives the record's values again.
    EXPECT_EQ("2.000", dlg->GetEdit(CEdaxColorDlg::kX).GetWindowText());
    EXPECT_FLOAT_EQ(2.0f, record.m_color.x);
    EXPECT_FLOAT_EQ(1.0f, record.m_color.y);
    EXPECT_FLOAT_EQ(0.5f, record.m_color.z);

    // The largest part is 0.5, not above 1, so X stays 1 and nothing is scaled. The negative red
    // becomes 0, in the record as well as in the dialog.
    record.m_color = {-1.0f, 0.5f, 0.5f};
    record.WriteToEditor(Id("color"), dlg->AsTarget());
    EXPECT_EQ("1.000", dlg->GetEdit(CEdaxColorDlg::kX).GetWindowText());
    EXPECT_FLOAT_EQ(0.0f, record.m_color.x);
    EXPECT_FLOAT_EQ(0.5f, record.m_color.y);
    // Hue, saturation and lightness follow: a dark cyan.
    EXPECT_NEAR(0.5, dlg->Value(CEdaxColorDlg::kH), 0.01);
    EXPECT_NEAR(1.0, dlg->Value(CEdaxColorDlg::kS), 0.01);
    // Lightness is the middle between the largest and the smallest part: (0.5 + 0) / 2 = 0.25.
    EXPECT_NEAR(0.25, dlg->Lum().GetLum(), 0.01);

    // Typing 1.5 into R clamps it.
    dlg->GetEdit(CEdaxColorDlg::kR).SetText("1.5");
    // The text was set by code, so the test reports the change itself; the clamped text and the
    // record are checked after that.
    dlg->GetEdit(CEdaxColorDlg::kR).NotifyChange();
    EXPECT_EQ("1.000", dlg->GetEdit(CEdaxColorDlg::kR).GetWindowText());
    EXPECT_FLOAT_EQ(1.0f, record.m_color.x);

    // The four-component colour keeps its alpha.
    auto four = Open(record, Id("color4"));
    ASSERT_TRUE(DialogOf<CEdaxColor4Dlg>(four));
    EXPECT_EQ("0.750", DialogOf<CEdaxColor4Dlg>(four)->GetEdit(CEdaxColorDlg::kA).GetWindowText());
    // Alpha has a box of its own, and opening the dialog leaves it as it was.
    EXPECT_FLOAT_EQ(0.75f, record.m_color4.w);
}

TEST_F(ValueDialogTest, MatrixShowsTranslationAndScaleAndKeepsTheRotation) {
    record.m_matrix = float4x3::Identity();
    record.m_matrix.SetTranslation({1, 2, 3});
    auto popup = Open(record, Id("matrix"));
    auto* dlg = DialogOf<CEdaxMatrix44Dlg>(popup);
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1), dlg->Translation(i).GetValue());
        EXPECT_FLOAT_EQ(1.0f, dlg->Scale(i).GetValue());
    }
    EXPECT_EQ(1012, dlg->Translation(0).GetDlgCtrlID());
    EXPECT_EQ(1009, dlg->Scale(0).GetDlgCtrlID());
    // A quarter turn about z, scaled by 2 along x.
    record.m_matrix = float4x3({0, 2, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 0, 0});
    record.WriteToEditor(Id("matrix"), dlg->AsTarget());
    EXPECT_FLOAT_EQ(2.0f, dlg->Scale(0).GetValue());
    dlg->Scale(2).SetValue(3.0f);
    dlg->Scale(2).NotifyChange();
    // Only the third row grows, from (0, 0, 1) to (0, 0, 3). The turned rows and the translation
    // in row 3 must come through the edit unchanged, or changing a scale would lose the rotation.
    EXPECT_FLOAT_EQ(2.0f, record.m_matrix.m[0][1]);
    EXPECT_FLOAT_EQ(-1.0f, record.m_matrix.m[1][0]);
    EXPECT_FLOAT_EQ(3.0f, record.m_matrix.m[2][2]);
    EXPECT_FLOAT_EQ(5.0f, record.m_matrix.m[3][0]);
}

TEST_F(ValueDialogTest, SetAndGetIgnoreADialogOfAnotherClass) {
    auto popup = Open(record, Id("count"));
    auto* ints = DialogOf<CEdaxIntDlg>(popup);
    ASSERT_TRUE(ints);
    // This fills only the dialog. The record's count stays 5 until ReadFromEditor is called with
    // the matching id.
    ints->SetValue(42);
    // The speed field does not take its value from an int dialog, so the call leaves 1.5 in place;
    // the write in the other direction leaves 42 in the box.
    record.ReadFromEditor(Id("speed"), ints->AsTarget());
    EXPECT_FLOAT_EQ(1.5f, record.m_fSpeed);
    record.WriteToEditor(Id("speed"), ints->AsTarget());
    EXPECT_EQ("42", ints->Edit().GetWindowText());
    // A read naming no field changes nothing; the right one takes the value.
    record.ReadFromEditor(0x1234 & ~Id("count"), ints->AsTarget());
    EXPECT_EQ(5, record.m_nCount);
    record.ReadFromEditor(Id("count"), ints->AsTarget());
    EXPECT_EQ(42, record.m_nCount);
    // The dword kind accepts the int dialog and its two list dialogs.
    record.ReadFromEditor(Id("word"), ints->AsTarget());
    EXPECT_EQ(42u, record.m_dwWord);
}

TEST_F(ValueDialogTest, StringChoiceSelectsByPrefixAndCurvesCopyWholeCurves) {
    CEdaxPopupDlg host;
    host.Create();
    CEdaxStringEnumDlg choice(&record, Id("name"), "hull;Bow;Stern;hulk");
    choice.Create(&host);
    // The order ignores case: by character codes, Stern would come before hulk.
    EXPECT_EQ("Bow;hulk;hull;Stern;", Items(choice.List()));
    // The search starts after the first entry and ends with it.
    choice.SetValue("HUL");
    EXPECT_EQ("hulk", choice.List().GetText(choice.List().GetCurSel()));
    // Bow is row 0, which the search reaches last, after going round the whole list.
    choice.SetValue("bow");
    EXPECT_EQ("Bow", choice.List().GetText(choice.List().GetCurSel()));
    choice.SetValue("x");
    // When nothing matches, the first row is selected, so the list never stands without a choice
    // here.
    EXPECT_EQ(0, choice.List().GetCurSel());
    choice.List().ClickRow(3);
    EXPECT_EQ(StringA("Stern"), record.m_sName);
    choice.DestroyWindow();

    record.m_curve4.x.AddKey(0.0f, 1.0f);
    record.m_curve4.w.AddKey(0.5f, 2.0f);
    record.m_curve4.w.AddKey(1.0f, 3.0f);
    auto popup = Open(record, Id("curve4"));
    auto* dlg = DialogOf<CEdaxModifier4Dlg>(popup);
    ASSERT_TRUE(dlg);
    // Curves are numbered x, y, z, w, so 3 is w with its two keys.
    EXPECT_EQ(2, dlg->GetCurve(3).GetCount());
    modifier4 cleared;
    // Emptying the field shows that the dialog holds its own copy of the keys: reading back
    // restores them all.
    record.m_curve4 = cleared;
    record.ReadFromEditor(Id("curve4"), dlg->AsTarget());
    EXPECT_EQ(1, record.m_curve4.x.GetCount());
    EXPECT_EQ(2, record.m_curve4.w.GetCount());
    EXPECT_FLOAT_EQ(3.0f, record.m_curve4.w.Evaluate(1.0f));

    // The colour-curve dialog is accepted by the four-curve kind too.
    CEdaxColor4ModifierDlg colours(&record, Id("curve4"));
    colours.Create(&host);
    record.WriteToEditor(Id("curve4"), colours.AsTarget());
    // The four curves are split over two strips: x, y and z go to the colour strip, w with its two
    // keys to the alpha strip.
    EXPECT_EQ(2, colours.Alpha().GetCurve(0).GetCount());
    EXPECT_EQ(1, colours.Rgb().GetCurve(0).GetCount());
    colours.DestroyWindow();
}

TEST_F(ValueDialogTest, CurveBandsFollowTheSizeWhileTallerThanSixtyPixels) {
    auto popup = Open(record, Id("curve4"));
    auto* dlg = DialogOf<CEdaxModifier4Dlg>(popup);
    ASSERT_TRUE(dlg);
    const dialogs::Rect client = dlg->GetClientRect();
    const int band = client.Height() / 4;
    // Each curve has a quarter of the height, less a margin of 11 on every side. Curve 1 fills the
    // second quarter, from band + 11 to 2 * band - 11.
    EXPECT_EQ((dialogs::Rect{11, band + 11, client.right - 11, 2 * band - 11}), dlg->Curve(1).GetWindowRect());
    popup->MoveWindow({0, 0, 300, 400});
    EXPECT_EQ((dialogs::Rect{11, 100 + 11, 300 - 11, 200 - 11}), dlg->Curve(1).GetWindowRect());
    const dialogs::Rect kept = dlg->Curve(1).GetWindowRect();
    // 243 / 4 is 60 in whole numbers, which is not more than sixty, so the curves keep their last
    // places while the dialog itself still takes the new width.
    popup->MoveWindow({0, 0, 320, 243});
    EXPECT_EQ(kept, dlg->Curve(1).GetWindowRect());
    EXPECT_EQ(320, dlg->GetClientRect().Width());

    // Two curves leave the lowest third empty.
    auto two = Open(record, Id("curve2"));
    auto* pair = DialogOf<CEdaxModifier2Dlg>(two);
    ASSERT_TRUE(pair);
    EXPECT_EQ(2 * (pair->GetClientRect().Height() / 3) - 11, pair->Curve(1).GetWindowRect().bottom);
}

TEST_F(ValueDialogTest, ColourCurveDialogColoursTheSelectedKeysAndReadsBack) {
    // One key with red 1, green 0 and blue 0 makes pure red, which the choosers must show as hue 0
    // and lightness 0.5.
    record.m_curve4.x.AddKey(0.0f, 1.0f);
    record.m_curve4.y.AddKey(0.0f, 0.0f);
    record.m_curve4.z.AddKey(0.0f, 0.0f);
    record.m_curve4.w.AddKey(0.0f, 1.0f);
    record.m_curve4.w.AddKey(1.0f, 1.0f);
    CEdaxPopupDlg host;
    host.Create();
    CEdaxColor4ModifierDlg dlg(&record, Id("curve4"));
    dlg.Create(&host);
    EXPECT_EQ((dialogs::Rect{50, 335, 260, 360}), dlg.Slider().GetWindowRect());
    record.WriteToEditor(Id("curve4"), dlg.AsTarget());
    // Clicks a key as a mouse would: the move to its place comes first, then press and release at
    // the same point, two pixels below the strip's top.
    const auto select = [](CurveStripCtrl& strip, int key) {
        const dialogs::Point at{strip.KeyX(key), strip.StripRect().top + 2};
        strip.OnMouseMove(at, 0);
        strip.OnLButtonDown(at);
        strip.OnLButtonUp(at);
    };
    // The red key's colour reaches the choosers.
    select(dlg.Rgb(), 0);
    ASSERT_EQ(0, dlg.Rgb().GetSelected());
    EXPECT_NEAR(0.0, dlg.HueSat().GetHue(), 0.01);
    EXPECT_NEAR(0.5, dlg.Lum().GetLum(), 0.01);
    // A lighter colour chosen on the bar colours the key, and the field takes it.
    dlg.Lum().SetHueSat(dlg.HueSat().GetHue(), dlg.HueSat().GetSat());
    dlg.Lum().SetLum(0.75);
    // The bar was set by code, so the test sends the notification in its name; the dialog then
    // colours the selected key and the record is updated.
    dlg.SendMessage(dialogs::kWmNotify, &dlg.Lum(), 0);
    EXPECT_NEAR(1.0f, record.m_curve4.x.m_keys[0].value, 0.01f);
    // Hue 0 at full saturation and lightness 0.75 spans 0.5 around 0.75, so red is 1.0 and green
    // 0.5.
    EXPECT_NEAR(0.5f, record.m_curve4.y.m_keys[0].value, 0.01f);
    // The slider sets the selected alpha key: 50 is 127 of 255.
    select(dlg.Alpha(), 1);
    dlg.Slider().OnLButtonDown({dlg.Slider().GetClientRect().Width() / 2, 10});
    // The release point is far from the press, yet the slider stays at 50: letting go does not
    // move it.
    dlg.Slider().OnLButtonUp({0, 0});
    EXPECT_EQ(50, dlg.Slider().GetPos());
    // 50 * 255 / 100 is 127.5, cut to 127, so the key holds about 0.498 and not 0.5.
    EXPECT_NEAR(127.0f / 255.0f, record.m_curve4.w.m_keys[1].value, 1e-4f);
    // The first alpha key was not selected and must keep its value.
    EXPECT_FLOAT_EQ(1.0f, record.m_curve4.w.m_keys[0].value);
    dlg.DestroyWindow();
}

} // namespace
