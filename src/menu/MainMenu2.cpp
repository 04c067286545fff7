/*
 * Builds the title page and turns its clicks and keys into signals. init() sets up the bands,
 * labels and buttons, rewires the last button to open the exit box, builds that box and only then
 * registers for keys. From there the quit button and Escape both go through showExitBox(), and
 * signalQuit fires from the box's YES button or from Enter while the box is open.
 */
#include "menu/MainMenu2.h"

#include "config/Dictionary.h"
#include "core/NumberPattern.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "gui/InterfaceSound.h"
#include "gui/KeyCodes.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "menu/MenuButton.h"


namespace Gui {

namespace {

constexpr const char* kTopImage = "NewMenu.MainTopImage";
constexpr const char* kBottomImage = "NewMenu.BottomImage";
constexpr const char* kTitleStyle = "NewMenu.AStamper48";
constexpr const char* kBuildStyle = "NewMenu.TimesSmall1";
constexpr float kBuildDepth = 10.0f;

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

} // namespace

MainMenu2::~MainMenu2()
{
    // init() gives the framework a raw pointer to the page, so it has to be taken back here;
    // exists() covers a framework that is gone before the page.
    if (Framework::exists())
        Framework::getInstance().removeInputListener(this);
}

RefPtr<MainMenu2> MainMenu2::create()
{
    return adoptNew(new MainMenu2);
}

float MainMenu2::optimalWidth(float)
{
    return 100.0f;
}

float MainMenu2::optimalHeight(float)
{
    return 100.0f;
}

void MainMenu2::init()
{
    GenericContainer::init();
    addImages();

    build = Label::create();
    build->setStyle(kBuildStyle);
    build->setText(buildText().c_str());
    addChildAnchored(build.Get(), _PIVOT::TopRight, kBuildDepth, false);

    addButtons();

    title = Label::create();
    title->setStyle(kTitleStyle);
    title->setText(Translated("MAIN MENU").c_str());
    // The text is set first because the left edge comes from its width: a title 30 wide starts at
    // 81 - 15 = 66.
    addChild(title.Get(), {kTitleCentreX - 0.5f * title->optimalWidth(-1.0f), kTitleY}, 0.0f, false);

    // Quitting always asks first: the quit button only opens the box (and
    // so plays the box's click instead of its own).
    Button& quit = *buttons[kButtonCount - 1];
    // This also drops the link to signalQuit that addButtons() made, so it must run after
    // addButtons().
    quit.signalClick.clear();
    quit.signalClick.connect(sigc::mem_fun(*this, &MainMenu2::showExitBox));

    buildExitBox();
    Framework::getInstance().addInputListener(this);
}

StringA MainMenu2::buildText()
{
    // The translation is a data file's text: a pattern with anything but one
    // number in it is refused (and logged), and the key's own pattern is used.
    StringA sText;
    if (!FormatNumberPattern(Translated(kBuildKey).c_str(), kBuildNumber, sText, "build number text"))
        FormatNumberPattern(kBuildKey, kBuildNumber, sText);
    return sText;
}

void MainMenu2::addImages()
{
    top = Image::createSized(kTopImage, 100.0f, -1.0f);
    addChild(top.Get(), {0.0f, 0.0f}, 0.0f, false);
    bottom = Image::createSized(kBottomImage, 100.0f, -1.0f);
    // The height is read back from the image: a band 15 high starts at 85 and ends at the page's
    // lower edge, 100.
    addChild(bottom.Get(), {0.0f, 100.0f - bottom->size().y}, 0.0f, false);
}

void MainMenu2::addButtons()
{
    // Paired by index with kButtonKeys, and init() relies on quit being last; a change of order
    // has to be made in both lists.
    sigc::signal<void()>* signals[kButtonCount] = {&signalCampaign, &signalMultiplayer, &signalOptions, &signalAbout,
                                                    &signalQuit};
    for (int32_t i = 0; i < kButtonCount; ++i) {
        RefPtr<Button> button = MenuButton::create(kButtonKeys[i], kClickUp);
        button->signalClick.connect(signals[i]->make_slot());
        const float x = kButtonsCentreX - 0.5f * button->size().x;
        addChild(button.Get(), {x, kFirstButtonY + kButtonStep * float(i)}, 0.0f, false);
        buttons[size_t(i)] = button;
    }
}

void MainMenu2::buildExitBox()
{
    exitParts = MessageBox::build();
    exitParts.text->setText(Translated("Exit?").c_str());
    exitParts.yes->signalClick.connect(signalQuit.make_slot());
    exitParts.no->signalClick.connect(sigc::mem_fun(*this, &MainMenu2::hideExitBox));
    exitParts.box->hide();
}

void MainMenu2::showExitBox()
{
    // The quit button lost its own click sound in init(), and Escape has none, so the sound is
    // played here for both.
    playInterfaceSound(kClickUp);
    GenericContainer& box = *exitParts.box;
    if (!box.visibleFlag())
        box.show();
    Framework::getInstance().layerDialog(box);
}

void MainMenu2::hideExitBox()
{
    if (exitParts.box->visibleFlag())
        exitParts.box->hide();
}

bool MainMenu2::isExitBoxOpen() const
{
    // The box is built without being added to the page, so it has no parent until it is layered.
    // The first test keeps this usable before init() has built the box.
    return exitParts.box && exitParts.box->getParent();
}

Button* MainMenu2::button(int32_t index) const
{
    return index >= 0 && index < kButtonCount ? buttons[size_t(index)].Get() : nullptr;
}

void MainMenu2::onKey(int character)
{
    // The page stays registered from init() to its destruction, so keys also have to be ignored
    // while another screen is the root.
    if (!Framework::exists() || !Framework::getInstance().isRoot(this))
        return;
    if (character == keys::kEnter) {
        if (isExitBoxOpen())
            signalQuit.emit();
    } else if (character == keys::kEscape) {
        if (isExitBoxOpen())
            hideExitBox();
        else
            showExitBox();
    }
}

} // namespace Gui
