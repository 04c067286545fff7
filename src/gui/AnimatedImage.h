#pragma once
// The frames of a sprite, side by side in its texture, played at a frame
// rate forwards or backwards, with a stop frame, a frame to return to on
// stop and a stop timer.

#include "core/StringA.h"
#include "gui/Widget.h"

#include <cstdint>

namespace Gui {

class Sprite;

class AnimatedImage : public Widget {
public:
    static RefPtr<AnimatedImage> create();
    ~AnimatedImage() override;

    virtual const Sprite* getSprite() const { return sprite; }
    virtual void setFrame(int32_t value) { frame = value; }
    virtual void setEndFrame(int32_t value) { endFrame = value; }
    virtual int32_t getFrame() const { return frame; }
    virtual void play();
    virtual void reversPlay();
    virtual bool getPlay() const { return playing; }
    virtual void stop();
    virtual void pause() { playing = false; }
    // Whole seconds; 0 turns the timer off.
    virtual void setStopTimer(int32_t seconds);
    virtual void setStopFrame(int32_t value) { stopFrame = value; }
    virtual int32_t getEndFrame() const { return endFrame; }
    virtual int32_t getStopFrame() const { return stopFrame; }
    virtual void setStopAndHide(bool hide) { hideWhenStopped = hide; }
    virtual void setFPS(int32_t value) { fps = value; }
    virtual void setStartedFrame(int32_t value) { startedFrame = value; }
    virtual int32_t getStartedFrame() const { return startedFrame; }
    // The turned picture keeps the screen's own proportions.
    virtual void setDrawFlag() { drawFlag = true; }
    virtual void setBitmap(const StringA& name, bool resize = true);
    virtual const StringA& getBitmap() const { return bitmap; }
    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    float2 recalcDesiredSize() override;
    void init() override;

    void setColor(uint32_t argb) noexcept { color = argb; }
    void setColor(float red, float green, float blue) noexcept;
    uint32_t getColor() const noexcept { return color; }
    void rotate(float angle) noexcept { rotation = angle; }
    float getRotation() const noexcept { return rotation; }

protected:
    AnimatedImage() = default;

private:
    // The frame step and the stop timer at the frame's real time.
    void advance(float now);

    StringA bitmap;
    const Sprite* sprite = nullptr;
    uint32_t color = 0xFFFFFFFF;
    bool playing = false;
    bool reverse = false;
    bool hideWhenStopped = false;
    int32_t frame = 0;
    int32_t endFrame = 0;
    float rotation = 0.0f;
    int32_t fps = 0;
    float lastFrameTime = 0.0f;
    float stopTimerStart = 0.0f;
    int32_t stopTimer = 0;
    int32_t startedFrame = -1;
    int32_t stopFrame = -1;
    bool spriteOwner = false;
    bool drawFlag = false;
};

} // namespace Gui
