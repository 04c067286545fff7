/*
 * Plays a sprite's frames as part of drawing. Each render with a sprite set first calls advance,
 * which takes at most one frame step and checks the stop frame and the stop timer, then draws the
 * frame that results. An image that is not rendered therefore neither steps nor times out until
 * its next render.
 */
#include "gui/AnimatedImage.h"

#include "config/FrameValues.h"
#include "gui/GuiColor.h"
#include "gui/Image.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"

namespace Gui {

RefPtr<AnimatedImage> AnimatedImage::create()
{
    return adoptNew(new AnimatedImage);
}

AnimatedImage::~AnimatedImage() = default;

void AnimatedImage::init()
{
    color = 0xFFFFFFFF;
    playing = reverse = hideWhenStopped = false;
    frame = endFrame = 0;
    rotation = 0.0f;
    stopTimerStart = 0.0f;
    stopTimer = 0;
    startedFrame = stopFrame = -1;
    spriteOwner = false;
    drawFlag = false;
    Widget::init();
}

void AnimatedImage::setColor(float red, float green, float blue) noexcept
{
    color = PackColor(red, green, blue);
}

void AnimatedImage::play()
{
    // Playing restarts the timer's clock, so a timer set earlier counts its full length from the
    // latest play.
    stopTimerStart = CurrentFrame().fRealTime;
    playing = true;
    reverse = false;
}

void AnimatedImage::reversPlay()
{
    // play clears the direction, so it has to come before the flag is set.
    play();
    reverse = true;
}

void AnimatedImage::stop()
{
    playing = false;
    // With -1 the picture stays on the frame it had reached.
    if (startedFrame > -1)
        frame = startedFrame;
}

void AnimatedImage::setStopTimer(int32_t seconds)
{
    stopTimerStart = CurrentFrame().fRealTime;
    stopTimer = seconds;
}

void AnimatedImage::setBitmap(const StringA& name, bool resize)
{
    bitmap = name;
    sprite = name.IsEmpty() ? nullptr : &Skin::getInstance().getSprite(name.View());
    markDesiredSizeStale();
    if (resize)
        applyDesiredSize();
}

float AnimatedImage::optimalWidth(float height)
{
    return SpriteOptimalWidth(sprite, height);
}

float AnimatedImage::optimalHeight(float width)
{
    return SpriteOptimalHeight(sprite, width);
}

float2 AnimatedImage::recalcDesiredSize()
{
    return DesiredSizeKeepingAspect(*this);
}

void AnimatedImage::advance(float now)
{
    if (!playing)
        return;
    // Without a frame rate the step never comes.
    if (fps > 0 && now >= lastFrameTime + 1.0f / float(fps)) {
        // Time missed is dropped, not caught up: at 10 fps a gap of 0.35 s still gives one step.
        lastFrameTime = now;
        // endFrame itself is shown: with 3 the order is 0, 1, 2, 3, 0 forwards and 3, 2, 1, 0, 3
        // in reverse.
        if (!reverse)
            frame = frame < endFrame ? frame + 1 : 0;
        else
            frame = frame > 0 ? frame - 1 : endFrame;
        if (stopFrame > -1 && frame == stopFrame)
            stop();
    }
    // Tested apart from the frame step, so the timer also ends play at a frame rate of 0.
    if (stopTimer > 0 && now >= stopTimerStart + float(stopTimer))
        stop();
}

void AnimatedImage::render(Renderer& renderer)
{
    if (!sprite)
        return;
    advance(CurrentFrame().fRealTime);
    // Tested after advance, so an image that stops in this very call is already hidden.
    if (!playing && hideWhenStopped)
        return;
    renderer.drawSpriteRotated(*sprite, globalRect(), clipRect(), color, rotation, float(frame), drawFlag);
}

} // namespace Gui
