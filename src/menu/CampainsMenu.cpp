// The campaign page's build, its rows, its keys and START.
#include "menu/CampainsMenu.h"

#include <algorithm>

#include "config/BriefingData.h"
#include "config/CampainsDesc.h"
#include "config/Dictionary.h"
#include "gui/Bin.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TabContainer.h"
#include "gui/WidgetFactory.h"
#include "menu/CampaignLink.h"
#include "menu/MenuButton.h"
#include "menu/NetGameLink.h"
#include "menu/TitledFrame.h"
#include "sound/SoundEngine.h"
#include "sound/SoundSample.h"

namespace Gui {

namespace {

constexpr const char* kRowStyle = "TileGui.ListBox1.LabelMidWhite";
constexpr const char* kHeaderStyle = "NewMenu.Arial18";
constexpr const char* kWhiteStyle = "NewMenu.LabelMidWhite";
constexpr int kEscape = 27;
// The boxes' rows are as tall as the mission list's, so their text fits.
constexpr float kBoxWidth = 43.6f, kBoxHeight = 3.0f;
constexpr float kRowWidth = 35.5f, kMissionRowHeight = 3.0f;
constexpr float kListMargin = 0.2f;
// Height of the single entry both text lists start with; the layout code replaces that entry when
// a mission is shown.
constexpr float kEntryHeight = 26.0f;
constexpr float kStarWidth = 2.0f;

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

RefPtr<Label> MakeLabel(const char* pszStyle, const StringA& sText = StringA())
{
    RefPtr<Label> label = Label::create();
    label->setStyle(pszStyle);
    label->setText(sText.c_str());
    return label;
}

RefPtr<ListContainer> MakeList(float width, float height)
{
    RefPtr<ListContainer> list = ListContainer::create();
    list->setStrokeWidth(kListMargin);
    list->setSizeRequest(width, height);
    return list;
}

// The page's drop boxes: a list without scrolling that opens no taller
// than the screen.
RefPtr<DropBox> MakeDropBox()
{
    RefPtr<DropBox> box = DropBox::create();
    box->setSizeRequest(kBoxWidth, kBoxHeight);
    if (ListContainer* pList = box->getList())
        pList->setStrokeWidth(kListMargin);
    box->setLBMinHeight(1.0f);
    // fillDropBox compares the rows' total height with this limit to decide whether the list needs
    // scrolling.
    box->setLBMaxHeight(100.0f);
    return box;
}

// The remembered side label: made empty at start and released at exit.
StringA s_sideLabel;

} // namespace

StringA& CampainsMenu::rememberedSideLabel()
{
    // Returned by reference because the selection code writes through it; all pages share the one
    // string.
    return s_sideLabel;
}

RefPtr<CampainsMenu> CampainsMenu::create()
{
    return adoptNew(new CampainsMenu);
}

CampainsMenu::~CampainsMenu()
{
    // init registers this page by plain pointer, so it must be taken off the listeners before it
    // dies. At exit the framework may already be gone.
    if (Framework::exists())
        Framework::getInstance().removeInputListener(this);
}

float CampainsMenu::optimalWidth(float)
{
    return 100.0f;
}

float CampainsMenu::optimalHeight(float)
{
    return 100.0f;
}

// The order matters: the tab gives the page body, the parts are built into it, then the slots are
// connected, and the episodes are loaded after that. The slots use the boxes, lists and labels
// without null checks, so each part must exist before a selection can arrive.
void CampainsMenu::init()
{
    GenericContainer::init();
    buildFrame();
    buildButtons();
    buildTab();
    // Body 0 exists because buildTab has set the tab count to one.
    GenericContainer& page = *tab->getTabBody(0);
    CreateTitledFrame(page, {1.0f, 2.0f}, {47.5f, 71.0f}, {16.0f, 2.1f}, Translated("MISSION SELECT"));
    CreateTitledFrame(page, {49.0f, 2.0f}, {47.5f, 71.0f}, {16.0f, 2.1f}, Translated("MISSION INFO"));
    buildSelection(page);
    buildInformation(page);
    buildRating(page);

    episodeBox->signalSelectEntry.connect(sigc::mem_fun(*this, &CampainsMenu::onEpisodeSelected));
    // The bound true makes a side chosen in the box click; refresh calls the same method with
    // false to stay silent.
    sideBox->signalSelectEntry.connect(sigc::bind(sigc::mem_fun(*this, &CampainsMenu::fillMissions), true));
    missionList->signalSelectEntry.connect(sigc::mem_fun(*this, &CampainsMenu::onMissionSelected));
    startButton->signalClick.connect(sigc::mem_fun(*this, &CampainsMenu::onStart));

    // Selects the first episode, so the slots above must already be connected for the sides and
    // missions to follow.
    loadEpisodes();
    // Done last, since onKey uses the main menu button as soon as keys arrive.
    Framework::getInstance().addInputListener(this);
}

void CampainsMenu::buildFrame()
{
    RefPtr<Image> back = Image::createSized("NewMenu.BackImage", 100.0f, 100.0f);
    RefPtr<Image> top = Image::createSized("NewMenu.MainTopImage", 100.0f, -1.0f);
    RefPtr<Image> bottom = Image::createSized("NewMenu.BottomImage", 100.0f, -1.0f);
    RefPtr<Label> title = MakeLabel("NewMenu.AStamper48", Translated("CAMPAIGN"));
    // Pictures and title only: a click goes through them to what lies below.
    for (Widget* pPart : {static_cast<Widget*>(back.Get()), static_cast<Widget*>(top.Get()),
                          static_cast<Widget*>(bottom.Get()), static_cast<Widget*>(title.Get())})
        pPart->switchPickable(false);
    addChild(back.Get(), {0.0f, 0.0f}, 0.0f, false);
    addChild(top.Get(), {0.0f, 0.0f}, 1.0f, false);
    // Placed by its own height so that it ends at the page's lower edge: a picture 12 high goes to
    // y = 88.
    addChild(bottom.Get(), {0.0f, 100.0f - bottom->getDesiredSize().y}, 1.0f, false);
    // Centres the title on x = 81 whatever the translation's length: a width of 20 starts it at
    // 71.
    addChild(title.Get(), {81.0f - 0.5f * title->getDesiredSize().x, 2.3f}, 2.0f, false);
}

void CampainsMenu::buildButtons()
{
    mainMenuButton = MenuButton::create("Main menu", SoundEngineDetails::ClickDown);
    // The right edge stays at x = 18: a button 10 wide starts at 8.
    addChild(mainMenuButton.Get(), {18.0f - mainMenuButton->getDesiredSize().x, 91.75f}, 3.0f, false);
    startButton = MenuButton::create("START", SoundEngineDetails::ClickDown);
    addChild(startButton.Get(), {82.0f, 91.75f}, 3.0f, false);
}

void CampainsMenu::buildTab()
{
    tab = TabContainer::create();
    tab->setStrokeWidth(0.27f);
    tab->setTabCount(1);
    tab->setHeaderShift(5.0f);
    tab->setTabButtonPad(0.1f);
    tab->setTabButtonSize(18.0f, -1.0f);
    tab->setSizeRequest(98.0f, 78.0f);
    addChild(tab.Get(), {1.0f, 11.0f}, 1.0f, false);
    tab->setTabLabel(0, Translated("Campaign").c_str());
}

void CampainsMenu::buildSelection(GenericContainer& page)
{
    episodeBox = MakeDropBox();
    page.addChild(episodeBox.Get(), {3.0f, 4.0f}, 3.0f, false);
    sideBox = MakeDropBox();
    page.addChild(sideBox.Get(), {3.0f, 8.0f}, 2.0f, false);
    missionList = MakeList(44.0f, 20.0f);
    missionList->disableScroll();
    page.addChild(missionList.Get(), {3.0f, 12.0f}, 1.0f, false);

    objectivesText = MakeLabel(kRowStyle);
    objectivesHeader = MakeLabel(kHeaderStyle);
    secondaryText = MakeLabel(kRowStyle);
    secondaryHeader = MakeLabel(kHeaderStyle);
    objectivesList = MakeList(44.0f, 34.0f);
    // One entry holds all four labels. Their places here are provisional: layOutObjectives takes
    // them out and stacks them by measured height, because the texts wrap differently for each
    // mission.
    objectivesList->pushEntries(1, kEntryHeight);
    if (GenericContainer* pEntry = objectivesList->getEntryCont(0))
        for (Label* pLabel : {objectivesHeader.Get(), objectivesText.Get(), secondaryHeader.Get(), secondaryText.Get()})
            pEntry->addChild(pLabel, {0.0f, 0.0f}, 1.0f, false);
    page.addChild(objectivesList.Get(), {3.0f, 37.0f}, 1.0f, false);
}

void CampainsMenu::buildInformation(GenericContainer& page)
{
    RefPtr<GenericContainer> holder = GenericContainer::create();
    holder->setSizeRequest(kPictureWidth, kPictureHeight);
    // Stands in until a mission whose own picture file is found has been selected.
    picture = Image::createSized("TileGui.Mission1_Img1", kPictureWidth, kPictureHeight);
    holder->addChild(picture.Get(), {0.0f, 0.0f}, 0.0f, false);
    RefPtr<Bin> frame = Bin::create();
    frame->setStrokeFamily("NewMenu.ListControl.Stroke", false);
    frame->setSizeRequest(kPictureWidth, kPictureHeight);
    // The frame covers the whole picture, so it must let clicks through.
    frame->switchPickable(false);
    holder->addChild(frame.Get(), {0.0f, 0.0f}, 1.0f, false);
    page.addChild(holder.Get(), {51.0f, 4.0f}, 1.0f, false);

    locationLabel = MakeLabel(kWhiteStyle);
    titleLabel = MakeLabel(kHeaderStyle);
    infoList = MakeList(kPictureWidth, 22.0f);
    infoList->pushEntries(1, kEntryHeight);
    if (GenericContainer* pEntry = infoList->getEntryCont(0)) {
        pEntry->addChildAnchored(titleLabel.Get(), _PIVOT::TopLeft, 1.0f, false);
        // Also provisional; layOutInformation moves this label below the title's real height.
        pEntry->addChild(locationLabel.Get(), {0.0f, 4.0f}, 1.0f, false);
    }
    page.addChild(infoList.Get(), {51.0f, 49.0f}, 1.0f, false);
}

void CampainsMenu::buildRating(GenericContainer& page)
{
    RefPtr<Label> rating = MakeLabel(kWhiteStyle, " " + Translated("Rating"));
    page.addChild(rating.Get(), {3.0f, 33.3f}, 1.0f, false);
    // The label starts at x = 3, which leaves a gap of 2 before the stars. A label 8 wide puts
    // them at 13, 15.5, 18, 20.5 and 23, each 2 wide with 0.5 between.
    const float left = rating->getDesiredSize().x + 5.0f;
    for (uint32_t i = 0; i < kStarCount; ++i) {
        stars[i] = Image::createSized(kYellowStar, kStarWidth, -1.0f);
        page.addChild(stars[i].Get(), {left + 2.5f * float(i), 33.0f}, 1.0f, false);
    }
}

// ---- Rows ------------------------------------------------------------------

RefPtr<GenericContainer> CampainsMenu::makeRow(float width, float height, const char* pszStyle, const StringA& sText,
                                               bool bDisabled)
{
    // The order of the children is a rule markRow relies on: the text is child 0 and the lock mark
    // child 1. Each row carries the mark, open or not, so that a refresh can change a row's state
    // without building it again.
    RefPtr<GenericContainer> row = GenericContainer::create();
    row->setSizeRequest(width, height);
    RefPtr<Label> label = MakeLabel(pszStyle, " " + sText);
    // The texts ignore the mouse so that a click on them reaches the row behind.
    label->switchPickable(false);
    row->addChildAnchored(label.Get(), _PIVOT::MiddleLeft, 0.0f, false);
    // The lock mark at the row's right end, on the text's line.
    RefPtr<Label> lock = MakeLabel(pszStyle, Translated("Locked mission") + " ");
    lock->switchPickable(false);
    row->addChildAnchored(lock.Get(), _PIVOT::MiddleLeft, 0.0f, false);
    // Right-aligns the mark by its measured width: in a row 35.5 wide a mark of 9.5 goes to x =
    // 26. A mark wider than the row starts at 0 instead of left of it.
    row->moveChild(lock.Get(), {std::max(0.0f, width - lock->getDesiredSize().x), 0.5f * height});
    markRow(row.Get(), bDisabled);
    return row;
}

// Accepts any widget: a null pointer, something that is no container or a container with fewer
// than two children is left alone.
void CampainsMenu::markRow(Widget* pRow, bool bLocked)
{
    auto* pContainer = dynamic_cast<Container*>(pRow);
    if (!pContainer || pContainer->getNumChilds() < 2)
        return;
    if (auto* pText = dynamic_cast<Label*>(pContainer->getChild(0)))
        pText->setColor(bLocked ? kDisabledRowColour : kRowColour);
    if (Widget* pLock = pContainer->getChild(1)) {
        // The mark keeps the locked colour in both states; showing or hiding it is what tells them
        // apart.
        if (auto* pLockText = dynamic_cast<Label*>(pLock))
            pLockText->setColor(kDisabledRowColour);
        if (bLocked)
            pLock->show();
        else
            pLock->hide();
    }
}

// With rows 3 high and margins of 0.2, 33 entries need 99.4 and fit a limit of 100, while 34 need
// 102.4 and keep the scroll bar.
void CampainsMenu::fillDropBox(DropBox& box, const std::vector<StringA>& texts)
{
    // The open list shows every entry; only one taller than the screen
    // keeps its scroll bar.
    if (float(texts.size()) * kBoxHeight + 2.0f * kListMargin <= box.getLBMaxHeight())
        box.disableScroll();
    // Old entries go first so that entry i belongs to text i, the index the selection slots later
    // use.
    box.clearEntries();
    box.pushEntries(uint32_t(texts.size()), -1.0f);
    for (uint32_t i = 0; i < texts.size(); ++i)
        if (GenericContainer* pEntry = box.getEntryCont(i))
            pEntry->addChildAnchored(makeRow(kRowWidth, kBoxHeight, kRowStyle, texts[i], false).Get(),
                                     _PIVOT::TopLeft, 1.0f, false);
    // With fewer than two entries there is nothing to choose, so the box does not open.
    box.setDropEnabled(texts.size() >= 2);
}

// Appends one row at the end of the list. The caller must add the mission's file name to rowFiles
// for each row made here, because missionPath finds the file by row index.
void CampainsMenu::addMissionRow(const BriefingData& briefing, bool bEnabled)
{
    RefPtr<GenericContainer> row = makeRow(kRowWidth, kMissionRowHeight, kRowStyle, briefing.m_sName, !bEnabled);
    // The returned index is that of the new entry; it is needed below to fill and, if locked,
    // disable it.
    const uint32_t index = missionList->pushEntries(1, kMissionRowHeight);
    if (GenericContainer* pEntry = missionList->getEntryCont(index))
        pEntry->addChildAnchored(row.Get(), _PIVOT::TopLeft, 1.0f, false);
    if (!bEnabled) {
        // Locking takes two steps: the row stops taking clicks here, and the entry that holds it
        // is disabled below.
        row->switchPickable(false);
        // A click on the entry around the row must not select it either.
        missionList->disableEntry(index, true);
    }
}

// ---- Keys and START ----------------------------------------------------------

bool CampainsMenu::isCurrent() const
{
    // The page listens for keys from init until its destruction, also while another page is the
    // root, so keys and sounds ask here first.
    return Framework::exists() && Framework::getInstance().isRoot(this);
}

void CampainsMenu::playClick(const char* pszSound) const
{
    // Selections made by code while the page is not the root, such as during the build, stay
    // silent.
    if (!isCurrent())
        return;
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->PlaySound2D(pszSound);
}

void CampainsMenu::onKey(int character)
{
    // Escape raises the button's own signal, so whatever is connected to the main menu button
    // handles both ways out. The key is ignored while another page is in front.
    if (character == kEscape && isCurrent())
        mainMenuButton->signalClick.emit();
}

void CampainsMenu::onStart()
{
    // Needs an episode, a side and a mission. The refresh mark is 999, a positive number, so the
    // tests for negative values would let it through and it is checked by itself.
    if (episodeIndex < 0 || sideIndex < 0 || sideIndex == kRefreshPending || missionIndex < 0)
        return;
    const StringA sPath = missionPath(missionIndex);
    // The path is empty when the row or its episode no longer exists; then the network game is
    // left untouched too.
    if (sPath.IsEmpty())
        return;
    // An active network session is ended before the mission is announced: a running game is left,
    // otherwise the connection is dropped. Without a registered link this step is skipped.
    if (NetGameLink* pNet = NetGameLink::get(); pNet && pNet->isActive()) {
        if (pNet->isGameRunning())
            pNet->leaveGame(false);
        else
            pNet->disconnect(true);
    }
    Framework::getInstance().signalLoadMission.emit(sPath);
}

} // namespace Gui
