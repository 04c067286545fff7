// Images and animated images: sizes that keep the sprite's proportions, the
// blink highlight's pulse, frames played either way, colours from scripts,
// the plain-colour image, and tinted and turned images read back.
#include "GuiDeviceFixture.h"

#include "config/FrameValues.h"
#include "gui/AnimatedImage.h"
#include "gui/GuiColor.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using guitest::GuiDeviceFixture;

// The animation and blink tests drive the clock by hand through CurrentFrame(), which is shared by
// the whole program, so TearDown has to put it back.
class Images : public GuiDeviceFixture {
protected:
    void TearDown() override
    {
        // Handlers connected by a test may capture its local variables by reference. They are
        // removed here so that no later signal calls into a test that has ended.
        Gui::ingameScreenQuery().clear();
        Gui::overlayRequest().clear();
        CurrentFrame().fRealTime = FrameValues::kUnboundTime;
        CurrentFrame().fRealStep = 0.0f;
        GuiDeviceFixture::TearDown();
    }
    // An owned sprite of a natural size.
    static Gui::Sprite* Natural(float width, float height)
    {
        // The sprite has neither effect nor texture, which is enough for the size calculations. It
        // comes from new, and the callers pass true to setSprite to give it to the image.
        return new Gui::Sprite(RefPtr<API3DEffect>(), RefPtr<API3DBaseTexture>(), float4(0, 0, 1, 1), width, height,
                               false);
    }
    // Plays one frame of an animated image at a real time.
    void At(Gui::AnimatedImage& image, float now)
    {
        // The time must be set before the image is rendered, because rendering is what moves the
        // animation on.
        CurrentFrame().fRealTime = now;
        image.render(*m_pRenderer);
    }
};

TEST_F(Images, AnImageKeepsItsSpritesProportionsAndWithoutOneIsNothing)
{
    RefPtr<Gui::Image> none = Gui::Image::create();
    EXPECT_FLOAT_EQ(none->getDesiredSize().x, 0.0f);
    EXPECT_FLOAT_EQ(none->getDesiredSize().y, 0.0f);
    Begin();
    none->render(*m_pRenderer);
    // An image without a sprite must not queue even an empty quad.
    EXPECT_EQ(m_pRenderer->queuedQuads(), 0u);
    FlushAndShow();

    RefPtr<Gui::Image> image = Gui::Image::create();
    // A natural size of 200 x 100 is two to one. A requested width of 50 gives the height 25, a
    // requested height of 50 the width 100, and -1 on both axes gives back the natural size.
    image->setSprite(Natural(200, 100), true);
    image->setSizeRequest(50, -1);
    EXPECT_FLOAT_EQ(image->getDesiredSize().y, 25.0f);
    image->setSizeRequest(-1, 50);
    EXPECT_FLOAT_EQ(image->getDesiredSize().x, 100.0f);
    image->setSizeRequest(-1, -1);
    EXPECT_FLOAT_EQ(image->getDesiredSize().x, 200.0f);
    // A natural height of 0 has no usable proportions, so each wish comes back unchanged: 30 stays
    // 30.
    image->setSprite(Natural(10, 0), true);
    EXPECT_FLOAT_EQ(image->optimalHeight(30), 30.0f);
    EXPECT_FLOAT_EQ(image->optimalWidth(30), 30.0f);
}

TEST_F(Images, TheBlinkHighlightPulsesOnlyOverAVisibleOwnerOnTheIngameScreen)
{
    RefPtr<Gui::Widget> owner = Gui::Widget::create();
    owner->setSizeRequest(10, 5);
    std::vector<float2> placed;
    // Connected before startBlinking, since the request for the overlay is sent during that call.
    Gui::overlayRequest().connect([&](Gui::Widget*, float2 point) { placed.push_back(point); });
    owner->startBlinking("BlinkImage", 5.0f);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].x, -0.7f); // pad = 5 x 0.1 + 0.2, the square screen's aspect 1
    EXPECT_FLOAT_EQ(placed[0].y, -0.7f);

    RefPtr<Gui::Image> image = Gui::Image::create();
    image->setBitmap("BlinkImage");
    image->setBlink(owner.Get(), 5.0f);
    CurrentFrame().fRealStep = 0.1f;
    Begin();
    image->render(*m_pRenderer);
    // Nothing answers the in-game query yet, so the highlight is transparent. Its time must stand
    // still as well, which is why 5.0 is still there afterwards.
    EXPECT_EQ(image->getColor(), 0u) << "a menu screen is current";
    EXPECT_FLOAT_EQ(image->getBlinkTime(), 5.0f);

    Gui::ingameScreenQuery().connect([] { return true; });
    image->render(*m_pRenderer);
    // The frame's step comes off before the pulse is worked out, so the sine sees 5.0 - 0.1 = 4.9
    // seconds. |sin 49| is about 0.954.
    const float s = std::fabs(std::sin(10.0f * 4.9f));
    // Alpha and red follow the pulse down to 0, green only down to half, and blue stays full. At
    // 0.954 that is 243, 243, 249 and 255, packed as 0xF3F3F9FF.
    const uint32_t c = uint32_t(255 * s), half = uint32_t(255 * (1 + s) / 2);
    EXPECT_EQ(image->getColor(), c << 24 | c << 16 | half << 8 | 255u);
    EXPECT_NE(image->getColor(), 0u);

    owner->hide();
    image->render(*m_pRenderer);
    EXPECT_EQ(image->getColor(), 0u) << "the owner is hidden";
    owner->show();
    image->setBlink(owner.Get(), 0.0f);
    image->render(*m_pRenderer);
    EXPECT_EQ(image->getColor(), 0u) << "the time ran out";
    EXPECT_GT(m_pRenderer->queuedQuads(), 0u) << "still drawn, fully transparent";
    FlushAndShow();
    // Ends what startBlinking began while the owner still exists.
    owner->stopBlinking();
}

TEST_F(Images, AnAnimatedImagePlaysItsFramesEitherWay)
{
    RefPtr<Gui::AnimatedImage> image = Gui::AnimatedImage::create();
    image->setBitmap("BlinkImage");
    // The end frame is itself played, so the cycle is 0, 1, 2, 3 and back to 0.
    image->setEndFrame(3);
    image->setFPS(10);
    Begin();
    CurrentFrame().fRealTime = 10.0f;
    image->play();
    std::vector<int> frames;
    for (int i = 1; i <= 5; ++i) {
        // At ten frames a second a frame lasts 0.1 s. The renders are 0.2 s apart, yet each moves
        // the image by one frame only; time that has piled up is not caught up.
        At(*image, 10.0f + 0.2f * float(i));
        frames.push_back(image->getFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1}));

    image->setFrame(0);
    image->reversPlay();
    frames.clear();
    // Played backwards, frame 0 is followed by the end frame 3. The leap of the clock to 20
    // seconds still counts as a single step.
    for (int i = 1; i <= 4; ++i) {
        At(*image, 20.0f + 0.2f * float(i));
        frames.push_back(image->getFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 2, 1, 0}));

    // The stop frame is tested after a step only.
    image->setFrame(2);
    // The image already stands on its stop frame when play starts and must not stop there. It goes
    // 3, 0, 1 and stops on reaching 2 again at 30.6.
    image->setStopFrame(2);
    image->play();
    EXPECT_TRUE(image->getPlay());
    At(*image, 30.0f);
    EXPECT_TRUE(image->getPlay());
    EXPECT_EQ(image->getFrame(), 3);
    At(*image, 30.2f);
    At(*image, 30.4f);
    At(*image, 30.6f);
    EXPECT_FALSE(image->getPlay());
    EXPECT_EQ(image->getFrame(), 2) << "without a started frame the frame stays";

    // The timer ends playing even while frames advance; with a started frame
    // stop returns to it.
    image->setStopFrame(-1);
    image->setStartedFrame(1);
    CurrentFrame().fRealTime = 40.0f;
    image->play();
    // One second from the start at 40.0: at 40.5 the image still plays, and at 41.01 the time is
    // over and it returns to frame 1.
    image->setStopTimer(1);
    At(*image, 40.5f);
    EXPECT_TRUE(image->getPlay());
    At(*image, 41.01f);
    EXPECT_FALSE(image->getPlay());
    EXPECT_EQ(image->getFrame(), 1);

    // Without a frame rate the frame never moves.
    image->setFPS(0);
    image->setStopTimer(0);
    image->play();
    At(*image, 1000.0f);
    EXPECT_EQ(image->getFrame(), 1);
    FlushAndShow();
}

TEST_F(Images, ScriptColoursAreClampedAndTruncated)
{
    struct Case {
        float r, g, b;
        uint32_t packed;
    };
    // Each channel is held to 0 to 1, multiplied by 255 and cut to a whole number: 0.5 gives 127.5
    // and so 0x7F, 0.999 gives 254.7 and so 0xFE. NaN becomes 0, and alpha is always 0xFF.
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 0xFFFF7F00u},
        {2.0f, -1.0f, 0.999f, 0xFFFF00FEu},
        {NAN, 0.2f, 1.0f, 0xFF0033FFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gui::PackColor(c.r, c.g, c.b), c.packed);
        RefPtr<Gui::Image> image = Gui::Image::create();
        image->setColor(c.r, c.g, c.b);
        EXPECT_EQ(image->getColor(), c.packed);
    }
}

TEST_F(Images, APlainColourImageDrawsTheGreenSpriteInItsOwnColourEffect)
{
    const Gui::Sprite& green = Gui::Skin::getInstance().getSprite("GreenSprite");
    RefPtr<Gui::Image> image = Gui::Image::createImgColor();
    ASSERT_NE(image->getSprite(), nullptr);
    // The image must have a sprite of its own: changing the technique on the skin's shared one
    // would change it for each user of "GreenSprite".
    EXPECT_NE(image->getSprite(), &green);
    EXPECT_TRUE(image->ownsSprite());
    ASSERT_TRUE(image->getSprite()->technique);
    EXPECT_NE(std::string(image->getSprite()->technique->m_sName.c_str()).find("menuitemcolor"), std::string::npos);
    EXPECT_EQ(std::string(green.technique->m_sName.c_str()).find("menuitemcolor"), std::string::npos);
    EXPECT_EQ(image->getSprite()->uv.x, green.uv.x);

    // Another texture under the same rectangle; an unknown one changes nothing.
    image->setTexture("default_half.dds");
    ASSERT_TRUE(image->getSprite()->texture);
    EXPECT_NE(image->getSprite()->texture, green.texture);
    EXPECT_EQ(image->getSprite()->uv.z, green.uv.z);
    const Gui::Sprite* pBefore = image->getSprite();
    image->setTexture("no_such_texture.dds");
    // An unknown name must leave the very same sprite object in place, not an equal copy.
    EXPECT_EQ(image->getSprite(), pBefore);

}

TEST_F(Images, AnImageFromALayoutFileShowsItsBitmap)
{
    RefPtr<Gui::Widget> widget = Gui::createWidgetByClass("Gui__Image");
    auto* pImage = dynamic_cast<Gui::Image*>(widget.Get());
    ASSERT_NE(pImage, nullptr);
    // The colour is written in decimal: 4278190335 is 0xFF0000FF, opaque blue.
    pImage->LoadFromString("<root><right val=\"20\"/><bottom val=\"10\"/><bitmap>GreenSprite</bitmap>"
                           "<color val=\"4278190335\"/></root>");
    const Gui::Sprite& green = Gui::Skin::getInstance().getSprite("GreenSprite");
    // The address is compared because a named bitmap shows the skin's own sprite, unlike the
    // plain-colour image, which owns one.
    EXPECT_EQ(pImage->getSprite(), &green);
    EXPECT_EQ(pImage->getColor(), 0xFF0000FFu);
    // The file's rectangle is the image's size request.
    EXPECT_FLOAT_EQ(pImage->size().x, 20.0f);
    EXPECT_FLOAT_EQ(pImage->size().y, 10.0f);
    const std::string saved = pImage->SaveToString().c_str();
    EXPECT_NE(saved.find("GreenSprite"), std::string::npos);
}

TEST_F(Images, TintedAndTurnedImagesReadBack)
{
    RefPtr<Gui::Image> tinted = Gui::Image::create();
    tinted->setBitmap("BlinkImage");
    tinted->setRect({0, 0, 50, 50});
    tinted->setColor(0.0f, 0.0f, 1.0f);
    // A thin bar, turned upright by a quarter turn.
    RefPtr<Gui::Image> turned = Gui::Image::create();
    turned->setBitmap("BlinkImage");
    // The bar is 50 x 10 around the centre (75, 75). After a quarter turn it covers 70 to 80
    // across and 50 to 100 down.
    turned->setRect({50, 70, 100, 80});
    turned->setRotation(std::numbers::pi_v<float> / 2);
    Begin();
    tinted->render(*m_pRenderer);
    turned->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    // Pixel positions here are fixed numbers, so they hold only for the fixture's present buffer
    // size. The first two lie inside the tinted square and just to its right.
    EXPECT_EQ(shown.PixelRgb(16, 16), 0x0000FFu);
    EXPECT_EQ(shown.PixelRgb(40, 16), 0x000000u);
    EXPECT_EQ(shown.PixelRgb(48, 38), 0xFFFFFFu) << "the turned bar reaches up";
    EXPECT_EQ(shown.PixelRgb(36, 48), 0x000000u) << "and no longer across";
}

} // namespace
