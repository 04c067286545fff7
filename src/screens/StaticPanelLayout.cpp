// The static panel's children and where they stand on the bottom bar.
#include "screens/StaticPanel.h"

#include "config/Dictionary.h"
#include "gui/Box.h"
#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/Skin.h"
#include "gui/SliderBar.h"
#include "gui/TextureView.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "screens/GroupsPanel2.h"
#include "screens/HudUnits.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace Gui {

namespace {

using Sound = SoundEngineDetails::SOUND_SAMPLE;

// A slot's index is its position in kWeaponSlots and the number its button hands to chooseWeapon.
// The sprite number is separate: slot 1, "lightgun", shows weapon3, while slot 3, "heavygun",
// shows weapon1.
struct WeaponSlotLook {
    const char* name;
    int32_t sprite;
};
// The tooltip of slot i is "hud3_" + name; the sprite number fills
// "Hud3.StaticPanel.weapon%d".
constexpr WeaponSlotLook kWeaponSlots[StaticPanel::kWeaponSlotCount] = {
    {"attack_all", 0}, {"lightgun", 3}, {"flakgun", 2}, {"heavygun", 1},
    {"rockets", 7},    {"torpedos", 4}, {"bombs", 5},   {"smoke", 6},
};

struct CommandLook {
    const char* tooltip;
    // A text face for the game-speed buttons, an icon for the others.
    const char* face;
    // A negative number leaves the button without a sound sample, as for pause and 1x.
    int32_t sound;
};
// The order is the layout: BuildCommandBlock puts entries 0 to 3 in the time row, 4 to 7 in the
// command row and 8 to 11 in the formation row. Moving an entry therefore changes both its place
// and the handler it gets.
constexpr CommandLook kCommands[StaticPanel::kButtonCount] = {
    {"hud3_pause", "P", -1},
    {"hud3_1x", "1x", -1},
    {"hud3_2x", "2x", 5},
    {"hud3_4x", "4x", 5},
    {"hud3_rerangecrew", "Hud3.StaticPanel.ico01", 6},
    {"hud3_forward", "Hud3.StaticPanel.ico02", 6},
    {"hud3_zigzagfolowing", "Hud3.StaticPanel.ico03", 6},
    {"hud3_retreat", "Hud3.StaticPanel.ico04", 6},
    {"hud3_angleformation", "Hud3.StaticPanel.ico10", 6},
    {"hud3_horizontallineformation", "Hud3.StaticPanel.ico09", 6},
    {"hud3_verticallineformation", "Hud3.StaticPanel.ico11", 6},
    {"hud3_quadformation", "Hud3.StaticPanel.ico12", 6},
};
constexpr int32_t kTimeButtons = 4;
// Subtracted from the button index to get the formation number, so button 10 calls
// showFormationChoice(2).
constexpr int32_t kFirstFormation = 8;
constexpr float2 kCommandButtonSize{3.4f, 3.0f};

// Listed from the top of the column down. These levels differ from the steps stepThrottle walks
// through, which have 0.25, 0.5 and 0.75 between stop and full ahead.
constexpr float kSpeedLevelButtons[8] = {1.0f, 0.85f, 0.72f, 0.42f, 0.0f, -0.33f, -0.66f, -1.0f};

// Sizes and positions are in hundredths of the screen: the bottom bar is 100 wide, and
// showSceneInFrame divides by 100 to get pixels.
constexpr float2 kMessageWindowSize{47.205f, 8.0f};
constexpr float2 kConsoleSize{68.0f, 13.38f};
// Must equal kWeaponRowLeft in StaticPanelMap.cpp, or the row shifts sideways when placeWeaponRow
// puts it back.
constexpr float kWeaponRowIndent = 21.575f;
// The box stands at the bar's left edge with the slider at its top right, so this width fixes
// where the slider's right edge lies.
constexpr float kSliderBoxWidth = 25.9f;
constexpr float2 kRepairCellSize{2.75f, 3.1f};
constexpr float kRepairCellsLeft = 26.65f;
constexpr float kRepairCellGap = 0.275f;

constexpr int32_t kWeaponSound = 8;
constexpr int32_t kRepairSound = 7;

// The bar's pieces that the panel keeps no member for.
struct BarPieces {
    RefPtr<Image> left;
    RefPtr<Image> centre;
    RefPtr<Image> right;
    RefPtr<GenericContainer> sliderBox;
    RefPtr<GenericContainer> commandBlock;
    RefPtr<GenericContainer> ammoBox;
};

// The image already has its sprite's size on return; callers read size() straight away to size the
// widgets around it.
RefPtr<Image> SpriteImage(const StringA& sprite)
{
    RefPtr<Image> image = Image::create();
    SizeToSprite(*image, sprite);
    return image;
}

// The pattern must hold exactly one integer conversion. Text that does not fit the buffer is cut
// off, not overrun; the names built here stay under 30 characters.
StringA Format(const char* pattern, int32_t n)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, n);
    return StringA(text);
}

// Creates the eight weapon cells in slot order, so that index k in m_weaponSlots, the table entry
// and the argument of chooseWeapon all mean the same weapon. Must run before BuildConsole, which
// takes the finished row as a child.
void BuildWeaponRow(StaticPanel& panel)
{
    panel.m_pWeaponRow = HBox::create();
    // Emptied first so that a second build starts again at index 0 instead of appending eight more
    // slots.
    panel.m_weaponSlots.SetSize(0);
    panel.m_weaponSlots.Reserve(StaticPanel::kWeaponSlotCount);
    for (int32_t i = 0; i < StaticPanel::kWeaponSlotCount; ++i) {
        StaticPanel::WeaponSlot slot;
        slot.icon = SpriteImage(Format("Hud3.StaticPanel.weapon%d", kWeaponSlots[i].sprite));
        // The icon's size is the measure for the cover, the button and the cell, so the four stay
        // aligned whatever the sprite's size.
        const float2 size = slot.icon->size();
        slot.background = Image::createSized("ModalBackground", size.x, size.y);
        // The cover stays hidden until a weapon's count is 0. Its layer, 2.2, lies between the
        // count's 2.0 and the button's 3.0.
        slot.background->hide();
        slot.button = ToggleButton::create();
        slot.button->setFamily("Hud3.StaticPanel.WeaponButton");
        slot.button->setSizeRequest(size);
        slot.button->setSoundSample(Sound(kWeaponSound));
        slot.button->setTooltip(StringA("hud3_") + kWeaponSlots[i].name);
        // The handler keeps the panel and the index, not the slot, because the local slot is moved
        // into the array at the end of the pass.
        slot.button->signalClick.connect([&panel, i] { panel.chooseWeapon(i); });
        slot.ammoLabel = Label::create();
        slot.ammoLabel->setStyle("Hud.LitleAmmoLabel");
        slot.ammoLabel->setText("0");
        slot.ammoLabel->switchPickable(false);
        slot.cell = TooltipGenCont::create();
        slot.cell->setSizeRequest(size);
        slot.cell->addChildAnchored(slot.icon.Get(), _PIVOT::Center, 1.0f, false);
        // The attack with every weapon counts no ammunition.
        if (i > 0)
            slot.cell->addChildAnchored(slot.ammoLabel.Get(), _PIVOT::BottomCenter, 2.0f, false);
        slot.cell->addChildAnchored(slot.background.Get(), _PIVOT::Center, 2.2f, false);
        slot.cell->addChildAnchored(slot.button.Get(), _PIVOT::MiddleLeft, 3.0f, false);
        panel.m_pWeaponRow->packStart(slot.cell.Get(), false, Box::Shrink, 0.0f, 0.0f);
        // Comes last in the pass: the slot's pointers are moved away here, so the cell has to be
        // packed into the row before this.
        panel.m_weaponSlots.Add(std::move(slot));
    }
}

// Puts the message window at the top right of the console and the weapon row at its bottom.
// m_pWeaponRow must exist already, which is why build calls BuildWeaponRow first.
void BuildConsole(StaticPanel& panel, const StringA& log)
{
    panel.m_pMessageWindow = Window::create();
    panel.m_pMessageWindow->setSizeRequest(kMessageWindowSize);
    panel.m_pMessageWindow->setFamily("Hud3.Wnd");
    panel.m_pMessageWindow->setScrollPolicy(Window::Never, Window::Always);
    panel.m_pMessageLabel = Label::create();
    panel.m_pMessageLabel->setStyle("Hud.Mess");
    // The label is 45.705 wide, 1.5 less than its window.
    panel.m_pMessageLabel->setSizeRequest(kMessageWindowSize.x - 1.5f, 0.0f);
    panel.m_pMessageLabel->setText(log.c_str());
    panel.m_pMessageWindow->setChild(panel.m_pMessageLabel.Get());
    // Done after the text and the child are set, the same order refreshMessageLog keeps, so that
    // the scroll position fits the log just given.
    panel.m_pMessageWindow->resetScroll();
    panel.m_pConsole = GenericContainer::create();
    panel.m_pConsole->setSizeRequest(kConsoleSize);
    panel.m_pConsole->addChildAnchored(panel.m_pMessageWindow.Get(), _PIVOT::TopRight, 2.0f, false);
    panel.m_pConsole->addChildAnchored(panel.m_pWeaponRow.Get(), _PIVOT::BottomLeft, 1.0f, false);
    // The row's bottom-left point goes to the console's bottom edge, 13.38 down, and 21.575 in
    // from its left border.
    panel.m_pConsole->moveChild(panel.m_pWeaponRow.Get(), {kWeaponRowIndent, kConsoleSize.y});
}

// Creates the twelve buttons, stacks them as three rows of four and returns them in a box as high
// as the bar's centre piece. The caller places the box on the bar; the panel keeps the buttons,
// rows and column as members.
RefPtr<GenericContainer> BuildCommandBlock(StaticPanel& panel, float centreHeight)
{
    // Only the pause letter goes through the dictionary; the other speed buttons show their table
    // text unchanged.
    const StringA pause = Dictionary::Instance().Translate("P");
    for (int32_t k = 0; k < StaticPanel::kButtonCount; ++k) {
        const CommandLook& look = kCommands[k];
        RefPtr<ToggleButton> button = ToggleButton::create();
        button->setFamily("Hud3.StaticPanel.SimpleButton");
        button->setSizeRequest(kCommandButtonSize);
        button->setTooltip(look.tooltip);
        // The size request above has to come first, because makeTextFace sizes the face and its
        // cover from the button. m_timeOverlays has four entries, so only the time buttons may
        // index it with k.
        if (k < kTimeButtons)
            StaticPanel::makeTextFace(*button, k == 0 ? pause : StringA(look.face), panel.m_timeOverlays[size_t(k)]);
        else
            button->setChild(SpriteImage(look.face).Get());
        if (look.sound >= 0)
            button->setSoundSample(Sound(look.sound));
        // A time button passes its own index, a formation button its index less 8: button 9 calls
        // showFormationChoice(1).
        if (k < kTimeButtons)
            button->signalClick.connect([&panel, k] { panel.pressTimeButton(k); });
        else if (k >= kFirstFormation)
            button->signalClick.connect([&panel, k] { panel.showFormationChoice(k - kFirstFormation); });
        panel.m_buttons[size_t(k)] = button;
    }
    panel.m_pTimeRow = HBox::create();
    panel.m_pCommandRow = HBox::create();
    panel.m_pFormationRow = HBox::create();
    HBox* const rows[3] = {panel.m_pTimeRow.Get(), panel.m_pCommandRow.Get(), panel.m_pFormationRow.Get()};
    // Row r takes buttons 4r to 4r + 3; r = 2 and j = 1 gives button 9. A gap of 0.3 follows each
    // button except the last in its row.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t j = 0; j < 4; ++j)
            rows[r]->packStart(panel.m_buttons[size_t(4 * r + j)].Get(), false, Box::Shrink, 0.0f, j < 3 ? 0.3f : 0.0f);
    panel.m_pCommandColumn = VBox::create();
    panel.m_pCommandColumn->packStart(panel.m_pTimeRow.Get(), false, Box::Shrink, 0.0f, 0.7f);
    panel.m_pCommandColumn->packStart(panel.m_pCommandRow.Get(), false, Box::Shrink, 0.0f, 0.7f);
    panel.m_pCommandColumn->packStart(panel.m_pFormationRow.Get(), false, Box::Shrink, 0.0f, 0.2f);
    // Read only after the three rows are packed, since the boxes below take their sizes from it.
    const float2 column = panel.m_pCommandColumn->size();
    RefPtr<GenericContainer> inner = GenericContainer::create();
    inner->setSizeRequest(column.x + 0.4f, column.y + 0.5f);
    inner->addChildAnchored(panel.m_pCommandColumn.Get(), _PIVOT::TopLeft, 0.0f, false);
    // The inner box sits at the bottom right, so the extra 0.5 of width becomes a gap on the left.
    // The whole block is 0.9 wider than the column.
    RefPtr<GenericContainer> outer = GenericContainer::create();
    outer->setSizeRequest(inner->size().x + 0.5f, centreHeight);
    outer->addChildAnchored(inner.Get(), _PIVOT::BottomRight, 1.0f, false);
    return outer;
}

// Creates the frame, the box around it and the view for the scene. The view gets no parent here;
// setMapMaximised puts it into the box when the map fills the screen.
void BuildMapBox(StaticPanel& panel)
{
    panel.m_pMapBorder = Image::create();
    panel.m_pMapBorder->setBitmap("Hud3.map_border_01", false);
    const float2 sprite = SpriteSize(*panel.m_pMapBorder);
    // Only the height is scaled by the aspect factor. The map box, and through it the whole bottom
    // bar, takes its height from this result.
    panel.m_pMapBorder->setSizeRequest(sprite.x, sprite.y * HudAspectScale());
    const float2 frame = panel.m_pMapBorder->size();
    panel.m_pMapView = TextureView::create();
    panel.m_pMapView->setSizeRequest(frame.x - 0.2f, frame.y - 0.2f);
    panel.m_pMapBox = GenericContainer::create();
    panel.m_pMapBox->setSizeRequest(frame);
    // Layer 2, while the map and the scene view go in at kMapLayer, 1. The frame shares the map's
    // area, and forwardFrameMouse hands its mouse signals on to the map.
    panel.m_pMapBox->addChildAnchored(panel.m_pMapBorder.Get(), _PIVOT::BottomLeft, 2.0f, false);
    // Needs both m_pMapBorder, for the strip sizes, and m_pMapBox, as their parent.
    panel.watchMapEdges();
}

// Creates the three figure labels and the health bar and looks up the repair sprites. Only label 0
// is boxed here; FillBottomBar boxes the other two as it places them.
void BuildFigures(StaticPanel& panel, BarPieces& pieces)
{
    const char* const styles[3] = {"Hud.LitleAmmoLabel", "Hud.PeoplesLabel", "Hud.PeoplesLabel"};
    for (size_t i = 0; i < 3; ++i) {
        panel.m_labels[i] = Label::create();
        panel.m_labels[i]->setStyle(styles[i]);
    }
    // Until a vessel is bound the figures read as for no vessel.
    panel.m_labels[0]->setText("0");
    panel.m_labels[1]->hide();
    panel.m_labels[2]->hide();
    const Skin& skin = Skin::getInstance();
    // The panel keeps plain pointers to the skin's sprites, so the skin must keep these three in
    // place for as long as the panel uses them.
    panel.m_pRepairGood = &skin.getSprite("Hud3.StaticPanel.repairGood");
    panel.m_pRepairNormal = &skin.getSprite("Hud3.StaticPanel.repairNormal");
    panel.m_pRepairCritical = &skin.getSprite("Hud3.StaticPanel.repairCritical");
    panel.m_pHealthBar = PBar2::create(0xFFFFFFFF, 0xFF00FF00, 9.0f, 0.66f);
    pieces.ammoBox = StaticPanel::makeLabelBox({3.0f, 3.0f}, panel.m_labels[0].Get());
}

// Builds the column of eight speed-level buttons, full ahead at the top, and a box that fits
// around it.
void BuildSpeedLevels(StaticPanel& panel)
{
    panel.m_pSpeedLevelColumn = VBox::create();
    for (size_t i = 0; i < std::size(kSpeedLevelButtons); ++i) {
        RefPtr<Button> button = Button::create();
        button->setFamily("Hud3.tmplevsldr");
        // SpriteSize measures an image, so a temporary one is made just to read the sprite's size.
        button->setSizeRequest(SpriteSize(*SpriteImage("Hud3.tmplevsldr.Normal")));
        // A copy per pass, captured by value, so each handler keeps its own level after the loop
        // ends.
        const float level = kSpeedLevelButtons[i];
        button->signalLButtonPress.connect([&panel, level] { panel.pressSpeedLevel(level); });
        // The vessel's orders carry no speed astern: those levels take no press.
        button->switchPickable(level >= 0.0f);
        panel.m_pSpeedLevelColumn->packStart(button.Get(), false, Box::Shrink, 0.0f, 0.0f);
    }
    RefPtr<HBox> row = HBox::create();
    row->packStart(panel.m_pSpeedLevelColumn.Get(), false, Box::Shrink, 0.0f, 0.0f);
    panel.m_pSpeedLevelBox = GenericContainer::create();
    // Measured after every button is packed; earlier the column would still be too short.
    panel.m_pSpeedLevelBox->setSizeRequest(panel.m_pSpeedLevelColumn->size().x, row->size().y);
    panel.m_pSpeedLevelBox->addChildAnchored(row.Get(), _PIVOT::TopLeft, 0.0f, false);
}

// Places the finished pieces on the bar, so every other builder except BuildRepairSlots must have
// run. The number after each position or pivot is the layer. The bar is as high as the map box, so
// H minus a distance measures up from the bottom edge.
void FillBottomBar(StaticPanel& panel, const BarPieces& pieces)
{
    GenericContainer& bar = *panel.m_pBottomBar;
    const float H = panel.m_pMapBox->size().y;
    const float2 frame = panel.m_pMapBorder->size();
    bar.addChildAnchored(pieces.centre.Get(), _PIVOT::BottomRight, 0.5f, true);
    bar.addChildAnchored(pieces.left.Get(), _PIVOT::BottomLeft, 1.0f, true);
    // Directly right of the left piece, with its lower edge on the bar's lower edge.
    bar.addChild(panel.m_pNavalPanel.Get(), {pieces.left->size().x, bar.size().y - panel.m_pNavalPanel->size().y}, 2.0f, false);
    bar.addChildAnchored(pieces.right.Get(), _PIVOT::BottomRight, 3.0f, true);
    bar.addChildAnchored(panel.m_pConsole.Get(), _PIVOT::BottomCenter, 5.0f, true);
    bar.addChildAnchored(pieces.commandBlock.Get(), _PIVOT::BottomRight, 6.0f, true);
    bar.addChild(pieces.ammoBox.Get(), {21.8f, H - 14.8f}, 8.0f, false);
    bar.addChild(StaticPanel::makeLabelBox({3.35f, 2.1f}, panel.m_labels[2].Get()).Get(), {28.3f, H - 11.0f}, 8.0f, false);
    // This height is counted from the bar's top, unlike its neighbours', so it does not follow a
    // change of H.
    bar.addChild(StaticPanel::makeLabelBox({9.0f, 1.8f}, panel.m_labels[1].Get()).Get(), {26.5f, 18.5f}, 8.0f, false);
    bar.addChild(panel.m_pHealthBar.Get(), {26.5f, H - 6.3f}, 8.0f, false);
    bar.addChildAnchored(pieces.sliderBox.Get(), _PIVOT::BottomLeft, 12.0f, true);
    bar.addChildAnchored(panel.m_pMapBox.Get(), _PIVOT::BottomLeft, 16.0f, true);
    panel.m_pMarkerBox = GenericContainer::create();
    panel.m_pMarkerBox->setSizeRequest(3.2f, 8.8f);
    // The marker box overlaps the first repair cell on a higher layer, 20 against 8. If it were
    // pickable it would stand between the mouse and that repair button.
    panel.m_pMarkerBox->switchPickable(false);
    bar.addChild(panel.m_pMarkerBox.Get(), {26.65f, H - 4.8f}, 20.0f, false);
    bar.addChild(panel.m_pSpeedLevelBox.Get(), {21.9f, H - 11.8f}, 21.0f, false);
    bar.addChildAnchored(panel.m_pUpperArea.Get(), _PIVOT::TopRight, 0.0f, true);
    // Right of the map frame and resting on the centre piece: the height is the frame's less the
    // centre piece's and the groups panel's own.
    bar.addChild(panel.m_pGroupsPanel.Get(),
                 {frame.x, frame.y - pieces.centre->size().y - panel.m_pGroupsPanel->size().y}, 100.0f, false);
}

// Adds the three repair cells to the bar, which must exist by now. Index i is the repair kind, 0
// engine, 1 fire, 2 hull, and also picks the icon and the tooltip.
void BuildRepairSlots(StaticPanel& panel)
{
    const float H = panel.m_pMapBox->size().y;
    for (int32_t i = 0; i < 3; ++i) {
        StaticPanel::RepairSlot& slot = panel.m_repairSlots[size_t(i)];
        slot.cell = GenericContainer::create();
        slot.cell->setSizeRequest(kRepairCellSize);
        slot.status = Image::createSized("Hud3.StaticPanel.repairGood", kRepairCellSize.x, kRepairCellSize.y);
        RefPtr<Image> icon = SpriteImage(Format("Hud3.StaticPanel.repairIco%d", i));
        slot.button = ToggleButton::create();
        slot.button->setFamily("Hud3.StaticPanel.RepairButton");
        slot.button->setSizeRequest(kRepairCellSize);
        slot.button->setDown(false);
        slot.button->setTooltip(Format("hud3_repair%d", i));
        slot.button->setSoundSample(Sound(kRepairSound));
        slot.button->signalClick.connect([&panel, i] { panel.pressRepair(i); });
        slot.cell->addChildAnchored(slot.status.Get(), _PIVOT::Center, 1.0f, false);
        slot.cell->addChildAnchored(icon.Get(), _PIVOT::Center, 2.0f, false);
        slot.cell->addChildAnchored(slot.button.Get(), _PIVOT::Center, 3.0f, false);
        // With a cell 2.75 wide and a gap of 0.275 the cells start at 26.65, 29.675 and 32.7.
        const float x = kRepairCellsLeft + float(i) * (slot.cell->size().x + kRepairCellGap);
        panel.m_pBottomBar->addChild(slot.cell.Get(), {x, H - 4.9f}, 8.0f, false);
    }
}

// The map's edges count only under a visible cursor that drags nothing.
bool MayHoverMapEdge()
{
    // The signal may yield no widget or one that is not a Cursor; the cast then gives null and the
    // edges do not count.
    const RefPtr<Widget> widget = cursorQuery().Emit();
    const auto* pCursor = dynamic_cast<const Cursor*>(widget.Get());
    return pCursor && pCursor->visibleFlag() && !pCursor->isLMousePressed() && !pCursor->isMMousePressed() &&
           !pCursor->isRMousePressed();
}

} // namespace

// The box does the positioning: the label stays centred when its text, and with it its width,
// changes.
RefPtr<GenericContainer> StaticPanel::makeLabelBox(float2 size, Label* pLabel)
{
    RefPtr<GenericContainer> box = GenericContainer::create();
    box->setSizeRequest(size);
    box->addChildAnchored(pLabel, _PIVOT::Center, 1.0f, false);
    return box;
}

// The button must have its size before the call. The cover is handed back through the reference so
// that the caller can show or hide it later; whatever the reference held before is replaced.
void StaticPanel::makeTextFace(ToggleButton& button, const StringA& text, RefPtr<Image>& cover)
{
    RefPtr<GenericContainer> face = GenericContainer::create();
    face->setSizeRequest(button.size());
    RefPtr<Label> label = Label::create();
    label->setStyle("NewMenu.LabelMidWhite");
    label->setText(text.c_str());
    face->addChildAnchored(label.Get(), _PIVOT::Center, 1.0f, false);
    cover = Image::createSized("ModalBackground", button.size().x, button.size().y);
    cover->hide();
    face->addChildAnchored(cover.Get(), _PIVOT::Center, 2.0f, false);
    button.setChild(face.Get());
}

// Strip k sets m_edgeHover[k]: 0 left, 1 top, 2 right, 3 bottom. Each strip is 3 thick and 6
// shorter than its side, which leaves a free 3 by 3 square at every corner, so two edges are not
// hovered at once.
void StaticPanel::watchMapEdges()
{
    const float2 frame = m_pMapBorder->size();
    const float2 sizes[4] = {{3.0f, frame.y - 6.0f}, {frame.x - 6.0f, 3.0f}, {3.0f, frame.y - 6.0f},
                             {frame.x - 6.0f, 3.0f}};
    const _PIVOT pivots[4] = {_PIVOT::MiddleLeft, _PIVOT::TopCenter, _PIVOT::MiddleRight, _PIVOT::BottomCenter};
    for (size_t k = 0; k < 4; ++k) {
        RefPtr<GenericContainer> strip = GenericContainer::create();
        strip->setSizeRequest(sizes[k]);
        m_pMapBox->addChildAnchored(strip.Get(), pivots[k], 100.0f, false);
        strip->signalMouseEnter.connect([this, k] {
            if (MayHoverMapEdge())
                m_edgeHover[k] = true;
        });
        // Leaving is filtered like entering: if the cursor leaves while a button is held, the flag
        // keeps its value. setMapMaximised clears all four when the map goes full screen.
        strip->signalMouseLeave.connect([this, k] {
            if (MayHoverMapEdge())
                m_edgeHover[k] = false;
        });
    }
}

// Resets the panel's state, then creates the children in order of need: the weapon row before the
// console, the map box before the areas measured from it, and the bar before the repair cells that
// are added to it.
void StaticPanel::build(const StringA& log)
{
    Bin::init();
    m_bMapMaximised = m_bAttackArmed = m_bThrottleChanged = m_bThrottleFromButton = m_bWeaponJustChosen = false;
    m_fRequestedThrottle = 0.0f;
    m_nWeaponKind = kAllWeapons;
    m_nReleaseMode = 2;
    m_pRoot = VBox::create();
    m_pGroupsPanel = GroupsPanel2::create(this);

    BarPieces pieces;
    pieces.left = SpriteImage("Hud3.StaticPanel.left");
    pieces.centre = SpriteImage("Hud3.StaticPanel.center");
    pieces.right = SpriteImage("Hud3.StaticPanel.right");
    m_pNavalPanel = SpriteImage("Hud3.StaticPanel.navalPanelEmpty");
    m_pNavalPanelEmpty = &Skin::getInstance().getSprite("Hud3.StaticPanel.navalPanelEmpty");
    m_pNavalPanelFull = &Skin::getInstance().getSprite("Hud3.StaticPanel.navalPanelFull");
    m_pNavalPanel->setSprite(m_pNavalPanelEmpty, false);

    m_pThrottleSlider = VSliderBar::create();
    m_pThrottleSlider->setFamily("Hud3.VelocitySlider");
    m_pThrottleSlider->setRange(-76.0f, 96.0f);
    m_pThrottleSlider->setStep(24.5f);
    pieces.sliderBox = GenericContainer::create();
    pieces.sliderBox->setSizeRequest(kSliderBoxWidth, m_pThrottleSlider->size().y + 0.5f);
    pieces.sliderBox->addChildAnchored(m_pThrottleSlider.Get(), _PIVOT::TopRight, 0.0f, false);

    BuildWeaponRow(*this);
    BuildConsole(*this, log);
    pieces.commandBlock = BuildCommandBlock(*this, pieces.centre->size().y);
    BuildMapBox(*this);
    BuildFigures(*this, pieces);
    BuildSpeedLevels(*this);
    m_pUpperArea = GenericContainer::create();
    // The area right of the map frame and above the centre piece, which FillBottomBar anchors to
    // the bar's top right.
    m_pUpperArea->setSizeRequest(100.0f - m_pMapBox->size().x, m_pMapBox->size().y - pieces.centre->size().y);
    m_pBottomBar = GenericContainer::create();
    m_pBottomBar->setSizeRequest(100.0f, m_pMapBox->size().y);
    FillBottomBar(*this, pieces);
    BuildRepairSlots(*this);

    m_pRoot->packStart(m_pBottomBar.Get(), false, Box::Shrink, 0.0f, 0.0f);
    m_pGroupsPanel->show();
    // Hidden is the normal state: restoreMapView takes a visible view as the sign that the map is
    // maximised.
    m_pMapView->hide();
    // Needs the time buttons and their covers, so it comes after BuildCommandBlock.
    refreshTimeButtons();
    setChild(m_pRoot.Get());
}

} // namespace Gui
