/*
 * Plays the credits as a page that scrolls by game time. init() builds the fixed parts once;
 * prepare() must run for each showing, as it loads the text into the list and starts the clock.
 * From then on each render() ends in scroll(), which moves the list's hidden bar and calls back()
 * past its end. scrollResumeTime says when the text may move, and lastScrollValue lets scroll()
 * notice that the reader has moved the bar back.
 */
#include "menu/CAboutMenu.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "environment/EnvironmentObject.h"
#include "gui/Button.h"
#include "gui/HtmlPanel.h"
#include "gui/Image.h"
#include "gui/KeyCodes.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "gui/WidgetFactory.h"
#include "menu/MenuButton.h"
#include "menu/MenuMusic.h"
#include "sound/SoundEngine.h"
#include "view/CCamera.h"
#include "view/PostEffectQueue.h"

#include <algorithm>
#include <memory>

namespace Gui {

namespace {

constexpr const char* kLog = "GUI/menu/about";
constexpr const char* kTopImage = "NewMenu.MainTopImage";
constexpr const char* kBottomImage = "NewMenu.BottomImage";
constexpr const char* kTitleStyle = "NewMenu.AStamper48";
// The bands lie over the text; BACK and the title over the bands.
constexpr float kImageDepth = 1000.0f;
constexpr float kTitleDepth = 1001.0f;
constexpr float kBackDepth = 10009.0f;
constexpr float kPanelDepth = 5.0f;
constexpr float kBackY = 91.75f;
constexpr float kTitleCentreX = 81.0f;
constexpr float kTitleY = 2.3f;
constexpr float2 kListSize{95.0f, 85.5f};
constexpr float2 kListOffset{0.5f, 4.0f};
constexpr float kFirstEntryHeight = 90.0f;
// The panel's width and its entry's least height, of the list's.
constexpr float kPanelShare = 0.97f;

} // namespace

CAboutMenu::~CAboutMenu()
{
    // init() registered this page by plain pointer, which must not stay in the framework's list
    // after the page is gone.
    if (Framework::exists())
        Framework::getInstance().removeInputListener(this);
}

RefPtr<CAboutMenu> CAboutMenu::create()
{
    return adoptNew(new CAboutMenu);
}

float CAboutMenu::optimalWidth(float)
{
    return 100.0f;
}

float CAboutMenu::optimalHeight(float)
{
    return 100.0f;
}

void CAboutMenu::init()
{
    GenericContainer::init();
    scrollResumeTime = 0.0f;
    // Below any bar value from zero up, so the first frame is not taken for a pull-back.
    lastScrollValue = -1.0f;
    addImages();

    backBt = MenuButton::create("BACK", kClickDown);
    const float2 backSize = backBt->size();
    // Centred by its own width: a button 20 wide starts at x = 40.
    addChild(backBt.Get(), {0.5f * (100.0f - backSize.x), kBackY}, kBackDepth, false);

    addList();

    title = Label::create();
    title->setStyle(kTitleStyle);
    title->setText(Dictionary::Instance().Translate("CREDITS").c_str());
    addChild(title.Get(), {kTitleCentreX - 0.5f * title->optimalWidth(-1.0f), kTitleY}, kTitleDepth, false);

    setSizeRequest(100.0f, 100.0f);
    Framework::getInstance().addInputListener(this);
}

void CAboutMenu::addImages()
{
    RefPtr<Image> top = Image::createSized(kTopImage, 100.0f, -1.0f);
    addChild(top.Get(), {0.0f, 0.0f}, kImageDepth, false);
    RefPtr<Image> bottom = Image::createSized(kBottomImage, 100.0f, -1.0f);
    // The height of -1 is left to the image, so the position needs its finished size: a band 12
    // high starts at y = 88.
    addChild(bottom.Get(), {0.0f, 100.0f - bottom->size().y}, kImageDepth, false);
}

void CAboutMenu::addList()
{
    list = ListContainer::create();
    list->setSizeRequest(kListSize.x, kListSize.y);
    list->resetEntriesBg(StringA());
    // A placeholder until prepare() replaces it; it stays when the page cannot be read.
    list->pushEntries(1, kFirstEntryHeight);
    RefPtr<GenericContainer> frame = GenericContainer::create();
    frame->setSizeRequest(100.0f, 100.0f);
    frame->addChildAnchored(list.Get(), _PIVOT::Center, 0.0f, false);
    frame->moveChild(list.Get(), kListOffset);
    addChildAnchored(frame.Get(), _PIVOT::Center, 0.0f, false);
}

StringA CAboutMenu::pagePath()
{
    return GetLocalePath() + "html\\About.html";
}

void CAboutMenu::prepare()
{
    // The effect, the music and the clock start before the text is read, so a page that fails to
    // load still runs and ends like any other.
    if (CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent())
        pEnvironment->PlayOldTvEffect();
    MenuMusic::playCreditsTheme(SoundEngine::Instance());
    scrollResumeTime = CurrentFrame().fGameTime + kOpeningRest;
    // Where the text stood on the last visit is no pull-back: the opening
    // rest stands in full.
    lastScrollValue = -1.0f;

    const StringA sPath = pagePath();
    // The text comes as an array this function owns; null means it could not be read.
    std::unique_ptr<char[]> text(ReadTextFile(CFileSystem::Instance().FindFile(sPath, true).c_str()));
    if (!text) {
        Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Can't read the credits page '%s'", sPath.c_str());
        return;
    }
    RefPtr<HtmlPanel> panel = HtmlPanel::create();
    // The width is fixed, 92.15 for a list 95 wide, and the height starts at zero: loadHtml gets
    // the size to fill in the height of the text.
    float2 size{kPanelShare * list->size().x, 0.0f};
    panel->loadHtml(size, true, StringA(text.get()));
    panel->setSizeRequest(size.x, size.y);

    // The list scrolls over its entries' height: the one entry is as tall
    // as the text, and never shorter than the list.
    list->clearEntries();
    // The least height is 0.97 * 85.5 = 82.935, so a text 30 high gets an entry of 82.935 and one
    // 400 high an entry of 400.
    const uint32_t first = list->pushEntries(1, std::max(kPanelShare * kListSize.y, size.y));
    if (const ListContainer::Entry* pEntry = list->entryAt(first)) {
        pEntry->background->hide();
        // Placed by the list's own width, top and centre: on the first visit
        // the page has not been laid out yet, and the entry has no width to
        // anchor the panel by.
        const float fLeft = std::max(0.0f, 0.5f * (kListSize.x - 2.0f * list->getStrokeWidth() - size.x));
        // With a stroke of 0.5 and a panel of 92.15, the left edge is 0.5 * (95 - 1 - 92.15) =
        // 0.925. A wide stroke would turn it negative, which the maximum prevents.
        pEntry->holder->addChild(panel.Get(), {fLeft, 0.0f}, kPanelDepth, false);
    }
    // Rewound only after the new entry is in, as the range depends on it. Hidden or not, the bar
    // still holds the position that scroll() reads and writes.
    ScrollBar& bar = *list->getVScrollBar();
    bar.setValue(bar.getRangeMin());
    list->showScrollBars(false);
}

void CAboutMenu::render(Renderer& renderer)
{
    // Drawn before it moves, because scroll() may call back() and change the screen, which must
    // not happen in the middle of drawing.
    GenericContainer::render(renderer);
    scroll();
}

void CAboutMenu::scroll()
{
    ScrollBar& bar = *list->getVScrollBar();
    const FrameValues& frame = CurrentFrame();
    float v = bar.getValue();
    // A value under the one stored last frame means the reader moved the bar: 40 stored and 35
    // found holds the text for half a second, this frame included.
    if (lastScrollValue > v)
        scrollResumeTime = frame.fGameTime + kPullBackRest;
    // A frame of 0.02 seconds moves the text by 0.08 units.
    if (frame.fGameTime > scrollResumeTime)
        v += kScrollSpeed * frame.fStep;
    // Tested before the bar gets the value, so a limit inside the bar cannot hide the end. A text
    // with nothing to scroll ends at its first step after the opening rest.
    const bool bEnd = v > bar.getRangeMax();
    if (bEnd) {
        v = bar.getRangeMin();
        scrollResumeTime = frame.fGameTime + kOpeningRest;
    }
    bar.setValue(v);
    // The rewound value is stored too, so the jump to the top does not count as a pull-back.
    lastScrollValue = v;
    // Comes last, when the bar and both fields are already set for a new start.
    if (bEnd)
        back();
}

void CAboutMenu::back()
{
    // The environment, the camera and its effect queue may each be missing or of another type; the
    // main menu is set up all the same.
    if (CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent())
        pEnvironment->RestorePostEffects();
    if (auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera))
        if (auto* pQueue = dynamic_cast<PostEffectQueue*>(pCamera->GetPostEffects()))
            pQueue->DisableOldTv();
    Framework::getInstance().setupMainMenu();
}

void CAboutMenu::onKey(int character)
{
    if (character != keys::kEscape || !Framework::exists() || !Framework::getInstance().isRoot(this))
        return;
    // Sent through the button, so that the key runs whatever is connected to BACK.
    backBt->signalClick.emit();
}

} // namespace Gui
