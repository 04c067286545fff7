/*
 * Builds the page's widgets, lays them out and changes them as loading advances. create() runs
 * build(), which makes the widgets, picks a splash, reads the texts and offsets and then places
 * the children. Later the stage and the progress are stored as fields, and updateProgress() turns
 * both into the status label's text. The methods that touch shared state hold the screen's lock,
 * and since they call one another while holding it, the lock has to be recursive. Drawing also
 * advances the clock's hand, so the clock moves only while something renders the screen.
 */
#include "menu/LoadingScreen.h"

#include "config/Dictionary.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SpinLockGuard.h"
#include "core/XmlDocument.h"
#include "gui/AnimatedImage.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/Sprite.h"
#include "gui/WidgetFactory.h"
#include "menu/DeltaEdax.h"
#include "platform/os/Files.h"
#include "platform/os/Random.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace Gui {
namespace {

const char* const kLog = "GUI/menu/loading";
constexpr float kHandStart = -2.592994f;
// In radians. At one step a second the hand goes round in a minute: 60 x 6 = 360 degrees.
constexpr float kHandStep = 0.10471976f; // 6 degrees
constexpr uint32_t kTickMs = 1000;

template <class... Args>
void LogLoading(int nLevel, int nLine, const char* pszFormat, Args... args)
{
    Logger& logger = Logger::Instance();
    if (logger.IsEnabled(nLevel))
        logger.Log(nLevel, kLog, nLine, pszFormat, args...);
}

StringA Translated(const StringA& sKey)
{
    return Dictionary::Instance().Translate(sKey);
}

// The system timer in milliseconds, wrapping as an unsigned count.
uint32_t TimerMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Case is ignored, so "A.DDS" passes. The lambda takes an unsigned char because std::tolower is
// undefined for negative values, which bytes above 127 can be in a plain char.
bool IsDdsName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".dds";
}

} // namespace

uint32_t LoadingScreen::loaderWaitMs(int64_t elapsedMs)
{
    // A pass of 50 ms leaves 150 to wait, and one of 350 ms leaves 0. A negative time counts as 0
    // and gives the full 200.
    const int64_t e = std::clamp<int64_t>(elapsedMs, 0, 1000);
    return e >= 200 ? 0u : uint32_t(200 - e);
}

StringA LoadingScreen::statusText(const StringA& sStage, float fProgress)
{
    // Written as a negation so that a NaN also gives the stage alone. Above the limit the
    // percentage is cut, not rounded: 0.256 gives " (25%)". The fraction has no upper bound here,
    // so 1.5 reads " (150%)".
    if (!(fProgress > 0.01f))
        return sStage;
    char percent[32];
    std::snprintf(percent, sizeof percent, " (%i%%)", int(100.0f * fProgress));
    return sStage + percent;
}

FamilyAtom LoadingScreen::defaultDescription()
{
    FamilyAtom look;
    look.pressAnyKeyDelta = {0.0f, -5.0f};
    look.loadingDelta = {-13.0f, -5.0f};
    look.pressAnyKeyText = Translated("Press any key to start mission") + "...";
    look.loadingText = Translated("Loading") + "...";
    look.progressBarText = Translated("Loading textures") + "...";
    look.progressBarSize = {60.0f, 1.0f};
    look.progressBarPos = {-13.0f, -5.0f};
    return look;
}

FamilyAtom LoadingScreen::readDescription(const StringA& sPath)
{
    XmlDocument doc(sPath, false);
    if (doc.IsOpen()) {
        DeltaEdax deltas;
        deltas.LoadXml(doc);
        if (const FamilyAtom* pEntry = deltas.find("Loading"))
            return *pEntry;
    }
    return defaultDescription();
}

RefPtr<LoadingScreen> LoadingScreen::create()
{
    // The reference exists before build() runs, so the screen is already owned while children are
    // attached to it.
    RefPtr<LoadingScreen> screen = adoptNew(new LoadingScreen);
    screen->build();
    return screen;
}

LoadingScreen::~LoadingScreen()
{
    // First of all, since the loader draws through a raw pointer to this screen and its members.
    stopLoaderOf(*this);
    // The background only borrows the splash. splash is declared after background and so is
    // destroyed before it, which would leave the image pointing at a freed sprite.
    if (background && background->getSprite() == splash.get())
        background->setSprite(nullptr, false);
}

void LoadingScreen::init()
{
    GenericContainer::init();
    setSizeRequest(100.0f, 100.0f);
}

void LoadingScreen::build()
{
    SpinLockGuard guard(lock);
    splash.reset();
    secondHand = AnimatedImage::create();
    background = Image::create();
    clock = Image::create();
    clockGlass = Image::create();
    pressAnyKey = Label::create();
    caption = Label::create();
    status = Label::create();
    bar = ProgressBar{};
    // The widgets must exist by now: this sets the background's sprite and, through reset(),
    // changes the labels.
    chooseSplash();

    const float aspect = g_pAPI3D ? g_pAPI3D->m_fAspectRatio : 4.0f / 3.0f;
    // Scales heights relative to a 4:3 screen: 1 at 4:3, about 1.33 at 16:9.
    const float k = aspect * 0.75f;
    secondHand->setBitmap("Loading.Arrow", false);
    secondHand->setSizeRequest(secondHand->optimalWidth(-1.0f) * 1.1f, secondHand->optimalHeight(-1.0f) * aspect);
    background->setSizeRequest(100.0f, 100.0f);
    for (Image* pImage : {clock.Get(), clockGlass.Get()}) {
        pImage->setBitmap(pImage == clock.Get() ? "Loading.Clock" : "Loading.ClockGlass", false);
        pImage->setSizeRequest(pImage->optimalWidth(-1.0f), pImage->optimalHeight(-1.0f) * k);
    }
    caption->setStyle("Loading.LoadingLabel");
    pressAnyKey->setStyle("Loading.LoadingLabelStatus");
    status->setStyle("Loading.LoadingLabelStatus");

    // Read before the labels get their texts and before place(), which adds the offsets in look to
    // their positions.
    look = readDescription("/GUI/skin.xml");
    pressAnyKey->setText(Translated(look.pressAnyKeyText).c_str());
    caption->setText(Translated(look.loadingText).c_str());
    place();

    bar.size = look.progressBarSize;
    bar.labelStyle = "Loading.LoadingLabelStatus";
    bar.text = look.progressBarText;
    bar.shown = false;
    // Not left to reset() alone, because chooseSplash() returns before calling it when the skin
    // has no "Loading.Background".
    pressAnyKey->hide();
}

void LoadingScreen::place()
{
    const float aspect = g_pAPI3D ? g_pAPI3D->m_fAspectRatio : 4.0f / 3.0f;
    const float k = aspect * 0.75f;
    // Centre line of the clock: 91 at 4:3, 88 at 16:9. Dial, hand and glass are each set around
    // the point (93, yc) by subtracting half their size, plus small corrections for dial and
    // glass.
    const float yc = 100.0f - 9.0f * k;
    addChildAnchored(background.Get(), _PIVOT::TopLeft, 1000.0f, false);
    const float2 c = clock->size(), h = secondHand->size(), g = clockGlass->size();
    addChild(clock.Get(), {93.0f - 0.5f * c.x + 0.35f, yc - 0.5f * c.y - 2.0f * k}, 1001.0f, false);
    addChild(secondHand.Get(), {93.0f - 0.5f * h.x, yc - 0.5f * h.y}, 1002.0f, false);
    addChild(clockGlass.Get(), {93.0f - 0.5f * g.x - 0.05f, yc - 0.5f * g.y - 0.1f}, 1003.0f, false);
    addChildAnchored(status.Get(), _PIVOT::BottomCenter, 1004.0f, false);
    addChildAnchored(pressAnyKey.Get(), _PIVOT::BottomCenter, 1005.0f, false);
    addChildAnchored(caption.Get(), _PIVOT::BottomRight, 1006.0f, false);
    // The offsets are added to the positions that anchoring gave, so they must come after it.
    // Prompt and status share one offset and one anchor; showPressAnyKey() hides the status before
    // showing the prompt there.
    for (Widget* pWidget : {static_cast<Widget*>(pressAnyKey.Get()), static_cast<Widget*>(status.Get())})
        pWidget->setPosition(pWidget->position() + look.pressAnyKeyDelta);
    caption->setPosition(caption->position() + look.loadingDelta);
}

void LoadingScreen::chooseSplash()
{
    SpinLockGuard guard(lock);
    // This sprite is both the fallback picture and the template for the splash; without it nothing
    // is changed.
    if (!Skin::getInstance().hasSprite("Loading.Background"))
        return;
    if (!background->getSprite())
        background->setBitmap("Loading.Background", false);
    StringA sLocale = Dictionary::Instance().GetLanguage();
    if (sLocale.IsEmpty())
        sLocale = "en";
    // Listed on the disk, loaded by their game-data name.
    const StringA sFolder = "/GUI/" + sLocale + "/splashes/";
    std::vector<std::string> names;
    // The + 1 drops the leading slash, as the data path goes in front: "/GUI/en/splashes/" is
    // listed as "GUI/en/splashes/" below that path.
    for (const os::FolderEntry& entry : os::ListFolder((GetGameDataPath() + StringA(sFolder.c_str() + 1)).View()))
        if (!entry.folder && IsDdsName(entry.name))
            names.push_back(entry.name);
    // The test for an empty list also protects the remainder below from a division by zero.
    if (!names.empty() && g_pAPI3D) {
        const std::string& name = names[size_t(os::Random::Next()) % names.size()];
        RefPtr<API3DBaseTexture> pTexture;
        g_pAPI3D->CreateTexture(pTexture, sFolder + name.c_str(), TextureLoadParams());
        // Getting the default texture counts as a failed load, just like getting none; the
        // background then keeps the sprite it has.
        if (pTexture && pTexture != g_pAPI3D->m_pDefaultTexture) {
            const Sprite& skinSprite = Skin::getInstance().getSprite("Loading.Background");
            // A copy of the skin's sprite with only the texture exchanged, so the other settings
            // still come from the skin.
            auto pSplash = std::make_unique<Sprite>(skinSprite);
            pSplash->texture = pTexture;
            // The background is switched first, because the assignment to splash frees the
            // previous one, which the background may still point to.
            background->setSprite(pSplash.get(), false);
            splash = std::move(pSplash);
        } else {
            LogLoading(Logger::Warning, __LINE__, "Splash '%s' could not be read", name.c_str());
        }
    }
    reset();
}

void LoadingScreen::reset()
{
    SpinLockGuard guard(lock);
    handAngle = kHandStart;
    // With 0 here the first tick draws the start angle and then normally steps at once, the timer
    // being far past 1000.
    lastTick = 0;
    bar.minimum = 0.0f;
    bar.maximum = 100.0f;
    bar.value = std::clamp(bar.value, bar.minimum, bar.maximum);
    if (caption)
        caption->show();
    if (status) {
        status->show();
        status->setText("");
    }
    bar.shown = false;
    if (pressAnyKey)
        pressAnyKey->hide();
}

void LoadingScreen::updateProgress()
{
    SpinLockGuard guard(lock);
    if (!status)
        return;
    status->setText(statusText(stage, progress).c_str());
    status->relayout();
}

void LoadingScreen::setStage(const StringA& sText)
{
    SpinLockGuard guard(lock);
    if (!status)
        return;
    // Cleared before the update so that a new stage doesn't appear with the old percentage: after
    // "Models (50%)" the next stage shows its name alone.
    progress = 0.0f;
    stage = sText;
    updateProgress();
}

void LoadingScreen::setProgress(float fFraction)
{
    SpinLockGuard guard(lock);
    progress = fFraction;
    updateProgress();
}

void LoadingScreen::showPressAnyKey()
{
    SpinLockGuard guard(lock);
    // One test is enough for all the labels, since build() makes them together under this lock.
    if (!pressAnyKey)
        return;
    caption->hide();
    status->hide();
    bar.shown = false;
    pressAnyKey->show();
    pressAnyKey->relayout();
}

void LoadingScreen::hidePressAnyKey()
{
    SpinLockGuard guard(lock);
    if (!pressAnyKey)
        return;
    pressAnyKey->hide();
    caption->show();
    status->show();
    // Differs from reset(), which leaves the bar marked as not shown. The status text isn't
    // cleared here either.
    bar.shown = true;
}

void LoadingScreen::tickSecondHand()
{
    secondHand->rotate(handAngle);
    const uint32_t now = TimerMs();
    // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFF00 to 0x2E8 is 1000. A
    // call makes one step at most, so after a pause of three seconds the hand lags and doesn't
    // jump.
    if (now - lastTick >= kTickMs) {
        handAngle += kHandStep;
        lastTick = now;
    }
}

void LoadingScreen::render(Renderer& renderer)
{
    SpinLockGuard guard(lock);
    // Before the children are drawn, so the hand's angle counts for this frame.
    if (secondHand)
        tickSecondHand();
    GenericContainer::render(renderer);
}

StringA LoadingScreen::statusLine() const
{
    SpinLockGuard guard(lock);
    return status ? status->getText() : StringA();
}

StringA LoadingScreen::captionText() const
{
    SpinLockGuard guard(lock);
    return caption ? caption->getText() : StringA();
}

StringA LoadingScreen::promptText() const
{
    SpinLockGuard guard(lock);
    return pressAnyKey ? pressAnyKey->getText() : StringA();
}

bool LoadingScreen::isPromptShown() const
{
    SpinLockGuard guard(lock);
    return pressAnyKey && pressAnyKey->visibleFlag();
}

// The lock covers only the lookup. The pointer must not be kept, since a new splash or the
// loader's stop frees the old sprite.
const Sprite* LoadingScreen::backgroundSprite() const
{
    SpinLockGuard guard(lock);
    return background ? background->getSprite() : nullptr;
}

} // namespace Gui
